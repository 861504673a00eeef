/*
 * Drives one Western-blot capture on the camera controller. run loads the region and settings,
 * finds the experiment row, plans the frames and takes them one by one through captureFrame;
 * finish then handles the colour marker, the lamp and the merge. Each frame sets its light and
 * exposure and runs the camera once. It then goes through processFrame for correction, the frame
 * list, the over-exposure mask and the saved pictures. Only after that are its entries appended to
 * the record's comma lists and written to the database. record, lights and ownLightCtrl belong to
 * one run and are released in finish; frameStore is the camera's shared list, and its captureIndex
 * marks the frame in progress.
 */
#include "wbtscapturethread.h"

#include "asyncserialportthread.h"
#include "cabinetlights.h"
#include "pacing.h"
#include "cameraregion.h"
#include "camerarun.h"
#include "h695icecamctrl.h"
#include "lightctrl.h"
#include "useropts.h"
#include "westernblotexperimentdb.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

WBTSCaptureThread::WBTSCaptureThread(QObject* parent)
    : QThread(parent)
    , camCtrl(H695ICECamCtrl::getInstance())
    , frameStore(&camCtrl->frameStore())
    , experimentDB(WesternBlotExperimentDB::getInstance())
    , userOpts(UserOpts::getInstance())
{
}

WBTSCaptureThread::~WBTSCaptureThread()
{
    // Covers a record still held when finish did not run.
    delete record;
}

ASyncSerialPortThread* WBTSCaptureThread::link()
{
    // The program's link is used unless a port was set before start; the choice then sticks.
    if (!serialPort)
        serialPort = ASyncSerialPortThread::getInstance();
    return serialPort;
}

void WBTSCaptureThread::cameraError()
{
    emit sig_CamErrorOccur();
}

void WBTSCaptureThread::loadWbRoi()
{
    const acq::Region r = acq::loadRegion(userOpts, acq::RegionSet::WesternBlot);
    wbX = r.x;
    wbY = r.y;
    wbW = r.width;
    wbH = r.height;
}

bool WBTSCaptureThread::lightOn()
{
    // Without a lights object, before run builds it or after finish releases it, both commands
    // report success.
    return !lights || lights->lightOn();
}

bool WBTSCaptureThread::lightOff()
{
    return !lights || lights->lightOff();
}

void WBTSCaptureThread::buildExpTimeList()
{
    wbplan::ExpListInput in;
    userOpts->loadUserOptsByName(UserOpts::OPT_MultiCapExpTimesChanged);
    in.listChanged = userOpts->multiCapExpTimesChanged();
    if (in.listChanged) {
        userOpts->loadUserOptsByName(UserOpts::OPT_MultiCapExpTimes);
        in.explicitList = userOpts->multiCapExpTimes();
    } else {
        userOpts->loadUserOptsByName(UserOpts::OPT_IntegralAccumulate);
        userOpts->loadMultiCapOpts();
        in.count = userOpts->multiCapCount();
        qDebug() << "multiCapCount: " << in.count;
        in.first = userOpts->multiCapFirstTime();
        in.firstUnit = int(userOpts->multiCapFirstTimeUnit());
        in.delta = userOpts->multiCapDeltaTime();
        in.deltaUnit = int(userOpts->multiCapDeltaTimeUnit());
        in.integralAccumulate = userOpts->integralAccumulate();
    }
    expTimeList = wbplan::buildExpTimeList(in);
    qDebug() << "expTimeList:" << QVector<int>(expTimeList.begin(), expTimeList.end());
}

int WBTSCaptureThread::gainEntry(bool sample) const
{
    // Sample frames record the fixed gain captureFrame sets for them (3 or 60). Other frames
    // record the camera's gain, plus one on FL9BW.
    if (isFL9BW)
        return sample ? 3 : camCtrl->gain + 1;
    return sample ? 60 : camCtrl->gain.load();
}

void WBTSCaptureThread::reportUnsaved(const QString& path)
{
    qWarning() << "capture ends: a picture could not be written" << path;
    emit sig_SaveFailed(path);
}

void WBTSCaptureThread::run()
{
    // Whatever way run() is left: captureEnded set, semCap emptied.
    acq::CaptureEnding ending(captureEnded, camCtrl->semCap);
    loadWbRoi();
    // A LightCtrl of its own is made only when none was given; finish resets it, so each run makes
    // a new one.
    if (!lightCtrl && !ownLightCtrl)
        ownLightCtrl = std::make_unique<LightCtrl>(link(), nullptr);
    lights = std::make_unique<acq::CabinetLights>(
        lightCtrl ? lightCtrl : ownLightCtrl.get(), link(), isMini, [this](bool on) { emit lightStatusChange(on); },
        [this](const QByteArray& frame, bool answered) { emit lampFrameHeard(frame, answered); });

    // A record set before start is kept; otherwise the camera's current experiment name selects
    // it.
    if (!record)
        record = experimentDB->selectExperimentByName(camCtrl->expName());
    if (!record) {
        qWarning() << "capture refused: no experiment record named" << camCtrl->expName();
        // On a refused run the lamp objects are dropped here because finish never runs; the
        // CaptureEnding guard still marks the end.
        lights.reset();
        ownLightCtrl.reset();
        return;
    }
    m_imageSavePath = record->imageSavePath;

    const int index = camCtrl->binningIndex;
    // FL9BW takes the index as a binning; the other model gets black level 0 and a resolution from
    // the same index.
    if (isFL9BW) {
        camCtrl->setBinning(index);
    } else {
        camCtrl->setBlackLevel(0);
        camCtrl->setResolution(index);
    }
    camCtrl->setGain(double(camCtrl->gain.load()));
    // The region is derived from the saved Western-blot region, the model, the cabinet size and
    // the binning index.
    camCtrl->setROI(acq::roiOf(acq::cameraRegion(isFL9BW, isMini, index, {wbX, wbY, wbW, wbH})));

    wbplan::PlanInput plan;
    userOpts->loadUserOptsByName(UserOpts::OPT_MarkerCapture);
    plan.markerCapture = userOpts->markerCapture();
    plan.single = camCtrl->singleCaptureVisible;
    plan.previewExposure = camCtrl->exposureTime;
    if (plan.single) {
        userOpts->loadUserOptsByName(UserOpts::OPT_SingleCapExpTime);
        singleExposure = double(userOpts->singleCapExpTime());
        plan.singleExposure = singleExposure;
        qDebug() << "获取capExpTime: " << singleExposure;
    } else {
        userOpts->loadUserOptsByName(UserOpts::OPT_MultiCapCount);
        plan.multiCapCount = userOpts->multiCapCount();
        qDebug() << "multi framesToAcquire: " << plan.multiCapCount;
        buildExpTimeList();
        plan.expTimeList = expTimeList;
    }
    // A multiple capture on no exposures takes nothing, not even its marker frame.
    const bool noPlan = !plan.single && expTimeList.empty();
    if (noPlan)
        qWarning() << "capture refused: no exposure list the camera takes";
    bool bounded = false;
    const int frames = noPlan ? 0 : wbplan::framesToAcquire(plan, &bounded);
    if (bounded)
        qWarning() << "frame plan bounded by its exposure list:" << frames << "frames," << expTimeList.size()
                   << "exposures for" << plan.multiCapCount;
    qDebug() << "采集帧数：" << frames;

    userOpts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
    const int bk = int(userOpts->sampleImageBkColor());
    frame = acq::freshFrameRecord();

    int completed = 0;
    // A stopped run with no completed frame reaches finish's branch that deletes the row. That
    // covers a refused plan and a zero-frame plan that was already aborted.
    bool stopped = noPlan || (frames < 1 && camCtrl->isAbort);
    for (int i = 0; i < frames && !stopped; ++i) {
        frameStore->captureIndex = i;
        // Any result other than Stored ends the loop; only Stored counts as completed.
        if (captureFrame(i, plan, bk) == FrameResult::Stored)
            ++completed;
        else
            stopped = true;
    }
    finish(stopped, completed, plan, bk);
    // -1 means no frame is in progress.
    frameStore->captureIndex = -1;
}

WBTSCaptureThread::FrameResult WBTSCaptureThread::captureFrame(int i, const wbplan::PlanInput& plan, int bk)
{
    qDebug() << "开始采集图像：" << now();
    const wbplan::FramePlan p = wbplan::planFrame(plan, i);
    isSampleFrame = p.sample;
    // A frame is taken only under the light it is recorded as: the marker lit, the sample dark.
    const bool asPlanned = p.light == wbplan::Light::On ? lightOn() : p.light == wbplan::Light::Off ? lightOff() : true;
    if (!asPlanned) {
        qWarning() << "capture ends: the cabinet did not answer the light command of frame" << i;
        return FrameResult::Failed;
    }
    double exposure = p.exposure;
    qDebug() << "当前采集时间：" << exposure;
    // A frame taken on the exposure the camera kept would be recorded as one it was not.
    if (!camCtrl->setExposureTime(exposure)) {
        qWarning() << "capture ends: the camera refused the exposure of frame" << i << exposure;
        return FrameResult::Failed;
    }

    // Stopped on every way out of this frame.
    acq::CameraRun run(camCtrl, &frame);
    if (!run.start(captureMutex, true)) {
        cameraError();
        return FrameResult::Failed;
    }
    // The sample gain is applied after the run starts, with the same value gainEntry writes to the
    // row.
    if (isSampleFrame) {
        camCtrl->setGain(0);
        camCtrl->setGain(isFL9BW ? 3 : 60);
    }
    if (camCtrl->isAbort) {
        qDebug() << "Abort before m_WaitForFrame";
        run.stopLogged();
        return FrameResult::Aborted;
    }
    qDebug() << "m_StartWaitFrame success";
    // The wait allows the frame's exposure scaled by pacing's factor; camera errors during it go
    // through cameraError.
    switch (run.waitForFrame("采集线程abort。", [this] { cameraError(); },
                             wbplan::frameWaitMs(exposure, pacing::scale()))) {
    case acq::CameraRun::Wait::Aborted:
        return FrameResult::Aborted;
    case acq::CameraRun::Wait::Failed:
    case acq::CameraRun::Wait::Silent:
        // Whatever the record holds now is no frame of this exposure: it is never stored.
        return camCtrl->isAbort ? FrameResult::Aborted : FrameResult::Failed;
    case acq::CameraRun::Wait::Frame:
        break;
    }
    // An abort that arrives together with the frame still discards it.
    if (camCtrl->isAbort)
        return FrameResult::Aborted;

    const bool accumulate = !plan.single && userOpts->integralAccumulate();
    bool written = false;
    const QString path = processFrame(&frame, p, i, accumulate, bk, &written);
    // An empty path means nothing was stored and no save failure is reported. A path with written
    // false is reported as unsaved, and both end the capture.
    if (path.isEmpty())
        return FrameResult::Failed;
    if (!written) {
        reportUnsaved(path);
        return FrameResult::Failed;
    }
    if (accumulate)
        exposure = p.accumulated + exposure;

    qDebug() << "停止等待帧。";
    run.stop();

    // Rounded to thousandths and printed to six significant digits: 1234.56789 becomes 1234.568,
    // shown as 1234.57.
    exposure = std::round(exposure * 1000.0) / 1000.0;
    const QString exposureEntry = QString::number(exposure, 'g', 6);
    record->exposureTime += exposureEntry + QLatin1Char(',');
    const int gain = gainEntry(isSampleFrame);
    record->gain += QString::number(gain) + QLatin1Char(',');
    // The number after the last '*' in the binning text, so "2*2" gives 2. Without a '*',
    // lastIndexOf returns -1 and the whole text is read.
    const int bin = record->binning.mid(record->binning.lastIndexOf(QLatin1Char('*')) + 1).toInt();
    emit singleImageCaped(path, bin, exposure, gain);

    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // An _OE name first adds an entry under the name without _OE, with the same gain and exposure
    // again, so the three lists stay parallel.
    if (name.contains(QLatin1String("_OE"))) {
        record->imageNames += QString(name).remove(QLatin1String("_OE")) + QLatin1Char(',');
        record->gain += QString::number(gain) + QLatin1Char(',');
        record->exposureTime += exposureEntry + QLatin1Char(',');
    }
    record->imageNames += name + QLatin1Char(',');
    experimentDB->updateExperimentParams(record);
    // Only now the image folder's copy: a kill while it is written leaves a recorded picture.
    copyHeldPictures();
    qDebug() << "停止采集图像：" << now();
    return FrameResult::Stored;
}

void WBTSCaptureThread::copyHeldPictures()
{
    camCtrl->copyHeld(m_heldCopies);
}

QString WBTSCaptureThread::processFrame(TUCAM_FRAME* camera, const wbplan::FramePlan& p, int i, bool accumulate,
                                        int bk, bool* written)
{
    // Set false first, so every early return reports nothing on disk.
    if (written)
        *written = false;
    // Markers get gamma only when strengthened. Samples get the scalar subtraction (except on
    // FL9BW) and, on a white background, inversion, all before they are stored.
    if (!p.sample) {
        if (userOpts->strengthMarker())
            H695ICECamCtrl::applyGamma(camera);
    } else {
        if (!isFL9BW)
            H695ICECamCtrl::subtractScalar(camera, acq::binningFactor(false, camCtrl->binningIndex));
        if (bk == UserOpts::White)
            H695ICECamCtrl::invertImage(camera);
    }

    std::shared_ptr<TsFrame> stored = frameStore->storedFrameOf(camera);
    // No stored copy: the frame ends with an empty path and nothing to report.
    if (!stored)
        return QString();
    // Summed before it is stored: a frame in the list is never written again.
    if (accumulate)
        addOverExposureInfo(i, *stored);
    // Appended and shown before the save, then removed again below if the save fails.
    const int index = frameStore->appendFrame(stored);
    frameStore->setCaptureFrame(stored);

    OverExposureMask mask;
    // With marking off, mask stays empty and no mark is appended after the save. A background that
    // is neither white nor black gets an all-zero mask.
    if (userOpts->isExposure()) {
        const FrameView view = stored->view();
        const size_t n = view.count();
        std::shared_ptr<std::vector<uint8_t>> marks = frameStore->maskBuffer(n);
        uint8_t* m = marks->data();
        const uint16_t* px = view.pixels;
        // Stored inverted on a white background: the saturated pixels are the darkest ones.
        if (bk == UserOpts::White) {
            for (size_t k = 0; k < n; ++k)
                m[k] = px[k] <= 534;
        } else if (bk == UserOpts::Black) {
            for (size_t k = 0; k < n; ++k)
                m[k] = px[k] > 65000;
        } else {
            std::fill(m, m + n, uint8_t(0));
        }
        // The saver reads the latest mask; the views keep one per frame. Both share the buffer.
        mask = std::move(marks);
        frameStore->setOverExposureSum(mask);
        qDebug() << "采集时添加过曝信息：" << frameStore->overExposureMarkCount();
    }

    const bool asMarker = p.savedAsMarker;
    bool saved = false;
    // Markers are saved strengthened only when that option is on; other frames always pass true.
    // The third argument is 0 for a marker and 1 otherwise.
    const QString path =
        camCtrl->saveWBImages(stored->record(), asMarker ? userOpts->strengthMarker() : true, asMarker ? 0 : 1, &saved,
                              &m_heldCopies);
    if (!saved) {
        // The list holds only frames whose pictures are on disk.
        frameStore->removeFrame(index);
        return path;
    }
    // The list keeps only the file name, the text after the last '/'.
    frameStore->setFrameFileName(index, path.section(QLatin1Char('/'), -1));
    if (mask)
        frameStore->appendOverExposureMark(mask);
    if (written)
        *written = true;
    return path;
}

void WBTSCaptureThread::finish(bool stopped, int completed, const wbplan::PlanInput& plan, int bk)
{
    // stopped covers a failed or aborted frame; isAbort also catches an abort after the last
    // frame.
    const bool skipExtras = stopped || camCtrl->isAbort;
    // A run that stored nothing deletes its row, so no empty experiment stays listed.
    if (stopped && completed == 0) {
        experimentDB->deleteExperimentByUuid(record->uuid);
        lightOff();
    } else if (plan.single && singleExposure == 0) {
        lightOff();
    }

    bool colorOk = false;
    if (!skipExtras && userOpts->colorMarker()) {
        // Mini cabinets take the colour marker without the lamp call and restore the exposure
        // threshold afterwards; the others use the lamp version.
        if (isMini) {
            colorOk = captureColorMarker();
            camCtrl->setExposureThreshold(userOpts->averageGrayThd());
        } else {
            colorOk = captureColorMarkerWithLight();
        }
        if (colorOk)
            saveColorMarker();
    }
    // Nothing leaves the lamp burning, whatever way the run ends.
    if (lights->isOn())
        lightOff();
    // Restores the camera's own gain after sample frames set theirs.
    camCtrl->setGain(double(camCtrl->gain.load()));

    // A merge needs a single capture with a nonzero exposure, no marker-only capture, and more
    // than one stored frame.
    if (!skipExtras && !camCtrl->isAbort && plan.single && singleExposure != 0 && !plan.markerCapture
        && frameStore->frameCount() > 1) {
        // A colour marker that is not complete leaves the plain merge.
        if (!(userOpts->colorMarker() && colorOk))
            colorPlanes[0].release();
        mergeImages(bk);
    }

    // The record and the colour frame records are freed and the lamp objects released, so the next
    // run starts afresh.
    delete record;
    record = nullptr;
    for (auto& r : colorFrameRecords)
        r.reset();
    lights.reset();
    ownLightCtrl.reset();
}

void WBTSCaptureThread::saveColorMarker()
{
    bool written = false;
    const QString path = camCtrl->saveImages(colorPlanes[0], 3, &written);
    qDebug() << "colorMarker: " << path;
    if (!written) {
        reportUnsaved(path);
        return;
    }
    // -1 fields: no binning, exposure or gain is reported for a colour marker.
    emit colorMarkerCaped(path, -1, -1.0, -1);
}

void WBTSCaptureThread::mergeImages(int bk)
{
    qDebug() << "开始合成图像:" << now();
    const std::vector<TsFramePtr> frames = frameStore->frames();
    if (frames.empty())
        return;
    // The front frame is taken as the marker and the back frame as the sample.
    const std::shared_ptr<TsFrame> m = frameStore->storedFrameOf(frames.front()->record());
    const std::shared_ptr<TsFrame> s = frameStore->storedFrameOf(frames.back()->record());
    if (!m || !s)
        return;
    // A missing histogram falls back to the full 0..65535 range.
    const std::shared_ptr<const HistogramInfo> first = frameStore->histogramAt(0);
    const std::shared_ptr<const HistogramInfo> last = frameStore->histogramAt(frameStore->histogramCount() - 1);
    if (userOpts->isAutoStretch()) {
        // The marker's range is its saved picture's only when it was strengthened; otherwise the
        // range is the one "Auto" shows, and the merge takes the marker as saved.
        if (userOpts->strengthMarker())
            H695ICECamCtrl::stretchLevels(m->record(), first ? first->low : 0, first ? first->high : 65535);
        H695ICECamCtrl::stretchLevels(s->record(), last ? last->low : 0, last ? last->high : 65535);
        camCtrl->sharpen16U(s->record(), bk != UserOpts::White);
    }
    cv::Mat colourMerge;
    // A colour merge happens only when a colour plane survived finish and the conversion succeeds.
    // Otherwise the marker is multiplied by the sample and appended as a new frame.
    const bool coloured = !colorPlanes[0].empty() && camCtrl->toColorImage(s->record(), colorPlanes[0], colourMerge);
    int index = -1;
    if (!coloured) {
        camCtrl->multiplyImage(m->record(), s->record());
        index = frameStore->appendFrame(m);
    }
    OverExposureMask repeated;
    // The last mask is repeated for the merge only when more pixels than the camera's threshold
    // were marked.
    if (userOpts->isExposure() && frameStore->overExposureMarkCount() > 0) {
        const OverExposureMask lastMark = frameStore->overExposureMarkAt(frameStore->overExposureMarkCount() - 1);
        const long marked = long(std::count(lastMark->begin(), lastMark->end(), uint8_t(1)));
        if (marked > camCtrl->overExposureThreshold)
            repeated = lastMark;
    }
    bool written = false;
    if (coloured) {
        const QString path = camCtrl->saveImages(colourMerge, 2, &written);
        if (!written)
            reportUnsaved(path);
        else
            emit colorMarkerCaped(path, -1, -1.0, -1);
    } else {
        const QString path = camCtrl->saveWBImages(m->record(), false, 2, &written);
        if (!written) {
            // A failed save removes the merged frame again, as processFrame does.
            frameStore->removeFrame(index);
            reportUnsaved(path);
        } else {
            frameStore->setFrameFileName(index, path.section(QLatin1Char('/'), -1));
            emit singleImageCaped(path, -1, -1.0, -1);
        }
    }
    // The merge's mask, beside its picture.
    if (written && repeated)
        frameStore->appendOverExposureMark(repeated);
    qDebug() << "结束合成图像:" << now();
}
