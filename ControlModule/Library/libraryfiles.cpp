#include "libraryfiles.h"

#include <QFile>
#include <QStringBuilder>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

// What QDir's "*.tif" filter takes (case-insensitive); the suffix is ASCII, so the raw name
// answers before it is decoded.
bool hasTifSuffix(const char* name, std::size_t length)
{
    if (length < 4 || name[length - 4] != '.')
        return false;
    const char* s = name + length - 3;
    return (s[0] | 0x20) == 't' && (s[1] | 0x20) == 'i' && (s[2] | 0x20) == 'f';
}

// QDir::Files: a regular file or a link to one; a broken link or anything else is left out.
bool isFileEntry(int folder, const dirent64* entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info;
    return ::fstatat(folder, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// Bytes of an ASCII name that its sort key holds.
constexpr std::size_t kPrefix = 8;

// The first kPrefix bytes of an ASCII name lowered, the first one highest, zeros after a shorter
// name: comparing two keys compares those bytes in order, and a name no byte of which is zero
// sorts before every longer name that starts with it.
std::uint64_t loweredPrefix(const char* name, std::size_t length)
{
    const std::size_t n = std::min(length, kPrefix);
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < n; ++i)
        key = key << 8 | static_cast<unsigned char>(lowered(name[i]));
    return n == kPrefix ? key : key << 8 * (kPrefix - n);
}

bool isAscii(const std::string& bytes)
{
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// The TIFF names of one folder, raw, in QDir's IgnoreCase name order: the lower-cased names
// compared, then (for names equal but for case) the names themselves.
class Listing {
public:
    explicit Listing(const QString& dir)
    {
        if (dir.isEmpty())
            return;
        // The entries read straight into a buffer of our own: opendir would also stat the
        // folder and allocate its stream, a third of the system calls of a small folder.
        const int folder = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return;
        // An experiment holds tens of pictures: room for them at once.
        m_bytes.reserve(4096);
        m_entries.reserve(128);
        alignas(dirent64) char buffer[16384];
        ssize_t filled;
        while ((filled = ::getdents64(folder, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < filled;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const std::size_t length = std::strlen(entry->d_name);
                if (entry->d_name[0] == '.' || !hasTifSuffix(entry->d_name, length) || !isFileEntry(folder, entry))
                    continue;
                m_entries.push_back({m_bytes.size(), length, loweredPrefix(entry->d_name, length)});
                m_bytes.append(entry->d_name, length);
            }
        }
        ::close(folder);
        if (isAscii(m_bytes))
            sortAscii();
        else
            sortDecoded();
    }

    bool isEmpty() const { return m_entries.empty(); }
    // The names in order, each given as its decoded text to append.
    template<typename Append>
    void forEach(Append append) const
    {
        for (const Entry& e : m_entries) {
            const char* raw = m_bytes.data() + e.offset;
            if (m_ascii)
                append(QLatin1String(raw, int(e.length)));
            else
                append(QFile::decodeName(QByteArray::fromRawData(raw, int(e.length))));
        }
    }

private:
    struct Entry {
        std::size_t offset, length;
        std::uint64_t key; // loweredPrefix (the order of ASCII listings)
    };

    // ASCII names: lowering is per byte and the UTF-16 order is the byte order, so the names
    // are compared in place, most of them by their first eight lowered bytes alone.
    void sortAscii()
    {
        const char* bytes = m_bytes.data();
        std::sort(m_entries.begin(), m_entries.end(), [bytes](const Entry& a, const Entry& b) {
            if (a.key != b.key)
                return a.key < b.key;
            const char* x = bytes + a.offset;
            const char* y = bytes + b.offset;
            const std::size_t n = std::min(a.length, b.length);
            for (std::size_t i = kPrefix; i < n; ++i) {
                if (lowered(x[i]) != lowered(y[i]))
                    return static_cast<unsigned char>(lowered(x[i])) < static_cast<unsigned char>(lowered(y[i]));
            }
            if (a.length != b.length)
                return a.length < b.length;
            return std::memcmp(x, y, n) < 0;
        });
    }

    void sortDecoded()
    {
        m_ascii = false;
        std::vector<QString> names, keys;
        for (const Entry& e : m_entries) {
            names.push_back(QFile::decodeName(QByteArray::fromRawData(m_bytes.data() + e.offset, int(e.length))));
            keys.push_back(names.back().toLower());
        }
        std::vector<std::size_t> order(m_entries.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int byKey = keys[a].compare(keys[b]);
            return byKey != 0 ? byKey < 0 : names[a].compare(names[b]) < 0;
        });
        std::vector<Entry> sorted;
        sorted.reserve(order.size());
        for (std::size_t i : order)
            sorted.push_back(m_entries[i]);
        m_entries.swap(sorted);
    }

    std::string m_bytes;
    std::vector<Entry> m_entries;
    bool m_ascii = true;
};

} // namespace

// One directory read without QDir's per-entry file information and pattern matching, which
// cost several times the read itself on a day of a thousand pictures.
QStringList tifFileNames(const QString& dir)
{
    const Listing listing(dir);
    QStringList names;
    if (listing.isEmpty()) {
        names.append(QString());
        return names;
    }
    listing.forEach([&names](const auto& name) { names.append(QString(name)); });
    return names;
}

QStringList tifFilePaths(const QString& dir)
{
    QStringList paths;
    forEachTifPath(dir, [&paths](const QString& path) { paths.append(path); });
    return paths;
}

void forEachTifPath(const QString& dir, const std::function<void(const QString&)>& report)
{
    const Listing listing(dir);
    if (listing.isEmpty()) {
        report(dir);
        return;
    }
    // One allocation a path: the listing thread reports a day of pictures this way.
    listing.forEach([&report, &dir](const auto& name) { report(QString(dir % name)); });
}
