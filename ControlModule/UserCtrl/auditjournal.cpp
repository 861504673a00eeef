#include "auditjournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool syncFile(int fd)
{
    return ::fsync(fd) == 0;
}

// A new file's name must be on the disk too, or a crash may leave the folder without it.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AuditJournal::AuditJournal(const QString& folder, const QString& storeName, QObject* parent)
    : QObject(parent)
    , m_path(QDir(folder).filePath(
          QString::fromLatin1(QCryptographicHash::hash(storeName.toUtf8(), QCryptographicHash::Md5).toHex())
          + QStringLiteral(".journal")))
{
}

QString AuditJournal::append(const QVariantMap& event)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_lastError = QStringLiteral("the folder cannot be created: ") + folder;
        return QString();
    }
    const bool existed = QFile::exists(m_path);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        m_lastError = file.errorString();
        return QString();
    }
    QVariantMap entry = event;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.insert(QStringLiteral("entry"), id);
    QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(entry)).toJson(QJsonDocument::Compact) + '\n';
    // A line a kill cut short gets its own end, so that it does not swallow this one.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
        line.prepend('\n');
    const qint64 before = file.size();
    file.seek(before);
    if (file.write(line) != line.size() || !file.flush() || !syncFile(file.handle())) {
        m_lastError = file.errorString();
        // What was written is no entry: cut it off again so the next start does not see it.
        file.resize(before);
        return QString();
    }
    if (!existed)
        syncFolder(folder);
    return id;
}

QVariantList AuditJournal::entries() const
{
    QVariantList result;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()
            || document.object().value(QStringLiteral("entry")).toString().isEmpty())
            continue;
        result.append(document.object().toVariantMap());
    }
    return result;
}

bool AuditJournal::clear()
{
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadWrite) || !file.resize(0) || !syncFile(file.handle())) {
        m_lastError = file.errorString();
        return false;
    }
    return true;
}
