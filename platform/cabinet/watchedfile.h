#pragma once
// A small settings file of the virtual cabinet that its devices look at before each frame or
// request: read again only when its time stamp or size changed since the last look.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace vcab {

class WatchedFile {
public:
    enum class Look {
        Unchanged,  // as at the last look, or no path known yet
        Changed,    // new or changed: its text is handed out
        Missing,    // cannot be looked at; when it can again it counts as changed
    };
    // Where the file is; asked again until it answers a path (the application folder may be
    // known only once the program runs). The next look counts the file as new.
    void setLocator(std::function<std::string()> locator);
    Look look(std::string& text);

private:
    std::mutex mutex_;
    std::function<std::string()> locator_;
    std::string path_;
    std::filesystem::file_time_type stamp_{};
    std::uintmax_t size_ = 0;
    bool seen_ = false;
};

// A settings line's key or value without the spaces around it.
std::string trimmedSetting(const std::string& s);

} // namespace vcab
