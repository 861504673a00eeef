#include "libraryfiles.h"

#include <QFile>
#include <QStringBuilder>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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
bool isFileEntry(const QByteArray& folder, const dirent* entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info;
    return ::stat((folder + '/' + entry->d_name).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// The TIFF names of one folder, raw, in QDir's IgnoreCase name order: the lower-cased names
// compared, then (for names equal but for case) the names themselves.
class Listing {
public:
    explicit Listing(const QString& dir)
    {
        const QByteArray path = QFile::encodeName(dir);
        DIR* folder = dir.isEmpty() ? nullptr : ::opendir(path.constData());
        if (!folder)
            return;
        // An experiment holds tens of pictures: room for them at once.
        m_bytes.reserve(4096);
        m_entries.reserve(128);
        bool ascii = true;
        while (const dirent* entry = ::readdir(folder)) {
            const std::size_t length = std::strlen(entry->d_name);
            if (entry->d_name[0] == '.' || !hasTifSuffix(entry->d_name, length) || !isFileEntry(path, entry))
                continue;
            for (std::size_t i = 0; i < length && ascii; ++i)
                ascii = static_cast<unsigned char>(entry->d_name[i]) < 0x80;
            m_entries.push_back({m_bytes.size(), length});
            m_bytes.append(entry->d_name, length);
        }
        ::closedir(folder);
        if (ascii)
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
    };

    // ASCII names: lowering is per byte and the UTF-16 order is the byte order, so the names
    // are compared in place; every other listing is decoded and lowered as QDir does.
    void sortAscii()
    {
        const char* bytes = m_bytes.data();
        std::sort(m_entries.begin(), m_entries.end(), [bytes](const Entry& a, const Entry& b) {
            const char* x = bytes + a.offset;
            const char* y = bytes + b.offset;
            const std::size_t n = std::min(a.length, b.length);
            for (std::size_t i = 0; i < n; ++i) {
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
    const Listing listing(dir);
    QStringList paths;
    if (listing.isEmpty()) {
        paths.append(dir);
        return paths;
    }
    // One allocation a path: the listing thread reports a day of pictures this way.
    listing.forEach([&paths, &dir](const auto& name) { paths.append(QString(dir % name)); });
    return paths;
}
