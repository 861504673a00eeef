#include "localstorefile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <unistd.h>

namespace LocalStoreFile {

QString path(const QString& name)
{
    const QString connection =
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex());
    if (!QSqlDatabase::contains(connection))
        return QString();
    return QSqlDatabase::database(connection, false).databaseName();
}

bool writable(const QString& name)
{
    const QString file = path(name);
    // access() asks the kernel, which also refuses an immutable file and a read-only mount to
    // root; the permission bits alone would not.
    return !file.isEmpty() && QFileInfo(file).isFile() && ::access(QFile::encodeName(file).constData(), W_OK) == 0;
}

} // namespace LocalStoreFile
