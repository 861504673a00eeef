/*
 * Forwards the page's flat-field, calibration and region requests to the Tucsen camera held by the
 * flow context. It also finds and opens the configuration's user manual, answers on-screen
 * keyboard requests and empties the correction-data folder. Each method reaches the camera, frame
 * store or user options afresh through the shared context, so the flow keeps only that context and
 * a URL opener that tests can replace. A calibration run calls keepCalibration first, then
 * restoreCalibration or dropKeptCalibration, and dropCalibrationSettings once the operator's
 * settings are back.
 */
#include "housekeepingflow.h"

#include "apppaths.h"
#include "calibrationsettings.h"
#include "camopts.h"
#include "flowcontext.h"
#include "h695icecamctrl.h"
#include "useropts.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <iterator>

namespace {
// The invokables of the ten references, by type.
const char* const kReferenceMethods[] = {
    "getStandardImage",       "getDarkImage",       "getStandardImageFor535", "getDarkImageFor535",
    "getStandardImageFor605", "getDarkImageFor605", "getStandardImageFor715", "getDarkImageFor715",
    "getStandardImageFor590", "getDarkImageFor590",
};
} // namespace

// The default opener hands the URL to the desktop; setUrlOpener swaps it so openUserManual can be
// exercised without launching a viewer.
HousekeepingFlow::HousekeepingFlow(FlowContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

HousekeepingFlow::~HousekeepingFlow() = default;

void HousekeepingFlow::removeDirFiles(const QString& dir)
{
    QDir folder(dir);
    if (!folder.exists())
        return;
    // Hidden and system entries are listed too, so dot-files go as well; subfolders are untouched
    // because only QDir::Files is requested.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (!QFile::remove(file.absoluteFilePath())) {
            qDebug() << "Failed to remove file:" << file.absoluteFilePath();
            return;
        }
    }
}

bool HousekeepingFlow::getReferenceImage(int type)
{
    // The range check runs before the table is indexed: type 10 or -1 is logged and answers false
    // without clearing the camera's write error.
    if (type < 0 || type >= int(std::size(kReferenceMethods))) {
        qWarning() << "reference type refused:" << type;
        return false;
    }
    qDebug() << kReferenceMethods[type];
    H695ICECamCtrl* cam = m_ctx.tucsen();
    // A write fault tells this copy's false apart from a refused picture.
    cam->references.clearWriteError();
    // The cases must stay in the table's order: type 3 logs "getDarkImageFor535" and calls
    // getDarkImageFor535.
    switch (type) {
    case 0: return cam->getStandardImage();
    case 1: return cam->getDarkImage();
    case 2: return cam->getStandardImageFor535();
    case 3: return cam->getDarkImageFor535();
    case 4: return cam->getStandardImageFor605();
    case 5: return cam->getDarkImageFor605();
    case 6: return cam->getStandardImageFor715();
    case 7: return cam->getDarkImageFor715();
    case 8: return cam->getStandardImageFor590();
    case 9: return cam->getDarkImageFor590();
    }
    return false;
}

bool HousekeepingFlow::isFFC()
{
    return m_ctx.tucsen()->isFFC;
}

void HousekeepingFlow::setFFC(bool state)
{
    m_ctx.tucsen()->isFFC = state;
}

bool HousekeepingFlow::isInFFC()
{
    return m_ctx.tucsen()->isInFFC;
}

void HousekeepingFlow::setisInFFC(bool state)
{
    m_ctx.tucsen()->isInFFC = state;
}

void HousekeepingFlow::calculateFFC()
{
    m_ctx.tucsen()->calculateFFC();
}

void HousekeepingFlow::resetFFC()
{
    m_ctx.tucsen()->resetFFC();
}

void HousekeepingFlow::setPercent(int percent)
{
    // The integer is divided by 10000: 250 becomes 0.025 and 10000 becomes 1.0.
    const double value = percent / 10000.0;
    m_ctx.tucsen()->histLevelPercent = value;
    qDebug() << "percent: " << value;
}

bool HousekeepingFlow::isAlreadyFFC()
{
    return m_ctx.tucsen()->isAlreadyFFC();
}

void HousekeepingFlow::reloadFFC()
{
    m_ctx.tucsen()->references.reloadStored();
}

int HousekeepingFlow::keepCalibration()
{
    using SetAside = FlatFieldReferences::SetAside;
    const QString note = calibrationsettings::notePath();
    // A nonzero errno from noting the settings stops before the references are touched: ENOSPC or
    // EDQUOT answer NoRoom, any other error CannotWrite.
    if (const int error = calibrationsettings::keep(*m_ctx.camOpts(), note))
        return int(error == ENOSPC || error == EDQUOT ? SetAside::NoRoom : SetAside::CannotWrite);
    // When setting the references aside fails, the note just written is removed, so no stored
    // settings outlive a run that never begins; Kept or NothingToKeep keep it.
    const SetAside result = m_ctx.tucsen()->references.setAsideForRun();
    if (result == SetAside::NoRoom || result == SetAside::CannotWrite)
        calibrationsettings::drop(note); // the run does not begin
    return int(result);
}

int HousekeepingFlow::referenceWriteFault()
{
    using SetAside = FlatFieldReferences::SetAside;
    const int error = m_ctx.tucsen()->references.writeError();
    // Zero means no write fault was recorded since getReferenceImage last cleared it.
    if (error == 0)
        return 0;
    return int(error == ENOSPC || error == EDQUOT ? SetAside::NoRoom : SetAside::CannotWrite);
}

void HousekeepingFlow::dropCalibrationSettings()
{
    calibrationsettings::drop(calibrationsettings::notePath());
}

bool HousekeepingFlow::restoreCalibration()
{
    return m_ctx.tucsen()->references.restoreKept();
}

void HousekeepingFlow::dropKeptCalibration()
{
    m_ctx.tucsen()->references.dropKept();
}

void HousekeepingFlow::switchOffFFC()
{
    H695ICECamCtrl* cam = m_ctx.tucsen();
    // Already off: nothing is saved and no signal is emitted, so repeated calls notify the
    // operator once.
    if (!cam->isFFC)
        return;
    qWarning() << "flat-field references do not cover the live frame: correction switched off";
    cam->isFFC = false;
    // Without user options the correction is off for this run only, yet the signal is still
    // emitted.
    if (UserOpts* opts = m_ctx.userOpts()) {
        opts->setIsFFCOpen(false);
        opts->saveUserOptsByName(UserOpts::OPT_IsFFCOpen);
    }
    emit ffcSwitchedOff();
}

void HousekeepingFlow::removeCorrectionData()
{
    const QString folder = AppPaths::appDir() + QStringLiteral("/CorrectionData");
    qDebug() << "removeCorrectionData:" << folder;
    removeDirFiles(folder);
}

void HousekeepingFlow::setRoi(int x, int y, int width, int height)
{
    qDebug() << "执行到此处，预备设置ROI";
    m_ctx.tucsen()->setRoiEnabled(true);
    m_ctx.tucsen()->setCropRect(x, y, width, height);
}

void HousekeepingFlow::removeSetRoi()
{
    qDebug() << "去除裁切";
    m_ctx.tucsen()->setRoiEnabled(false);
    m_ctx.tucsen()->setCropRect(0, 0, 0, 0);
}

void HousekeepingFlow::clearRoiList()
{
    m_ctx.tucsenFrames()->clearRoiList();
}

QString HousekeepingFlow::userManualName(int authorityType, int language)
{
    QString model;
    // GelTS20BW is tested first, then authorities 0, 2 and 3, then 5 to 18; any other number
    // leaves the model and so the name empty. Authority 7 with English gives
    // "/document/user_manual_OV_en.pdf".
    if (authorityType == EnumOBJ::GelTS20BW)
        model = QStringLiteral("S20M");
    else if (authorityType == 0 || authorityType == 2 || authorityType == 3)
        model = QStringLiteral("S60");
    else if (authorityType >= 5 && authorityType <= 18)
        model = QStringLiteral("OV");
    if (model.isEmpty() || (language != UserOpts::Chinese && language != UserOpts::English))
        return QString();
    return QStringLiteral("/document/user_manual_") + model
           + (language == UserOpts::English ? QStringLiteral("_en.pdf") : QStringLiteral(".pdf"));
}

void HousekeepingFlow::openUserManual()
{
    UserOpts* opts = m_ctx.userOpts();
    int language = -1;
    if (opts) {
        // The language is loaded from the stored options before it is read, so a value saved since
        // the last load is used.
        opts->loadUserOptsByName(UserOpts::OPT_Language);
        language = int(opts->language());
    }
    const QString name = userManualName(int(m_ctx.authorityType()), language);
    const QString path = AppPaths::appDir() + name;
    // No manual for the configuration and a missing file both end in userManualOpenFailed; only
    // the log tells them apart.
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        qWarning() << "user manual not available:" << (name.isEmpty() ? QStringLiteral("none for this configuration") : path);
        emit userManualOpenFailed();
        return;
    }
    if (!m_openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        qWarning() << "user manual not opened:" << path;
        emit userManualOpenFailed();
    }
}

void HousekeepingFlow::showScreenKeyboard(bool show)
{
    UserOpts* opts = m_ctx.userOpts();
    if (!opts)
        return;
    opts->loadUserOptsByName(UserOpts::OPT_IsAutoKeyboard);
    if (!opts->isAutoKeyboard())
        return;
    // Every field asks on every press: said once per run, not once per key.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        qWarning() << "on-screen keyboard not available on this platform; requests to show or hide it are ignored"
                   << (show ? "(show)" : "(hide)");
}
