#include "calibrationsettings.h"

#include "apppaths.h"
#include "camopts.h"
#include "durablefile.h"
#include "regularfile.h"

#include <cstring>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QStringList>

namespace calibrationsettings {

namespace {
// A note is four short lines; more is read no further.
constexpr qint64 kMaxNote = 4096;
} // namespace

QString notePath()
{
    return AppPaths::appDir() + QStringLiteral("/Ini/beforeCalibration.ini");
}

int keep(const CamOpts& opts, const QString& path)
{
    const QByteArray note = "binning=" + QByteArray::number(opts.gelTSCurBinning())
                            + "\nexposure=" + QByteArray::number(opts.gelTSCurExposurePre(), 'g', 17)
                            + "\ngain=" + QByteArray::number(opts.gelTSCurGain())
                            + "\ngainIndex=" + QByteArray::number(opts.gelTSCurGainIndex()) + "\n";
    const int error = durable::writeFile(path, note);
    if (error != 0)
        qWarning() << "camera settings of before the calibration cannot be noted:" << path << std::strerror(error);
    return error;
}

bool putBack(CamOpts& opts, const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    // A link or a special file in the note's place was never written by the program.
    QFile file;
    if (info.isSymLink() || !openRegularFile(file, path)) {
        qWarning() << "camera settings of before the calibration cannot be read, the stored ones stay:" << path;
        drop(path);
        return false;
    }
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray& line : file.read(kMaxNote).split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    file.close();
    // Each value judged as the settings file's own at load: a note outside the range (read back
    // from the disk, it may be anything) leaves the value stored for that setting.
    struct Noted {
        const char* key;
        CamOpts::CamOptType type;
    };
    const Noted noted[] = {
        {"binning", CamOpts::GelTS_CurBinning},
        {"exposure", CamOpts::GelTS_CurExposurePre},
        {"gain", CamOpts::GelTS_CurGain},
        {"gainIndex", CamOpts::GelTS_CurGainIndex},
    };
    QList<CamOpts::CamOptType> taken;
    // What the log names: only the values put back, never the stored ones that stay.
    QStringList putBackTexts;
    for (const Noted& note : noted) {
        const QString text = QString::fromLatin1(values.value(note.key)).trimmed();
        if (!opts.takes(note.type, text)) {
            qWarning() << "camera setting of before the calibration refused, the stored one stays:" << note.key
                       << text.left(40);
            continue;
        }
        switch (note.type) {
        case CamOpts::GelTS_CurBinning: opts.setGelTSCurBinning(text.toInt()); break;
        case CamOpts::GelTS_CurExposurePre: opts.setGelTSCurExposurePre(text.toDouble()); break;
        case CamOpts::GelTS_CurGain: opts.setGelTSCurGain(text.toInt()); break;
        default: opts.setGelTSCurGainIndex(text.toInt()); break;
        }
        taken << note.type;
        putBackTexts << QString::fromLatin1(note.key) + QLatin1Char('=') + text;
    }
    if (taken.isEmpty()) {
        qWarning() << "camera settings of before the calibration cannot be read, the stored ones stay:" << path;
        drop(path);
        return false;
    }
    qWarning().noquote() << "flat-field calibration did not end: the camera settings of before are put back:"
                         << putBackTexts.join(QLatin1Char(' '));
    bool saved = true;
    for (CamOpts::CamOptType type : taken)
        saved = opts.saveCamOptsByName(type) && saved;
    if (!saved) {
        qWarning() << "camera settings of before the calibration not stored; the next start tries again:" << path;
        return false;
    }
    drop(path);
    return true;
}

int drop(const QString& path)
{
    const int error = durable::removeFile(path);
    if (error != 0)
        qWarning() << "camera settings of before the calibration cannot be removed:" << path << std::strerror(error);
    return error;
}

} // namespace calibrationsettings
