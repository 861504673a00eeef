/*
 * Runs one Western-blot capture on the Kestrix camera in its own thread. run() sets up the lamp
 * wrapper and the experiment record, reads the plan from the user options, and calls captureFrame
 * once per planned frame. captureFrame switches the light, starts a one-frame sequence, waits for
 * its end-of-frame event and passes the pixels to storeFrame, which lists and saves them. After
 * the loop the camera is stopped and the lamp put out; a row with no saved frame is deleted, and a
 * single marker-plus-sample capture is merged by mergeImages.
 */
#include "wbqicapturethread.h"

#include "asyncserialportthread.h"
#include "cabinetlights.h"
#include "pacing.h"
#include "experimentrecord.h"
#include "kestrixbuffer.h"
#include "kestrixctrl.h"
#include "kestrixprocessing.h"
#include "lightctrl.h"
#include "useropts.h"
#include "wbqicommon.h"
#include "westernblotexperimentdb.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Exposures above this read out at the next, slower speed of the table.
constexpr double kSlowReadoutAboveMs = 30000.0;
// These texts go to wbqi::waitForEofEvent for its abort and time-out logs.
const wbqi::WaitTexts kWaitTexts {"Processing aborted on camera cap ", "Camera %1 timed out waiting for a cap frame"};

} // namespace

WBQICaptureThread::WBQICaptureThread(QObject* parent)
    : QThread(parent)
    , kx(KestrixCtrl::getInstance())
    , experimentDB(WesternBlotExperimentDB::getInstance())
    , userOpts(UserOpts::getInstance())
{
}

WBQICaptureThread::~WBQICaptureThread() = default;

// The serial link is fetched on first use and kept; run() needs it for the lamp controller and for
// CabinetLights.
ASyncSerialPortThread* WBQICaptureThread::link()
{
    if (!serialPort)
        serialPort = ASyncSerialPortThread::getInstance();
    return serialPort;
}

// Without a CabinetLights, as outside run(), both light calls report success and do nothing.
bool WBQICaptureThread::lightOn()
{
    return !lights || lights->lightOn();
}

bool WBQICaptureThread::lightOff()
{
    return !lights || lights->lightOff();
}

// Every reported camera error also puts the light out, so no error path leaves the lamp burning.
void WBQICaptureThread::reportError(const char* text)
{
    wbqi::logError("相机错误代码：", text);
    emit sig_CamErrorOccur();
    lightOff();
}

// Only the options of the chosen branch are loaded. An explicit list needs just its text;
// otherwise count, first and delta with their units, and the accumulate switch.
void WBQICaptureThread::buildExpTimeList()
{
    wbplan::ExpListInput in;
    userOpts->loadUserOptsByName(UserOpts::OPT_MultiCapExpTimesChanged);
    in.listChanged = userOpts->multiCapExpTimesChanged();
    if (in.listChanged) {
        userOpts->loadUserOptsByName(UserOpts::OPT_MultiCapExpTimes);
        in.explicitList = userOpts->multiCapExpTimes();
    } else {
        userOpts->loadUserOptsByName(UserOpts::OPT_MultiCapCount);
        userOpts->loadUserOptsByName(UserOpts::OPT_IntegralAccumulate);
        userOpts->loadMultiCapOpts();
        in.count = userOpts->multiCapCount();
        in.first = userOpts->multiCapFirstTime();
        in.firstUnit = int(userOpts->multiCapFirstTimeUnit());
        in.delta = userOpts->multiCapDeltaTime();
        in.deltaUnit = int(userOpts->multiCapDeltaTimeUnit());
        in.integralAccumulate = userOpts->integralAccumulate();
    }
    m_expTimeList = wbplan::buildExpTimeList(in);
    qDebug() << "expTimeList:" << QVector<int>(m_expTimeList.begin(), m_expTimeList.end());
}

void WBQICaptureThread::run()
{
    // An injected lightCtrl takes precedence; otherwise the thread makes its own and keeps it
    // until the end of run().
    if (!lightCtrl && !ownLightCtrl)
        ownLightCtrl = std::make_unique<LightCtrl>(link(), nullptr);
    lights = std::make_unique<acq::CabinetLights>(
        lightCtrl ? lightCtrl : ownLightCtrl.get(), link(), false, [this](bool on) { emit lightStatusChange(on); },
        [this](const QByteArray& frame, bool answered) { emit lampFrameHeard(frame, answered); });
    // A record set before start() is used as it is; otherwise it is looked up by the camera's
    // experiment name.
    if (!record)
        record.reset(experimentDB->selectExperimentByName(kx->expName));
    // Without a row there is nothing to record into, so the lamp wrapper and the own controller
    // are dropped and no frame is taken.
    if (!record) {
        qWarning() << "capture refused: no experiment record named" << kx->expName;
        lights.reset();
        ownLightCtrl.reset();
        return;
    }
    m_imageSavePath = record->imageSavePath;

    // The handle, region, speed and gain are copied from the camera context once, so every frame
    // of this run uses the same values.
    KestrixCameraContext* ctx = kx->context();
    m_hcam = ctx->hcam;
    m_region = ctx->region;
    m_speedIndex = ctx->spdTabIndex;
    m_gainIndex = int16_t(ctx->gainIndex.load());
    m_waitError = false;
    m_cameraSilent = false;
    // The merge takes the first and the last frame this run added.
    const int firstIndex = kx->frameCount();

    wbplan::PlanInput plan;
    plan.single = kx->singleCaptureVisible;
    int completed = 0;
    bool stopped = false;
    bool failed = false;
    int frames = 0;
    // The end-of-frame callback and the gain must both be set before any frame; if either fails,
    // the run ends with nothing taken.
    if (kx_cam_register_callback_ex3(m_hcam, KX_EVENT_EOF, kestrixSequenceFrameReady, ctx) != KX_SUCCESS) {
        reportError("kx_cam_register_callback_ex3() error.");
        failed = true;
    } else if (kx_set_param(m_hcam, PARAM_GAIN_INDEX, &m_gainIndex) != KX_SUCCESS) {
        reportError("kx_set_param(PARAM_GAIN_INDEX) error.");
        failed = true;
    } else {
        userOpts->loadUserOptsByName(UserOpts::OPT_MarkerCapture);
        plan.markerCapture = userOpts->markerCapture();
        plan.previewExposure = double(ctx->exposureTime.load());
        if (plan.single) {
            userOpts->loadUserOptsByName(UserOpts::OPT_SingleCapExpTime);
            singleExposure = double(userOpts->singleCapExpTime());
            plan.singleExposure = singleExposure;
        } else {
            userOpts->loadUserOptsByName(UserOpts::OPT_MultiCapCount);
            plan.multiCapCount = userOpts->multiCapCount();
            buildExpTimeList();
            plan.expTimeList = m_expTimeList;
        }
        // A multiple capture on no exposures takes nothing, not even its marker frame.
        const bool noPlan = !plan.single && m_expTimeList.empty();
        if (noPlan) {
            qWarning() << "capture refused: no exposure list the camera takes";
            failed = true;
        }
        bool bounded = false;
        frames = noPlan ? 0 : wbplan::framesToAcquire(plan, &bounded);
        if (bounded)
            qWarning() << "frame plan bounded by its exposure list:" << frames << "frames," << m_expTimeList.size()
                       << "exposures for" << plan.multiCapCount;
        qDebug() << "采集帧数：" << frames;
        userOpts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
        const int bk = int(userOpts->sampleImageBkColor());

        // A capture abort seen between frames stops the run before the next light switch.
        for (int i = 0; i < frames; ++i) {
            if (ctx->captureAbort) {
                stopped = true;
                break;
            }
            const FrameResult result = captureFrame(i, plan, bk);
            if (result == FrameResult::Stored || result == FrameResult::StoredLast)
                ++completed;
            if (result == FrameResult::Aborted)
                stopped = true;
            if (result == FrameResult::Failed || result == FrameResult::StoredLast)
                failed = true;
            // Only Stored goes on to the next frame. StoredLast counts as taken but ends the run
            // as failed, and Aborted and Failed end it too.
            if (result != FrameResult::Stored)
                break;
        }
        bool cameraStopped = false;
        // The camera is stopped once after the loop, whatever the result. Wait errors and silence
        // recorded by captureFrame are reported only here.
        if (!wbqi::stopAcquisition(m_hcam, &cameraStopped))
            reportError("kx_exp_abort() error.");
        if (m_waitError)
            reportError("waitForEofEvent errorOccured.");
        // A frame that never came: the camera stopped answering, which it may do no longer. The
        // light goes out as on an error.
        if (m_cameraSilent) {
            emit kx->frameNotHandedOver();
            lightOff();
        }
    }

    // Example: an abort before any frame is saved leaves stopped true with completed 0, so the row
    // is deleted and the light is put out.
    if ((stopped || failed) && completed == 0) {
        // Nothing of this experiment reached the disk: no row is left behind.
        experimentDB->deleteExperimentByUuid(record->uuid);
        if (stopped)
            lightOff();
    }
    // A single marker frame leaves the light on, and nothing else may leave the lamp burning,
    // whatever way the run ends.
    if (lights->isOn())
        lightOff();

    // The merge needs a single capture with a sample exposure, a marker frame, and at least two
    // frames added by this run: the marker at firstIndex and the sample last.
    if (plan.single && singleExposure != 0 && !plan.markerCapture && kx->frameCount() - firstIndex > 1)
        mergeImages(firstIndex);

    // The record and the lamp wrappers are dropped at the end of each run, so a later start builds
    // them again.
    record.reset();
    lights.reset();
    ownLightCtrl.reset();
}

WBQICaptureThread::FrameResult WBQICaptureThread::captureFrame(int i, const wbplan::PlanInput& plan, int bk)
{
    qDebug() << "开始采集图像：" << wbqi::now();
    // isSampleFrame is set from the plan before the light is switched or the camera is touched.
    const wbplan::FramePlan p = wbplan::planFrame(plan, i);
    isSampleFrame = p.sample;
    // A frame is taken only under the light it is recorded as: the marker lit, the sample dark.
    const bool asPlanned = p.light == wbplan::Light::On ? lightOn() : p.light == wbplan::Light::Off ? lightOff() : true;
    if (!asPlanned) {
        qWarning() << "capture ends: the cabinet did not answer the light command of frame" << i;
        return FrameResult::Failed;
    }
    double exposure = p.exposure;

    // Exposures above 30000 ms use the next speed index. With index 2, a 45000 ms frame reads out
    // at 3 and a 20000 ms frame at 2.
    const int16_t speed = int16_t(m_speedIndex + (exposure > kSlowReadoutAboveMs ? 1 : 0));
    if (kx_set_param(m_hcam, PARAM_SPDTAB_INDEX, &speed) != KX_SUCCESS) {
        reportError("kx_set_param(PARAM_SPDTAB_INDEX) error.");
        return FrameResult::Failed;
    }
    qDebug() << "当前采集时间：" << exposure;
    // The camera takes whole milliseconds; the record keeps the exposure as planned.
    const uint32_t cameraExposure = uint32_t(std::lround(std::clamp(exposure, 0.0, double(UINT32_MAX))));
    uint32_t frameBytes = 0;
    // This sets up one frame over m_region in timed mode; the camera returns the byte size the
    // buffer below must have.
    if (kx_exp_setup_seq(m_hcam, 1, 1, &m_region, KX_EXP_MODE_TIMED_OUT, cameraExposure, &frameBytes) != KX_SUCCESS) {
        reportError("kx_exp_setup_seq() error.");
        return FrameResult::Failed;
    }
    kx->frameSize = int(frameBytes);
    // The buffer belongs to this call, and the camera writes into it until the sequence is
    // finished.
    KestrixBuffer buffer(frameBytes);
    if (!buffer) {
        reportError("unable to allocate buffer for camera.");
        return FrameResult::Failed;
    }
    KestrixCameraContext* ctx = kx->context();
    // A wake left by an earlier run is no frame of this one; an abort flag set meanwhile still is.
    ctx->sequence.clear();
    if (kx_exp_start_seq(m_hcam, buffer.data()) != KX_SUCCESS) {
        reportError("kx_exp_start_seq() error.");
        return FrameResult::Failed;
    }

    // A positive frameTimeoutMs replaces the wait derived from the exposure and the pacing scale.
    const int timeoutMs = frameTimeoutMs > 0 ? frameTimeoutMs : wbplan::frameWaitMs(exposure, pacing::scale());
    void* frame = nullptr;
    const KestrixFrameSet::WaitResult got =
        wbqi::waitForEofEvent(ctx->sequence, ctx->captureAbort, timeoutMs, m_hcam, kWaitTexts, &frame);
    if (got != KestrixFrameSet::Frame) {
        // The camera may still write into the buffer until it is stopped; then the buffer goes.
        bool stopped = false;
        wbqi::stopAcquisition(m_hcam, &stopped);
        if (!stopped)
            buffer.abandon();
        if (got == KestrixFrameSet::Aborted)
            return FrameResult::Aborted;
        (got == KestrixFrameSet::TimedOut ? m_cameraSilent : m_waitError) = true;
        return FrameResult::Failed;
    }

    StoreOptions store;
    store.accumulate = !plan.single && userOpts->integralAccumulate();
    // The first sample starts the sum; each later one takes in the frame before it.
    store.blend = store.accumulate && i >= (plan.markerCapture ? 1 : 2);
    store.backgroundColor = bk;
    bool written = false;
    const QString path = storeFrame(frame, m_region, p, store, &exposure, &written);
    bool finished = true;
    // The sequence is finished after the frame is stored. If that fails, the frame still counts,
    // but the result becomes StoredLast.
    if (kx_exp_finish_seq(m_hcam, buffer.data(), 0) != KX_SUCCESS) {
        reportError("kx_exp_finish_seq() error.");
        finished = false;
    }
    if (path.isEmpty() || !written) {
        qWarning() << "capture ends: a picture could not be written" << path;
        emit sig_SaveFailed(path);
        return FrameResult::Failed;
    }

    // The exposure is rounded to three decimals for the report and the row, so 1234.56789 becomes
    // 1234.568.
    exposure = std::round(exposure * 1000.0) / 1000.0;
    // The part of the binning text after its last '*' gives the factor, so "4*4" gives 4.
    const int bin = record->binning.mid(record->binning.lastIndexOf(QLatin1Char('*')) + 1).toInt();
    emit singleImageCaped(path, bin, exposure, m_gainIndex);
    qDebug() << "结束采集图像：" << wbqi::now();
    // Each frame appends its exposure, gain and file name, each followed by a comma, to the row
    // before the row is written back.
    record->exposureTime += QString::number(exposure, 'g', 6) + QLatin1Char(',');
    record->gain += QString::number(m_gainIndex) + QLatin1Char(',');
    record->imageNames += path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char(',');
    experimentDB->updateExperimentParams(record.get());
    // Only now the image folder's copy: a kill while it is written leaves a recorded picture.
    kx->copyHeld(m_heldCopies);
    return finished ? FrameResult::Stored : FrameResult::StoredLast;
}

QString WBQICaptureThread::storeFrame(const void* buffer, const rgn_type& region, const wbplan::FramePlan& p,
                                      const StoreOptions& options, double* exposure, bool* written)
{
    const int bk = options.backgroundColor;
    *written = false;
    KestrixFrame frame = KestrixFrame::fromBuffer(buffer, region);
    // An empty frame returns an empty path with written false, which captureFrame treats as a save
    // failure.
    if (frame.empty())
        return QString();
    // Only sample frames are inverted on a white background; the marker is stored as taken.
    if (p.sample && bk == UserOpts::White)
        kx->invertImage(frame);
    if (options.blend) {
        // The frame before it already holds the sum of all earlier samples.
        KestrixFrame previous = kx->frameAt(kx->frameCount() - 1);
        userOpts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
        if (!kestrix::accumulate(frame.view(), previous.view(), int(userOpts->sampleImageBkColor())))
            qWarning() << "accumulation skipped: no earlier frame of this size";
    }
    if (options.accumulate)
        *exposure += p.accumulated;
    // The list and the capture view share the one stored frame.
    auto shown = std::make_shared<const KestrixFrame>(std::move(frame));
    // The frame is listed before it is saved, so its index can be removed or given its file name
    // according to the outcome below.
    const int index = kx->appendFrame(shown);
    kx->setCaptureFrame(shown);
    const QString path = kx->processAndSaveImage(*shown, !p.savedAsMarker,
                                                 p.savedAsMarker ? KestrixCtrl::KindMarker : KestrixCtrl::KindSignal,
                                                 written, &m_heldCopies);
    // The list holds only frames whose pictures are on disk.
    if (!*written)
        kx->removeFrame(index);
    else
        kx->setFrameFileName(index, path.section(QLatin1Char('/'), -1));
    return path;
}

void WBQICaptureThread::mergeImages(int firstIndex)
{
    qDebug() << "开始合成图像:" << wbqi::now();
    // The marker is the first frame of this run and the sample is the newest one; the sample's
    // levels are stretched before the multiply.
    KestrixFrame marker = kx->frameAt(firstIndex);
    KestrixFrame sample = kx->frameAt(kx->frameCount() - 1);
    // The full 16-bit range serves as the starting values of the levels.
    int low = 0;
    int high = 65535;
    kx->lastLevels(&low, &high);
    kx->stretchLevels(sample, low, high);
    // If the multiply fails, nothing is listed, saved or reported.
    if (!kx->multiplyImage(marker, sample))
        return;
    const int index = kx->appendFrame(marker);
    bool written = false;
    const QString path = kx->processAndSaveImage(marker, false, KestrixCtrl::KindMerge, &written);
    if (!written) {
        kx->removeFrame(index);
        // A save error of the merge: the camera is sound and stays open.
        qWarning() << "merge not kept: its picture could not be written" << path;
        emit sig_SaveFailed(path);
        return;
    }
    kx->setFrameFileName(index, path.section(QLatin1Char('/'), -1));
    qDebug() << "结束合成图像:" << wbqi::now();
    // The -1 values mark a merged picture, which has no binning, exposure or gain of its own.
    emit singleImageCaped(path, -1, -1.0, -1);
}
