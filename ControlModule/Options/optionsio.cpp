/*
 * Converts stored settings values into typed members so that any input has a defined result. It
 * also checks that a settings path names a regular file before the toolkit opens it, and flushes a
 * settings object while reporting a failed write. Every assign except the bool fast path goes
 * through text first, so a list-shaped value and a plain string convert alike.
 */
#include "optionsio.h"

#include <QDebug>
#include <QFile>

#include <cmath>

#include <sys/stat.h>

namespace OptionsIo {

QString text(const QVariant& stored)
{
    if (stored.type() == QVariant::StringList)
        return stored.toStringList().join(QLatin1Char(','));
    return stored.toString();
}

void assign(bool& member, const QVariant& stored)
{
    if (stored.type() == QVariant::Bool) {
        member = stored.toBool();
        return;
    }
    // The toolkit's rule for text: only "", "0" and "false" are false.
    const QString value = text(stored).trimmed();
    member = !(value.isEmpty() || value == QLatin1String("0")
               || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

void assign(int& member, const QVariant& stored)
{
    bool ok = false;
    const int value = text(stored).trimmed().toInt(&ok);
    // toInt rejects fractions and overflow, so "2.5" and "99999999999" both give 0.
    member = ok ? value : 0;
}

void assign(double& member, const QVariant& stored)
{
    bool ok = false;
    const double value = text(stored).trimmed().toDouble(&ok);
    // A parse that yields nan or an infinity also gives 0.0.
    member = (ok && std::isfinite(value)) ? value : 0.0;
}

void assign(QString& member, const QVariant& stored)
{
    member = text(stored);
}

QString notSettingsFile(const QString& path)
{
    struct stat st {};
    // Nothing there (or a folder above that is none): the toolkit reads nothing and refuses writes.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // lstat does not follow a link, so a symlink is judged as itself and refused even when it
    // points at a regular file.
    return S_ISREG(st.st_mode) ? QString() : QStringLiteral("not a regular file");
}

bool sync(QSettings& settings)
{
    settings.sync();
    if (settings.status() == QSettings::AccessError) {
        qWarning() << "保存设置失败:" << settings.fileName();
        return false;
    }
    return true;
}

} // namespace OptionsIo
