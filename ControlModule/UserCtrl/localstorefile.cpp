#include "localstorefile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace LocalStoreFile {

QString path(const QString& storageDir, const QString& name)
{
    const QByteArray id = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex();
    return storageDir + QStringLiteral("/Databases/") + QString::fromLatin1(id) + QStringLiteral(".sqlite");
}

bool writable(const QString& storageDir, const QString& name)
{
    const QString file = path(storageDir, name);
    // access() asks the kernel, which also refuses an immutable file and a read-only mount to
    // root; the permission bits alone would not.
    return QFileInfo(file).isFile() && ::access(QFile::encodeName(file).constData(), W_OK) == 0;
}

} // namespace LocalStoreFile
