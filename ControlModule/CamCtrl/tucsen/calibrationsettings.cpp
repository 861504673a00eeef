#include "calibrationsettings.h"

#include "apppaths.h"
#include "camopts.h"
#include "durablefile.h"

#include <cstring>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace calibrationsettings {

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
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    file.close();
    bool ok[4] = {};
    const int binning = values.value("binning").toInt(&ok[0]);
    const double exposure = values.value("exposure").toDouble(&ok[1]);
    const int gain = values.value("gain").toInt(&ok[2]);
    const int gainIndex = values.value("gainIndex").toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
        qWarning() << "camera settings of before the calibration cannot be read, the stored ones stay:" << path;
        drop(path);
        return false;
    }
    qWarning() << "flat-field calibration did not end: the camera settings of before are put back" << binning
               << exposure << gain << gainIndex;
    opts.setGelTSCurBinning(binning);
    opts.setGelTSCurExposurePre(exposure);
    opts.setGelTSCurGain(gain);
    opts.setGelTSCurGainIndex(gainIndex);
    bool saved = true;
    for (CamOpts::CamOptType type : {CamOpts::GelTS_CurBinning, CamOpts::GelTS_CurExposurePre, CamOpts::GelTS_CurGain,
                                     CamOpts::GelTS_CurGainIndex})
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
