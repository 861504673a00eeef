#include "auditjournal.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No event's texts come near this; a longer line is set aside in pieces instead of being held.
constexpr qint64 kMaxLineBytes = 4 * 1024 * 1024;
// Lines set aside that are named one by one in the log; the rest are counted.
constexpr int kToldLines = 10;

bool syncFile(int fd)
{
    return ::fsync(fd) == 0;
}

// A new file's name must be on the disk too, or a crash may leave the folder without it.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens path when it is a regular file of one link (or missing, with O_CREAT in flags: it is then
// made afresh). Anything else there is not opened at all: opening a named pipe waits for a writer,
// and a device may act on it; a file with another link is someone else's file as well, which a
// write or a truncation would change. The file is checked again on the open descriptor, so nothing
// put there in between is read or written either.
enum class Found { Missing, NotRegular, Linked, Unopened, Existing, Created };

int openRegular(const QString& path, int flags, QString* error, Found* found)
{
    const QByteArray name = QFile::encodeName(path);
    const auto fail = [&](Found why, const QString& text) {
        *found = why;
        *error = text;
        return -1;
    };
    const QString notRegular = path + QStringLiteral(" is not a regular file");
    const QString linked = path + QStringLiteral(" has another link (a file elsewhere shares it)");
    struct stat before {};
    const bool there = ::lstat(name.constData(), &before) == 0;
    if (!there && errno != ENOENT)
        return fail(Found::Unopened, errnoText(errno));
    if (there && !S_ISREG(before.st_mode))
        return fail(Found::NotRegular, notRegular);
    if (there && before.st_nlink > 1)
        return fail(Found::Linked, linked);
    if (!there && !(flags & O_CREAT))
        return fail(Found::Missing, errnoText(ENOENT));
    // A missing file is made here or not at all: one put there meanwhile is not opened.
    const int made = there ? (flags & ~O_CREAT) : (flags | O_EXCL);
    const int fd = ::open(name.constData(), made | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == ELOOP || errno == ENXIO ? fail(Found::NotRegular, notRegular) : fail(Found::Unopened, errnoText(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(Found::NotRegular, notRegular);
    }
    if (opened.st_nlink > 1) {
        ::close(fd);
        return fail(Found::Linked, linked);
    }
    *found = there ? Found::Existing : Found::Created;
    return fd;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Why an entry read back cannot give the two rows of its event ("" when it can): every field the
// rows take, of the type they take it as.
QString entryFault(const QJsonObject& entry)
{
    if (entry.value(QStringLiteral("entry")).toString().isEmpty())
        return QStringLiteral("no entry id");
    const QJsonValue module = entry.value(QStringLiteral("module"));
    if (!module.isArray() || module.toArray().size() != 2 || !module.toArray().at(0).isString()
        || !module.toArray().at(1).isString())
        return QStringLiteral("no module (a Chinese and an English name)");
    for (const char* text : {"chinese", "english"})
        if (!entry.value(QLatin1String(text)).isString())
            return QStringLiteral("no %1 text").arg(QLatin1String(text));
    if (entry.value(QStringLiteral("handler")).toString().isEmpty())
        return QStringLiteral("no handler");
    if (!entry.value(QStringLiteral("time")).isString())
        return QStringLiteral("no time");
    return QString();
}

// The rejected file, opened at the first line set aside; a line too long to hold is written
// into it piece by piece.
class RejectedLines {
public:
    explicit RejectedLines(const QString& path)
        : m_path(path)
    {
    }
    ~RejectedLines()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void write(const QByteArray& piece)
    {
        if (m_failed)
            return;
        if (m_fd < 0) {
            Found found{};
            m_fd = openRegular(m_path, O_WRONLY | O_CREAT | O_APPEND, &m_error, &found);
            m_created = found == Found::Created;
            if (m_fd < 0) {
                m_failed = true;
                return;
            }
        }
        if (!writeAll(m_fd, piece.constData(), piece.size())) {
            m_error = errnoText(errno);
            m_failed = true;
        }
    }
    // Whether every line is on the disk.
    bool finish()
    {
        if (m_fd < 0 || m_failed)
            return !m_failed;
        if (!syncFile(m_fd)) {
            m_error = errnoText(errno);
            m_failed = true;
        }
        if (m_created)
            syncFolder(QFileInfo(m_path).absolutePath());
        return !m_failed;
    }
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_failed = false;
    bool m_created = false;
};

} // namespace

AuditJournal::AuditJournal(const QString& folder, const QString& storeName, QObject* parent)
    : QObject(parent)
    , m_path(QDir(folder).filePath(
          QString::fromLatin1(QCryptographicHash::hash(storeName.toUtf8(), QCryptographicHash::Md5).toHex())
          + QStringLiteral(".journal")))
{
}

bool AuditJournal::tellRefused(int found)
{
    if (found != int(Found::NotRegular) && found != int(Found::Linked))
        return false;
    if (m_notRegularTold)
        return true;
    m_notRegularTold = true;
    const QString why = found == int(Found::Linked) ? QStringLiteral("has another link (a file elsewhere shares it)")
                                                    : QStringLiteral("is not a regular file");
    qWarning().noquote() << "audit journal" << m_path
                         << why + QStringLiteral(": it is neither read nor written, audit events go to the store only");
    return true;
}

QString AuditJournal::append(const QVariantMap& event)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_lastError = QStringLiteral("the folder cannot be created: ") + folder;
        return QString();
    }
    Found found{};
    const int fd = openRegular(m_path, O_RDWR | O_CREAT | O_APPEND, &m_lastError, &found);
    if (fd < 0) {
        tellRefused(int(found));
        return QString();
    }
    QVariantMap entry = event;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.insert(QStringLiteral("entry"), id);
    QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(entry)).toJson(QJsonDocument::Compact) + '\n';
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    // A line a kill cut short gets its own end, so that it does not swallow this one.
    char last = '\n';
    if (before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != '\n')
        line.prepend('\n');
    if (!writeAll(fd, line.constData(), line.size()) || !syncFile(fd)) {
        m_lastError = errnoText(errno);
        // What was written is no entry: cut it off again so the next start does not see it.
        if (::ftruncate(fd, before) != 0)
            qWarning().noquote() << "audit journal" << m_path << "not cut back:" << errnoText(errno);
        ::close(fd);
        return QString();
    }
    ::close(fd);
    if (found == Found::Created)
        syncFolder(folder);
    return id;
}

QVariantList AuditJournal::entries()
{
    QVariantList result;
    Found found{};
    QString error;
    const int fd = openRegular(m_path, O_RDONLY, &error, &found);
    if (fd < 0) {
        if (!tellRefused(int(found)) && found != Found::Missing)
            qWarning().noquote() << "audit journal not read:" << error;
        return result;
    }
    m_keepOnClear.clear();
    RejectedLines rejected(rejectedPath());
    QList<QByteArray> kept;
    int setAside = 0;
    bool readWhole = true;
    auto take = [&](const QByteArray& line) {
        if (line.trimmed().isEmpty())
            return;
        QJsonParseError parsed{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parsed);
        const QString fault = parsed.error != QJsonParseError::NoError ? QStringLiteral("not whole JSON (") + parsed.errorString() + ')'
                              : !document.isObject()                   ? QStringLiteral("not an object")
                                                                       : entryFault(document.object());
        if (fault.isEmpty()) {
            kept.append(line);
            result.append(document.object().toVariantMap());
            return;
        }
        rejected.write(line + '\n');
        if (++setAside <= kToldLines)
            qWarning().noquote() << "audit journal line set aside:" << fault;
    };

    QByteArray line;
    // Inside a line longer than any event: its pieces go straight to the rejected file.
    bool overlong = false;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            qWarning().noquote() << "audit journal not read to its end:" << errnoText(errno);
            readWhole = false;
            break;
        }
        if (got == 0)
            break;
        qint64 from = 0;
        while (from < got) {
            const char* start = chunk.constData() + from;
            const char* end = static_cast<const char*>(std::memchr(start, '\n', size_t(got - from)));
            const qint64 length = end ? end - start : got - from;
            if (overlong) {
                rejected.write(QByteArray::fromRawData(start, int(length)));
            } else {
                line.append(start, int(length));
                if (line.size() > kMaxLineBytes) {
                    rejected.write(line);
                    line.clear();
                    overlong = true;
                    if (++setAside <= kToldLines)
                        qWarning().noquote() << "audit journal line set aside: longer than" << kMaxLineBytes << "bytes";
                }
            }
            from += length;
            if (end) {
                ++from;
                if (overlong)
                    rejected.write("\n");
                else
                    take(line);
                line.clear();
                overlong = false;
            }
        }
    }
    ::close(fd);
    if (overlong)
        rejected.write("\n");
    else if (readWhole)
        take(line);
    if (!readWhole)
        m_keepOnClear = QStringLiteral("it was not read to its end");
    if (setAside == 0)
        return result;
    if (!rejected.finish()) {
        qWarning().noquote() << "audit journal lines not set aside, they stay in the journal:" << rejected.error();
        m_keepOnClear = QStringLiteral("lines that could not be set aside stay in it");
        return result;
    }
    qWarning().noquote() << "audit journal lines set aside in" << rejectedPath() << ":" << setAside;
    if (readWhole && !rewrite(kept))
        qWarning().noquote() << "audit journal not rewritten without the lines set aside:" << m_lastError;
    return result;
}

bool AuditJournal::rewrite(const QList<QByteArray>& lines)
{
    const QString fresh = m_path + QStringLiteral(".new");
    const QByteArray freshName = QFile::encodeName(fresh);
    // A file of one link there is what a rewrite cut short by a kill left; anything else there
    // (a link, a folder) is not the program's and stays: the rewrite waits for another start.
    struct stat left {};
    if (::lstat(freshName.constData(), &left) == 0 && S_ISREG(left.st_mode) && left.st_nlink == 1)
        ::unlink(freshName.constData());
    Found found{};
    const int fd = openRegular(fresh, O_WRONLY | O_CREAT, &m_lastError, &found);
    if (fd < 0)
        return false;
    if (found != Found::Created) {
        ::close(fd);
        m_lastError = fresh + QStringLiteral(" is in the way");
        return false;
    }
    bool done = true;
    for (const QByteArray& line : lines)
        done = done && writeAll(fd, line.constData(), line.size()) && writeAll(fd, "\n", 1);
    done = done && syncFile(fd);
    if (!done)
        m_lastError = errnoText(errno);
    ::close(fd);
    if (done && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_lastError = errnoText(errno);
        done = false;
    }
    if (!done) {
        ::unlink(QFile::encodeName(fresh).constData());
        return false;
    }
    syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

bool AuditJournal::clear()
{
    // The store has the entries, not what could not be set aside or was never read.
    if (!m_keepOnClear.isEmpty()) {
        m_lastError = QStringLiteral("the journal is kept: ") + m_keepOnClear;
        return false;
    }
    Found found{};
    const int fd = openRegular(m_path, O_WRONLY, &m_lastError, &found);
    if (fd < 0)
        return found == Found::Missing;
    const bool done = ::ftruncate(fd, 0) == 0 && syncFile(fd);
    if (!done)
        m_lastError = errnoText(errno);
    ::close(fd);
    return done;
}

bool AuditJournal::setAside(const QVariantMap& event)
{
    RejectedLines rejected(rejectedPath());
    rejected.write(QJsonDocument(QJsonObject::fromVariantMap(event)).toJson(QJsonDocument::Compact) + '\n');
    if (!rejected.finish()) {
        m_lastError = rejected.error();
        return false;
    }
    return true;
}
