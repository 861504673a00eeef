/*
 * Reads a settings file again only when its modification time or size differs from the last
 * successful look. One mutex serialises the calls. setLocator forgets the path, so the next look
 * asks the locator again.
 */
#include "watchedfile.h"

#include <fstream>
#include <sstream>

namespace vcab {

void WatchedFile::setLocator(std::function<std::string()> locator)
{
    std::lock_guard<std::mutex> lock(mutex_);
    locator_ = std::move(locator);
    path_.clear();
    seen_ = false;
}

WatchedFile::Look WatchedFile::look(std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) {
        if (!locator_)
            return Look::Unchanged;
        path_ = locator_();
        if (path_.empty())
            return Look::Unchanged;
    }
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(path_, error);
    const std::uintmax_t size = error ? 0 : std::filesystem::file_size(path_, error);
    // A failed look clears seen_, so the next readable look reports Changed even when the stamp
    // and size equal the old ones.
    if (error) {
        seen_ = false;
        return Look::Missing;
    }
    if (seen_ && stamp == stamp_ && size == size_)
        return Look::Unchanged;
    seen_ = true;
    stamp_ = stamp;
    size_ = size;
    std::ifstream in(path_);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return Look::Changed;
}

std::string trimmedSetting(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // Example: "  a b \r\n" keeps indices 2 to 4, giving "a b".
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace vcab
