// The controller's frame operations: thin calls into the frame library with the controller's
// options, references and lists.

#include "h695icecamctrl.h"

#include "apppaths.h"
#include "flatfieldcheck.h"
#include "focusmeasure.h"
#include "imagefilters.h"
#include "imagesaver.h"
#include "paramimagefile.h"
#include "useropts.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Gathers what each save call needs. The image save path is reloaded from the stored options
// first, so a path changed elsewhere is picked up. The time is taken once per call, so every file
// written from one context carries the same moment. held stays null unless the caller passes a
// list to fill.
SaveContext saveContext(UserOpts* opts, const QString& expName, HeldCopies* held = nullptr)
{
    opts->loadUserOptsByName(UserOpts::OPT_ImageSavePath);
    SaveContext context;
    context.appDir = AppPaths::appDir();
    context.expName = expName;
    context.imageSavePath = opts->imageSavePath();
    context.when = QDateTime::currentDateTime();
    context.held = held;
    return context;
}

} // namespace

TUCAM_FRAME* H695ICECamCtrl::copyFrame(const TUCAM_FRAME* frame)
{
    // A null frame, or a frame with no buffer, yields nullptr, so callers must check the result
    // before using it.
    if (!frame || !frame->pBuffer)
        return nullptr;
    // The header and the image share one buffer. For example, a usHeader of 64 and a uiImgSize of
    // 1000 give 1064 bytes to allocate and copy.
    const size_t bytes = size_t(frame->usHeader) + frame->uiImgSize;
    // Every field of the struct is copied from the source. Only pBuffer is then pointed at a new
    // allocation, which the copy owns and which must be released through freeFrame, since that
    // pairs delete[] for the buffer with delete for the struct.
    auto* copy = new TUCAM_FRAME(*frame);
    copy->pBuffer = new uint8_t[bytes];
    std::memcpy(copy->pBuffer, frame->pBuffer, bytes);
    return copy;
}

void H695ICECamCtrl::freeFrame(TUCAM_FRAME** frame)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!frame || !*frame)
        return;
    // Refuses a null pointer or an already freed frame by returning early. The static mutex is
    // shared by every controller, so two frees of the same pointer-to-pointer run one after the
    // other and the second finds null.
    delete[] (*frame)->pBuffer;
    delete *frame;
    *frame = nullptr;
}

// ---------------------------------------------------------------------------------------------
// References

bool H695ICECamCtrl::copyReference(int type)
{
    // Holding the shared current frame keeps its record alive through both checks and the copy,
    // even if a new live frame arrives meanwhile.
    const TsFramePtr frame = m_frameStore.currentFrame();
    const void* record = frame ? frame->record() : nullptr;
    // A bright reference of a sample (or of an unlit or overexposed plate) would "correct" every
    // later picture into a flat white: the earlier references and their files stay instead.
    if (type % 2 == FlatFieldReferences::Light && record) {
        // Light types share the parity of FlatFieldReferences::Light. The verdict, middle level,
        // unevenness and gain are logged with the reference's file name, so a refusal can be
        // traced.
        const flatfield::Check check = flatfield::checkFlatField(framerecord::view(record));
        if (check.verdict != flatfield::Verdict::Flat) {
            qWarning() << "flat-field reference refused:" << FlatFieldReferences::recordFileName(type)
                       << flatfield::verdictName(check.verdict) << "middle" << check.middle << "unevenness"
                       << check.unevenness << "gain" << check.gain;
            return false;
        }
    }
    // A dark reference that rises little below its light one (taken before the light went out)
    // leaves the pair nothing to correct with.
    if ((type == FlatFieldReferences::Dark || type == FlatFieldReferences::Dark590) && record) {
        // Only Dark and Dark590 go through this brightness check; the other dark types go straight
        // to copyFromCurrent.
        const FrameView dark = framerecord::view(record);
        // A dark type's light partner is the type one below it. The returned copy is owned here
        // and freed on leaving the block. A missing light reference, or one of another size, lets
        // the dark reference through unchecked.
        const std::unique_ptr<ReferenceFrame> light = references.reference(type - 1);
        if (light && light->width() == dark.width && light->height() == dark.height
            && flatfield::middleLevel(light->pixels(), dark.pixels, dark.width, dark.height) < flatfield::kMinMiddle) {
            qWarning() << "flat-field reference refused:" << FlatFieldReferences::recordFileName(type)
                       << "as bright as its light reference";
            return false;
        }
    }
    // With no current frame the record is null, so both checks are skipped and copyFromCurrent
    // alone decides the result.
    return references.copyFromCurrent(type, record);
}

// Each of these wrappers only picks the type, so the refusals in copyReference apply to all of
// them alike.
bool H695ICECamCtrl::getStandardImage() { return copyReference(FlatFieldReferences::Light); }
bool H695ICECamCtrl::getDarkImage() { return copyReference(FlatFieldReferences::Dark); }
bool H695ICECamCtrl::getStandardImageFor535() { return copyReference(FlatFieldReferences::Light535); }
bool H695ICECamCtrl::getDarkImageFor535() { return copyReference(FlatFieldReferences::Dark535); }
bool H695ICECamCtrl::getStandardImageFor605() { return copyReference(FlatFieldReferences::Light605); }
bool H695ICECamCtrl::getDarkImageFor605() { return copyReference(FlatFieldReferences::Dark605); }
bool H695ICECamCtrl::getStandardImageFor715() { return copyReference(FlatFieldReferences::Light715); }
bool H695ICECamCtrl::getDarkImageFor715() { return copyReference(FlatFieldReferences::Dark715); }
bool H695ICECamCtrl::getStandardImageFor590() { return copyReference(FlatFieldReferences::Light590); }
bool H695ICECamCtrl::getDarkImageFor590() { return copyReference(FlatFieldReferences::Dark590); }

bool H695ICECamCtrl::saveCorrectionData(int type) { return references.saveCorrectionData(type); }
bool H695ICECamCtrl::loadCorrectionData(int type) { return references.loadCorrectionData(type); }

bool H695ICECamCtrl::calculateBySizeForColorMarker(const TUCAM_FRAME* frame, int filter, cv::Mat& light, cv::Mat& dark)
{
    // viewOf wraps the camera frame so the reference set can read its pixels.
    return references.calculateBySizeForColorMarker(viewOf(frame), filter, light, dark);
}

bool H695ICECamCtrl::applyFFC(const TUCAM_FRAME* frame) { return references.applyFFC(viewOf(frame)); }
bool H695ICECamCtrl::applyFFCSecond(const TUCAM_FRAME* frame) { return references.applyFFCSecond(viewOf(frame)); }

void H695ICECamCtrl::resetFFC()
{
    references.resetFFC();
}

void H695ICECamCtrl::calculateFFC()
{
    references.calculateFFC();
    // The scale is cached only here, after the calculation. resetFFC leaves ffcScale as it was.
    ffcScale = references.ffcScale();
}

// ---------------------------------------------------------------------------------------------
// Saving

QString H695ICECamCtrl::saveWBImages(const TUCAM_FRAME* frame, bool autoLevel, int kind, bool* written,
                                     HeldCopies* held)
{
    // Only the intelligent-analysis option is reloaded from storage; the other options are read as
    // they are held.
    userOpts->loadUserOptsByName(UserOpts::OPT_IntelligentAnalysis);
    // The mask copy stays alive in this local for the whole call, which keeps the raw pointer
    // handed over in opts.overExposureSum valid during the save.
    const OverExposureMask mask = m_frameStore.overExposureSum();
    WBSaveOptions opts;
    opts.autoLevel = autoLevel;
    opts.kind = kind;
    opts.intelligentAnalysis = int(userOpts->intelligentAnalysis());
    opts.isAutoStretch = userOpts->isAutoStretch();
    opts.isExposure = userOpts->isExposure();
    opts.sampleImageBkColor = int(userOpts->sampleImageBkColor());
    opts.isBeautifyPictures = userOpts->isBeautifyPictures();
    opts.sharpenLevel = userOpts->sharpenLevel();
    opts.histLevelPercent = histLevelPercent;
    opts.binningIndex = binningIndex;
    opts.overExposureSum = mask.get();
    opts.overExposureThreshold = overExposureThreshold;
    const SaveContext context = saveContext(userOpts, expName(), held);
    WBSaveResult result;
    {
        // With try_to_lock, a save that finds the scratch memory in use passes nullptr instead of
        // waiting. The scratch is created lazily on the first save that gets the lock, and the
        // lock is released at the end of the block, before any signal is emitted.
        std::unique_lock<std::mutex> lock(m_saveScratchLock, std::try_to_lock);
        if (lock && !m_saveScratch)
            m_saveScratch = std::make_unique<SaveScratch>();
        result = ::saveWBImages(viewOf(frame), context, opts, lock ? m_saveScratch.get() : nullptr);
    }
    // written mirrors result.ok. A path can come back even when ok is false.
    if (written)
        *written = result.ok;
    if (!result.copyFailed.isEmpty())
        emit imageCopyFailed(result.copyFailed);
    // The detected rectangles are replaced only when the save reports that they changed.
    if (result.rectsChanged)
        setDetectedRects(result.rects);
    // The histogram and rectangles are recorded only for a save that returned a path, matched to
    // the stored frame by its record pointer. Each cv::Rect becomes a QRect, so (10, 20, 30, 40)
    // keeps x 10, y 20, width 30 and height 40.
    if (!result.path.isEmpty()) {
        QList<QRect> rects;
        for (const cv::Rect& r : result.rects)
            rects.append(QRect(r.x, r.y, r.width, r.height));
        m_frameStore.recordSaved(frame, std::move(result.histogram), &rects);
    }
    return result.path;
}

QString H695ICECamCtrl::saveCaptureImage(const TUCAM_FRAME* frame, bool addHistogram, int lightType, bool* written,
                                         HeldCopies* held)
{
    // The region of interest is read at call time, and the save context is built fresh for this
    // one save.
    CaptureSaveResult result = ::saveCaptureImage(viewOf(frame), addHistogram, lightType, roi(),
                                                  saveContext(userOpts, expName(), held), histLevelPercent);
    if (written)
        *written = result.ok;
    if (!result.copyFailed.isEmpty())
        emit imageCopyFailed(result.copyFailed);
    // With no path nothing is recorded and no ROI entry is added.
    if (result.path.isEmpty())
        return result.path;
    // A picture saved as a region is kept, shown, exported and stretched as that region.
    if (result.ok && !result.cut.empty()) {
        // The cut region is wrapped as a new 16-bit frame and swapped in for the saved one. frame
        // then names the replacement's record, so the histogram below lands on it. If the swap
        // fails, the histogram stays keyed to the original record.
        const TsFramePtr region = TsFrame::fromPixels(result.cut.cols, result.cut.rows, result.cut.ptr<uint16_t>());
        if (region && m_frameStore.replaceFrame(frame, region))
            frame = region->record();
    }
    if (result.hasHistogram)
        m_frameStore.recordSaved(frame, std::move(result.histogram));
    // An ROI entry is appended for every save that returned a path, whether or not result.ok is
    // set.
    m_frameStore.appendRoi({result.roiEntry.left, result.roiEntry.top, result.roiEntry.right, result.roiEntry.bottom});
    return result.path;
}

void H695ICECamCtrl::copyHeld(HeldCopies& held)
{
    // The names that failed to copy come back as one string; an empty string means every held copy
    // was written.
    const QString failed = ::copyHeld(held);
    if (!failed.isEmpty())
        emit imageCopyFailed(failed);
}

QString H695ICECamCtrl::saveImages(cv::Mat& image, int kind, bool* written)
{
    bool ok = false;
    QString copyFailed;
    // No held-copies list is passed, so this save context carries a null held.
    const QString path = ::saveImages(image, kind, roi(), saveContext(userOpts, expName()), &ok, &copyFailed);
    if (written)
        *written = ok;
    if (!copyFailed.isEmpty())
        emit imageCopyFailed(copyFailed);
    return path;
}

bool H695ICECamCtrl::writeDataFile(const QString& path, const cv::Mat& image, int stretchLow, int stretchHigh)
{
    // Sharpen level, beautify and auto-stretch are taken from the options as currently held,
    // without reloading them.
    return ::writeDataFile(path, image, userOpts->sharpenLevel(), userOpts->isBeautifyPictures(),
                           userOpts->isAutoStretch(), stretchLow, stretchHigh);
}

cv::Mat H695ICECamCtrl::readParamFile(const QString& path)
{
    // An empty image leaves every detail option untouched.
    ParamImage file = ::readParamFile(path);
    if (file.image.empty())
        return file.image;
    // The detail options are set from the file's own values, so detailSharpen and the detail
    // stretch reproduce the saved picture.
    userOpts->setCurDetailSharpenLevel(file.sharpLevel);
    userOpts->setIsDetailSharpend(file.sharpen);
    userOpts->setCurDetailMinInten(file.stretchLow);
    userOpts->setCurDetailMaxInten(file.stretchHigh);
    userOpts->setIsDetailStretch(file.stretch);
    return file.image;
}

// ---------------------------------------------------------------------------------------------
// Histogram and levels

void H695ICECamCtrl::computeLogHistogram(const TUCAM_FRAME* frame, HistogramInfo& info) { ::computeLogHistogram(viewOf(frame), info); }
// Both display-level variants use the controller's histLevelPercent.
void H695ICECamCtrl::computeDisplayLevels(const TUCAM_FRAME* frame, HistogramInfo& info) { ::computeDisplayLevels(viewOf(frame), histLevelPercent, info); }
void H695ICECamCtrl::computeDisplayLevelsPlain(const TUCAM_FRAME* frame, HistogramInfo& info) { ::computeDisplayLevelsPlain(viewOf(frame), histLevelPercent, info); }
void H695ICECamCtrl::autoLevelFrame(TUCAM_FRAME* frame, HistogramInfo& info) { ::autoLevelFrame(viewOf(frame), histLevelPercent, info); }
void H695ICECamCtrl::autoLevelFramePlain(TUCAM_FRAME* frame, HistogramInfo& info) { ::autoLevelFramePlain(viewOf(frame), histLevelPercent, info); }
void H695ICECamCtrl::stretchLevels(TUCAM_FRAME* frame, int low, int high) { ::stretchLevels(viewOf(frame), low, high); }
void H695ICECamCtrl::invertImage(TUCAM_FRAME* frame) { ::invertImage(viewOf(frame)); }

bool H695ICECamCtrl::multiplyImage(TUCAM_FRAME* a, TUCAM_FRAME* b)
{
    // The background colour is reloaded before each multiply, so a change made elsewhere takes
    // effect at once.
    userOpts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
    return ::multiplyImage(viewOf(a), viewOf(b), int(userOpts->sampleImageBkColor()));
}

void H695ICECamCtrl::mergeImages(int width, int height, uint8_t* dst, const uint8_t* src) { ::mergeImages(width, height, dst, src); }
bool H695ICECamCtrl::isFocusPeak(const std::vector<double>& values) { return ::isFocusPeak(values); }
void H695ICECamCtrl::cropRoi(const cv::Mat& image, cv::Mat& out) { ::cropRoi(image, out); }
double H695ICECamCtrl::focusMeasure(const cv::Mat& image) { return ::focusMeasure(image); }

// ---------------------------------------------------------------------------------------------
// Region of interest

cv::Mat H695ICECamCtrl::highByteImage(const TUCAM_FRAME* frame) { return ::highByteImage(viewOf(frame)); }

void H695ICECamCtrl::autoCrop(const TUCAM_FRAME* frame)
{
    userOpts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
    // The rectangles found replace the detected rectangles. Detection uses the reloaded background
    // colour and the current binning index.
    setDetectedRects(::autoCrop(viewOf(frame), int(userOpts->sampleImageBkColor()), binningIndex));
}

// ---------------------------------------------------------------------------------------------
// Filters

void H695ICECamCtrl::applyGamma(TUCAM_FRAME* frame) { ::applyGamma(viewOf(frame)); }
void H695ICECamCtrl::medianFrame(TUCAM_FRAME* frame) { ::medianFrame(viewOf(frame)); }
void H695ICECamCtrl::gaussianFrame(TUCAM_FRAME* frame, double sigma) { ::gaussianFrame(viewOf(frame), sigma); }

// Whether to sharpen, and how strongly, comes from the options: beautify on or off and the sharpen
// level.
void H695ICECamCtrl::sharpen16U(TUCAM_FRAME* frame, bool)
{
    ::sharpen16U(viewOf(frame), userOpts->isBeautifyPictures(), userOpts->sharpenLevel());
}

void H695ICECamCtrl::beautifyIfEnabled(TUCAM_FRAME* frame)
{
    ::beautifyIfEnabled(viewOf(frame), userOpts->isBeautifyPictures());
}

// This uses the detail settings, the ones readParamFile fills from a data file, not the live
// sharpen settings.
void H695ICECamCtrl::detailSharpen(cv::Mat& image)
{
    ::detailSharpen(image, userOpts->isDetailSharpend(), userOpts->curDetailSharpenLevel());
}

void H695ICECamCtrl::subtractScalar(TUCAM_FRAME* frame, int value) { ::subtractScalar(viewOf(frame), value); }

cv::Mat H695ICECamCtrl::adjust16UToTargetMean(const cv::Mat& img, double targetMean)
{
    return ::adjust16UToTargetMean(img, targetMean);
}

bool H695ICECamCtrl::toColorImage(TUCAM_FRAME* frame, const cv::Mat& tint, cv::Mat& out)
{
    // The background colour is reloaded before each conversion.
    userOpts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
    return ::toColorImage(viewOf(frame), tint, out, int(userOpts->sampleImageBkColor()));
}
