// The controller object, the driver connection and the frame acquisition.

#include "h695icecamctrl.h"
#include "h695icecamctrl_drive.h"

#include "apppaths.h"
#include "calibrationsettings.h"
#include "camopts.h"
#include "imagesaver.h"
#include "machinemodel.h"
#include "pacing.h"
#include "useropts.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Passed to TUCAM_Api_Init as its time-out, and also as the value logged if that call fails.
constexpr int32_t kApiTimeoutMs = 1000;
// The information item that openCamera reads in its S20Mini branch to compare the camera's
// identity against kS20MiniBatch.
constexpr int32_t kInfoItemIdentity = 5;
// Size of the caller-provided text buffer that getInfo fills; it is zero-filled before the call.
constexpr int kInfoTextSize = 256;
// The S20Mini cameras whose identity starts with this batch need the auto-exposure threshold.
const char* const kS20MiniBatch = "8504250816";

bool ok(TUCAMRET status)
{
    return status == TUCAMRET_SUCCESS;
}

// Timestamp with milliseconds, logged around the driver init and the device open so their duration
// can be read from the log.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

// The lock makes concurrent first calls build a single controller; the pointer is never deleted.
H695ICECamCtrl* H695ICECamCtrl::getInstance()
{
    // Created once on first use and kept for the life of the process.
    static QMutex mutex;
    static H695ICECamCtrl* instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance)
        instance = new H695ICECamCtrl();
    return instance;
}

H695ICECamCtrl::H695ICECamCtrl(QObject* parent)
    : QObject(parent)
    , userOpts(UserOpts::getInstance())
    , references(AppPaths::appDir() + QStringLiteral("/CorrectionData"))
{
    // If the stored references cannot be loaded, flat-field correction stays off.
    if (!references.loadAtStart(userOpts->colorMarkerVisible()))
        isFFC = false;
    // A calibration cut short left its own binning and exposure stored: the operator's go back
    // before any preview reads them.
    calibrationsettings::putBack(*CamOpts::getInstance(), calibrationsettings::notePath());
    // The option is reloaded before it is copied, so the atomic replaces its 0.001 default with
    // the stored percentage.
    userOpts->loadUserOptsByName(UserOpts::OPT_HISTLEVELPERCENT);
    histLevelPercent = userOpts->histLevelPercent();
    qDebug() << "Percent: " << histLevelPercent.load();
}

// Owns nothing the program still uses at exit; the records live until the process ends.
H695ICECamCtrl::~H695ICECamCtrl() = default;

// The status is printed as eight zero-padded hex digits; for example, status 255 prints as
// 0x000000ff.
void H695ICECamCtrl::logDriverFailure(const char* name, int id, double value, TUCAMRET status)
{
    qDebug() << "driver call failed:" << name << "id" << id << "value" << value << "status"
             << QStringLiteral("0x%1").arg(status, 8, 16, QLatin1Char('0'));
}

// The set value doubles as the logged value; callers that expect refusals pass Logging::Quiet to
// keep the log clean.
TUCAMRET H695ICECamCtrl::capaSet(int id, int32_t value, Logging logging)
{
    return drive("TUCAM_Capa_SetValue", id, value,
                 [&](HDTUCAM h) { return TUCAM_Capa_SetValue(h, id, value); }, logging);
}

// The output goes through the pointer, so 0 is logged in place of the value.
TUCAMRET H695ICECamCtrl::capaGet(int id, int32_t* value)
{
    return drive("TUCAM_Capa_GetValue", id, 0, [&](HDTUCAM h) { return TUCAM_Capa_GetValue(h, id, value); });
}

TUCAMRET H695ICECamCtrl::propSet(int id, double value)
{
    return drive("TUCAM_Prop_SetValue", id, value, [&](HDTUCAM h) { return TUCAM_Prop_SetValue(h, id, value, 0); });
}

TUCAMRET H695ICECamCtrl::propGet(int id, double* value)
{
    return drive("TUCAM_Prop_GetValue", id, 0, [&](HDTUCAM h) { return TUCAM_Prop_GetValue(h, id, value, 0); });
}

// attr starts zeroed, with only the id and channel 0 filled in; callers must check success before
// trusting the rest.
TUCAM_PROP_ATTR H695ICECamCtrl::propAttr(int id, bool& success)
{
    TUCAM_PROP_ATTR attr {};
    attr.idProp = id;
    attr.nIdxChn = 0;
    success = ok(drive("TUCAM_Prop_GetAttr", id, 0, [&](HDTUCAM h) { return TUCAM_Prop_GetAttr(h, &attr); }));
    return attr;
}

// ---------------------------------------------------------------------------------------------
// Connection

TUCAMRET H695ICECamCtrl::initApi()
{
    // Reset first, so a camera count from an earlier init cannot survive a failed one; the call's
    // own status is ignored and only the count decides.
    apiInit = TUCAM_INIT {0, nullptr};
    drive("TUCAM_Api_Init", 0, kApiTimeoutMs, [&](HDTUCAM) { return TUCAM_Api_Init(&apiInit, kApiTimeoutMs); });
    // No camera is reported as TUCAMRET_NO_CAMERA even when the init call itself succeeded; the
    // driver is still initialised, and openCamera uninitialises it.
    if (apiInit.uiCamCount == 0) {
        qDebug() << "相机数量为0。";
        return TUCAMRET_NO_CAMERA;
    }
    return TUCAMRET_SUCCESS;
}

void H695ICECamCtrl::uninitApi()
{
    drive("TUCAM_Api_Uninit", 0, 0, [](HDTUCAM) { return TUCAM_Api_Uninit(); }, Logging::Quiet);
}

// The index is checked against the count from the last initApi, so initApi must run first; the
// handle is published only when the open succeeds.
TUCAMRET H695ICECamCtrl::openDevice(uint32_t index)
{
    if (index >= apiInit.uiCamCount)
        return TUCAMRET_OUT_OF_RANGE;
    camOpen.uiIdxOpen = index;
    const TUCAMRET status =
        drive("TUCAM_Dev_Open", 0, index, [&](HDTUCAM) { return TUCAM_Dev_Open(&camOpen); }, Logging::Quiet);
    m_handle = ok(status) ? camOpen.hIdxTUCam : nullptr;
    return status;
}

// Does nothing when no camera is open; both copies of the handle are cleared so that later
// wrappers meet a null one.
void H695ICECamCtrl::closeDevice()
{
    if (!handle())
        return;
    drive("TUCAM_Dev_Close", 0, 0, [](HDTUCAM h) { return TUCAM_Dev_Close(h); }, Logging::Quiet);
    m_handle = nullptr;
    camOpen.hIdxTUCam = nullptr;
}

bool H695ICECamCtrl::openCamera(int authorityType)
{
    if (initApi() != TUCAMRET_SUCCESS) {
        qDebug() << "初始化Api失败。";
        // The driver was initialised all the same; leave it as closed as it was found.
        drive("TUCAM_Api_Uninit", 0, 0, [](HDTUCAM) { return TUCAM_Api_Uninit(); });
        return false;
    }
    qDebug() << "初始化Api成功。";
    qDebug() << "time1:" << now();

    // Cleared before the open, so a failed open leaves no handle from an earlier session.
    camOpen.uiIdxOpen = 0;
    camOpen.hIdxTUCam = nullptr;
    m_handle = nullptr;
    if (apiInit.uiCamCount == 0
        || !ok(drive("TUCAM_Dev_Open", 0, 0, [&](HDTUCAM) { return TUCAM_Dev_Open(&camOpen); }))) {
        qDebug() << "打开相机失败。";
        camOpen.hIdxTUCam = nullptr;
        drive("TUCAM_Api_Uninit", 0, 0, [](HDTUCAM) { return TUCAM_Api_Uninit(); });
        return false;
    }
    m_handle = camOpen.hIdxTUCam;
    qDebug() << "打开相机成功。";
    qDebug() << "time2:" << now();
    // Auto exposure is switched off before any model-specific setting.
    setAutoExposure(0);

    // Models not listed here get only the common tail settings of 16-bit depth and temperature 0.
    // Within each branch, only a DPC failure makes openCamera return false; black level, image
    // mode and the maxima only log their failures.
    switch (MachineModel::cameraOf(authorityType)) {
    case MachineModel::Camera::Tucsen695:
        if (!ok(propSet(TUIDP_DPCLEVEL, 0))) {
            qDebug() << "设置DPC失败。";
            return false;
        }
        qDebug() << "设置DPC成功。";
        if (ok(propSet(TUIDP_BLACKLEVEL, 12)))
            qDebug() << "设置黑电平成功:12。";
        else
            qDebug() << "设置黑电平失败。";
        break;
    case MachineModel::Camera::TucsenFL9BW:
        userOpts->loadUserOptsByName(UserOpts::OPT_AverageGrayThd);
        setExposureThreshold(userOpts->averageGrayThd());
        // FL9BW: the gray threshold comes from the user options, followed by an auto-exposure
        // target of 253, DPC level 1, black level 2 and image mode 2.
        setAutoExposureTarget(253);
        if (!ok(propSet(TUIDP_DPCLEVEL, 1))) {
            qDebug() << "设置DPC失败。";
            return false;
        }
        qDebug() << "设置DPC成功。";
        if (ok(propSet(TUIDP_BLACKLEVEL, 2)))
            qDebug() << "设置黑电平成功:2。";
        else
            qDebug() << "设置黑电平失败。";
        if (ok(capaSet(TUIDC_IMGMODESELECT, 2)))
            qDebug() << "设置图像模式成功。图像模式：" << 2;
        else
            qDebug() << "设置图像模式失败。";
        break;
    case MachineModel::Camera::TucsenS20Mini: {
        qDebug() << "设置S20Mini";
        char text[kInfoTextSize] = {};
        TUCAM_VALUE_INFO info {kInfoItemIdentity, 0, text, kInfoTextSize};
        const QString identity = getInfo(info);
        // Only the first half of the identity is compared; a 20-character identity, for example,
        // is matched by its first 10 characters, the length of kS20MiniBatch.
        if (identity.left(identity.length() / 2) == QLatin1String(kS20MiniBatch)) {
            userOpts->loadUserOptsByName(UserOpts::OPT_AverageGrayThd);
            setExposureThreshold(userOpts->averageGrayThd());
        }
        if (ok(propSet(TUIDP_EXPOSUREMAX, 400)))
            qDebug() << "设置TUIDP_EXPOSUREMAX成功。" << "TUIDP_EXPOSUREMAX:" << 400;
        else
            qDebug() << "设置TUIDP_EXPOSUREMAX失败。";
        if (ok(propSet(TUIDP_GAINMAX, 240)))
            qDebug() << "设置TUIDP_GAINMAX成功。" << "TUIDP_GAINMAX:" << 240;
        else
            qDebug() << "设置TUIDP_GAINMAX失败。";
        break;
    }
    default:
        break;
    }

    // Applied to every model once its own branch has completed without a DPC failure.
    setBitDepth(16);
    setTemperature(0);
    return true;
}

// The exchange clears the handle once, atomically, so no other thread starts a call on a camera
// being closed.
void H695ICECamCtrl::closeCamera()
{
    // Wrappers called from other threads from now on meet a null handle, which the driver refuses.
    const HDTUCAM open = m_handle.exchange(nullptr);
    if (open) {
        // drive hands the call the now-null m_handle, so the captured handle is what gets closed.
        drive("TUCAM_Dev_Close", 0, 0, [open](HDTUCAM) { return TUCAM_Dev_Close(open); });
        camOpen.hIdxTUCam = nullptr;
        qDebug() << "关闭相机成功。";
    }
    // The driver is uninitialised even when no camera was open.
    if (ok(drive("TUCAM_Api_Uninit", 0, 0, [](HDTUCAM) { return TUCAM_Api_Uninit(); })))
        qDebug() << "反初始化Api成功。";
    else
        qDebug() << "反初始化Api失败。";
}

// ---------------------------------------------------------------------------------------------
// Frame acquisition

bool H695ICECamCtrl::m_StartWaitFrame(TUCAM_FRAME* frame)
{
    // Allocates the buffer into frame, then starts capture in mode 0. If the start fails, the
    // buffer is released here; on success, the caller must end the run (stopAll) to stop and
    // release.
    if (!ok(drive("TUCAM_Buf_Alloc", 0, 0, [&](HDTUCAM h) { return TUCAM_Buf_Alloc(h, frame); }))) {
        qDebug() << "TUCAM_Buf_Alloc failed.";
        return false;
    }
    if (!ok(drive("TUCAM_Cap_Start", 0, 0, [](HDTUCAM h) { return TUCAM_Cap_Start(h, 0); }))) {
        qDebug() << "TUCAM_Cap_Start failed.";
        drive("TUCAM_Buf_Release", 0, 0, [](HDTUCAM h) { return TUCAM_Buf_Release(h); });
        return false;
    }
    return true;
}

TUCAMRET H695ICECamCtrl::m_WaitForFrame(TUCAM_FRAME* frame)
{
    // The time-out follows the exposure currently set, as pacing::frameWaitMs derives it.
    return m_WaitForFrame(frame, pacing::frameWaitMs(exposureTime.load()));
}

TUCAMRET H695ICECamCtrl::m_WaitForFrame(TUCAM_FRAME* frame, int32_t timeoutMs)
{
    // An aborted wait is how every stop ends a frame run: the waiters log it themselves.
    const TUCAMRET status = drive("TUCAM_Buf_WaitForFrame", 0, timeoutMs,
                                  [&](HDTUCAM h) { return TUCAM_Buf_WaitForFrame(h, frame, timeoutMs); },
                                  Logging::Quiet);
    // drive ran quietly, so each outcome is logged only here: a time-out warns and emits the
    // signal, an abort stays silent, and any other failure is logged once.
    if (status == TUCAMRET_TIMEOUT) {
        // A camera that hangs or was unplugged: told, and the caller gives the frame up.
        qWarning() << "the camera handed no frame over within" << timeoutMs << "ms";
        emit frameNotHandedOver();
    } else if (status != TUCAMRET_SUCCESS && status != TUCAMRET_ABORT) {
        logDriverFailure("TUCAM_Buf_WaitForFrame", 0, timeoutMs, status);
    }
    return status;
}

// Ends a wait blocked in m_WaitForFrame from another thread; that wait then returns the abort
// status, which it does not log.
void H695ICECamCtrl::abortWait()
{
    if (ok(drive("TUCAM_Buf_AbortWait", 0, 0, [](HDTUCAM h) { return TUCAM_Buf_AbortWait(h); })))
        qDebug() << "中断等待成功。";
    else
        qDebug() << "中断等待失败。";
}

void H695ICECamCtrl::stopCapture()
{
    if (ok(drive("TUCAM_Cap_Stop", 0, 0, [](HDTUCAM h) { return TUCAM_Cap_Stop(h); })))
        qDebug() << "采集停止成功。";
    else
        qDebug() << "采集停止失败。";
}

void H695ICECamCtrl::releaseBuffer()
{
    if (ok(drive("TUCAM_Buf_Release", 0, 0, [](HDTUCAM h) { return TUCAM_Buf_Release(h); })))
        qDebug() << "释放缓存成功。";
    else
        qDebug() << "释放缓存失败。";
}

// Every frame run ends here, often after the run has already been stopped: the statuses are
// not looked at and nothing is logged.
void H695ICECamCtrl::stopAll()
{
    // The wait is aborted first so that a blocked waiter returns before capture stops and its
    // buffer is released.
    drive("TUCAM_Buf_AbortWait", 0, 0, [](HDTUCAM h) { return TUCAM_Buf_AbortWait(h); }, Logging::Quiet);
    drive("TUCAM_Cap_Stop", 0, 0, [](HDTUCAM h) { return TUCAM_Cap_Stop(h); }, Logging::Quiet);
    drive("TUCAM_Buf_Release", 0, 0, [](HDTUCAM h) { return TUCAM_Buf_Release(h); }, Logging::Quiet);
}

// Only logs the outcome; unlike m_StartWaitFrame, the caller gets no result to tell a failed
// allocation.
void H695ICECamCtrl::allocBuffer(TUCAM_FRAME* frame)
{
    if (ok(drive("TUCAM_Buf_Alloc", 0, 0, [&](HDTUCAM h) { return TUCAM_Buf_Alloc(h, frame); })))
        qDebug() << "申请内存空间成功。";
    else
        qDebug() << "申请内存空间失败。";
}

void H695ICECamCtrl::startCapture()
{
    // Starts capture with mode 4, unlike the mode 0 used by m_StartWaitFrame; the 4 is also the
    // logged value.
    drive("TUCAM_Cap_Start", 0, 4, [](HDTUCAM h) { return TUCAM_Cap_Start(h, 4); });
}

void H695ICECamCtrl::softwareTrigger()
{
    drive("TUCAM_Cap_DoSoftwareTrigger", 0, 0, [](HDTUCAM h) { return TUCAM_Cap_DoSoftwareTrigger(h, 0); });
}

TUCAM_TRIGGER_ATTR H695ICECamCtrl::getTrigger()
{
    TUCAM_TRIGGER_ATTR trigger {};
    // On failure, the returned attributes are the zeroed ones set up above.
    if (ok(drive("TUCAM_Cap_GetTrigger", 0, 0, [&](HDTUCAM h) { return TUCAM_Cap_GetTrigger(h, &trigger); })))
        qDebug() << "获取触发方式成功。";
    else
        qDebug() << "获取触发方式失败。";
    return trigger;
}

void H695ICECamCtrl::setTrigger(TUCAM_TRIGGER_ATTR trigger)
{
    // The trigger mode is the value logged on failure.
    if (ok(drive("TUCAM_Cap_SetTrigger", 0, trigger.nTgrMode,
                 [&](HDTUCAM h) { return TUCAM_Cap_SetTrigger(h, trigger); })))
        qDebug() << "设置触发方式成功。";
    else
        qDebug() << "设置触发方式失败。";
}
