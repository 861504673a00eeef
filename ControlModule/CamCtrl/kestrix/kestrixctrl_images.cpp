// Frame operations, the frame list and the processing and saving pipeline of KestrixCtrl.
#include <QDebug>
#include <QDir>

#include <future>
#include <system_error>

#include <opencv2/imgcodecs.hpp>

#include "apppaths.h"
#include "experimentfolder.h"
#include "histograminfo.h"
#include "imagesaver.h"
#include "kestrixctrl.h"
#include "kestrixprocessing.h"
#include "useropts.h"

namespace {

// QDir::mkpath also creates any missing parent folders and returns true when the folder already
// exists, so only a real failure is logged; callers chain this with && so that nothing is written
// into a folder that could not be made.
bool makeFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return true;
    qWarning() << "cannot create folder" << folder;
    return false;
}

} // namespace

// The option is reloaded before each read, so every frame operation sees the setting as it stands
// now, not as it stood when the camera was opened.
int KestrixCtrl::backgroundColor()
{
    m_userOpts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
    return static_cast<int>(m_userOpts->sampleImageBkColor());
}

// Each 16-bit pixel becomes its bitwise complement, e.g. 1000 becomes 64535, so calling this twice
// restores the frame.
void KestrixCtrl::invertImage(KestrixFrame& frame)
{
    kestrix::invertImage(frame.view());
}

bool KestrixCtrl::multiplyImage(KestrixFrame& a, KestrixFrame& b)
{
    // On a black background b is inverted in place before the product, so the caller's b comes
    // back changed; when the sizes differ or a frame is empty, neither frame is touched. Example
    // with white: a = b = 32768 gives 0.50000763² × 65535 ≈ 16384.5, truncated to 16384.
    const bool black = backgroundColor() == UserOpts::Black;
    if (!kestrix::multiplyImage(a.view(), b.view(), black)) {
        qWarning() << "multiplyImage: frames of different sizes" << a.width() << a.height() << b.width() << b.height();
        return false;
    }
    return true;
}

void KestrixCtrl::stretchLevels(KestrixFrame& frame, int low, int high)
{
    // The range low..high is mapped onto 0..65535 through a lookup table: values below low become
    // 0, above high 65535, e.g. low 1000, high 2000 maps 1500 to 32768; when high <= low, values
    // in between become 0.
    kestrix::stretchLevels(frame.view(), low, high);
}

void KestrixCtrl::autoLevels(KestrixFrame& frame, HistogramInfo& levels)
{
    // Pixels stay as they are: the levels are the full range 0..65535 and only the log histogram
    // is filled.
    kestrix::autoLevels(frame.view(), levels);
}

void KestrixCtrl::percentileLevels(KestrixFrame& frame, HistogramInfo& levels)
{
    // low and high are the pixel values at the clip rank from each end of the sorted pixels; a
    // black background raises high to at least 2535, a white one lowers low to at most 63000.
    kestrix::percentileLevels(frame.view(), backgroundColor(), levels);
}

void KestrixCtrl::percentileStretch(KestrixFrame& frame, HistogramInfo& levels)
{
    kestrix::percentileStretch(frame.view(), backgroundColor(), levels);
}

cv::Mat KestrixCtrl::frameToMat8(KestrixFrame& frame)
{
    return kestrix::frameToMat8(frame.view());
}

void KestrixCtrl::detectBands(KestrixFrame& frame)
{
    // The search runs outside m_frameMutex on the calling thread's own scratch pictures; the lock
    // is taken only to publish the result, which bandRects() reads under the same lock.
    const std::vector<QRect> found = kestrix::detectBands(frame.view(), frame.region.pbin, backgroundColor());
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_bandRects = QVector<QRect>(found.begin(), found.end());
}

QString KestrixCtrl::processAndSaveImage(const KestrixFrame& frame, bool process, int kind, bool* written,
                                         HeldCopies* held)
{
    // Cleared first, so every early return reports false.
    if (written)
        *written = false;
    // Only processing changes pixels: an unprocessed frame is read and written as it is. The
    // working copy of a processed one is kept per thread, so that a capture's frames reuse its
    // memory instead of asking the system for fresh pages each time.
    thread_local KestrixFrame copy;
    // copy is filled only in the processing branch; an unprocessed call never reads what an
    // earlier processed one left in it.
    const KestrixFrame& picture = process ? copy : frame;
    // Waited for on every way out (the future's own destructor waits too, so the frame it reads
    // outlives it even when a write throws).
    std::future<std::vector<QRect>> bands;
    // get() waits for the band search, or runs it right here when it was deferred; it is called
    // before each return, so the bands are published before the caller goes on.
    auto keepBands = [&] {
        if (!bands.valid())
            return;
        const std::vector<QRect> found = bands.get();
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_bandRects = QVector<QRect>(found.begin(), found.end());
    };
    HistogramInfo levels;
    m_userOpts->loadUserOptsByName(UserOpts::OPT_IntelligentAnalysis);
    const bool analyse = m_userOpts->intelligentAnalysis() == UserOpts::OpenSensitivity;
    if (!process) {
        if (analyse) {
            std::lock_guard<std::mutex> lock(m_frameMutex);
            // No search runs for an unprocessed frame, so the previous frame's bands are dropped
            // instead of being shown over this one.
            m_bandRects.clear();
        }
        KestrixFrame& unchanged = const_cast<KestrixFrame&>(frame);
        // Saved as it is (marker, merge), with the range "Auto" shows: the detail view's.
        computeDisplayLevels(unchanged.view(), m_userOpts->histLevelPercent(), levels);
    } else {
        if (analyse) {
            // The band search reads the frame as it came (the copy is stretched meanwhile) and runs
            // beside the stretch and the writes; its bands are in place before this returns.
            const int binning = frame.region.pbin;
            // Read on this thread before the search starts; the lambda takes the view, binning and
            // background by value, so it touches nothing of m_userOpts.
            const int background = backgroundColor();
            const FrameView pixels = const_cast<KestrixFrame&>(frame).view();
            auto search = [this, pixels, binning, background] {
                // m_bandScratch is one set of pictures shared by every saving thread; the lock
                // lets one search use it at a time.
                std::lock_guard<std::mutex> lock(m_bandScratchMutex);
                return kestrix::detectBands(pixels, binning, background, *m_bandScratch);
            };
            try {
                // std::async with launch::async throws std::system_error when no thread can be
                // started; the deferred fallback then runs the search inside bands.get() in
                // keepBands.
                bands = std::async(std::launch::async, search);
            } catch (const std::system_error& e) {
                qWarning() << "band search runs in line: no thread for it" << e.what();
                bands = std::async(std::launch::deferred, search);
            }
        }
        // The copy is made after the search has started: the search keeps reading the original
        // pixels while the copy is stretched.
        copy.region = frame.region;
        copy.pixels.assign(frame.pixels.begin(), frame.pixels.end());
        percentileStretch(copy, levels);
    }
    // One record per call, processed or not, appended before any write, so it is added also when
    // the frame turns out empty or a write fails.
    appendLevels(std::move(levels));

    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // E.g. 14:03:07.045 with KindMarker gives "14-03-07-045_Marker.tif"; KindSignal adds no
    // suffix.
    const QString time = now.toString("hh-mm-ss-zzz");
    const QString suffix = kind == KindMarker ? "_Marker" : (kind == KindMerge ? "_Merge" : "");
    const QString fileName = time + suffix + ".tif";
    const QString folderA = experimentFolder(imagesRoot(AppPaths::appDir()), now.date(), expName);

    cv::Mat image;
    // The matrix only reads the pixels (the encoder takes a const picture).
    if (!picture.empty())
        image = cv::Mat(picture.height(), picture.width(), CV_16UC1, const_cast<uint16_t*>(picture.pixels.data()));
    // Nothing is written for an empty frame; the bands are still collected and the path is
    // returned with written left false.
    if (image.empty()) {
        qWarning() << "processAndSaveImage: empty frame, nothing written" << folderA + fileName;
        keepBands();
        return folderA + fileName;
    }
    bool allWritten = makeFolder(folderA) && writeTiff(folderA + fileName, image);

    m_userOpts->loadUserOptsByName(UserOpts::OPT_ImageSavePath);
    const QString folderB = experimentFolder(m_userOpts->imageSavePath(), now.date(), expName);
    if (folderB.isEmpty()) {
        qWarning() << "imageSavePath empty, second copy not written" << fileName;
    } else {
        // Encoded again rather than copied: the encoder writes straight into the file, while a
        // copy reads the whole first file back into fresh memory first. The copy is the
        // operator's convenience: without it the picture is still saved.
        // Held, the copy waits for the caller's record and is made from the file in folder A.
        if (allWritten && held && makeFolder(folderB)) {
            // The copy is only queued when the file in folder A was written: the pair is source
            // and destination for a later copyHeld call.
            held->push_back({folderA + fileName, folderB + fileName});
        } else if (allWritten && !(makeFolder(folderB) && writeTiff(folderB + fileName, image))) {
            qWarning() << "copy into the image folder failed" << folderB + fileName;
            emit imageCopyFailed(folderB);
        }
    }
    keepBands();
    // True only when the file in folder A was written; a failed copy does not change it.
    if (written)
        *written = allWritten;
    return folderA + fileName;
}

void KestrixCtrl::copyHeld(HeldCopies& held)
{
    // An empty result means every held copy was made; otherwise the folder of a failed copy is
    // reported once.
    const QString failed = ::copyHeld(held);
    if (!failed.isEmpty())
        emit imageCopyFailed(failed);
}

void KestrixCtrl::appendLevels(HistogramInfo levels)
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_histogramList.push_back(std::move(levels));
}

int KestrixCtrl::appendFrame(KestrixFrame frame)
{
    return appendFrame(std::make_shared<const KestrixFrame>(std::move(frame)));
}

int KestrixCtrl::appendFrame(std::shared_ptr<const KestrixFrame> frame)
{
    // An empty frame stands in for null, so frameAt can always dereference a listed entry.
    if (!frame)
        frame = std::make_shared<const KestrixFrame>();
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_frameList.push_back(std::move(frame));
    // File names stay as long as the frame list; the new frame's name is empty until
    // setFrameFileName. The index returned is the new frame's, e.g. 2 for the third.
    m_frameFileNames.resize(m_frameList.size());
    return static_cast<int>(m_frameList.size()) - 1;
}

int KestrixCtrl::frameCount() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return static_cast<int>(m_frameList.size());
}

KestrixFrame KestrixCtrl::frameAt(int index) const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (index < 0 || index >= static_cast<int>(m_frameList.size()))
        return {};
    // The caller gets a copy of the pixels, which it may change without touching the listed frame.
    return *m_frameList[static_cast<size_t>(index)];
}

bool KestrixCtrl::replaceFrame(int index, KestrixFrame frame)
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (index < 0 || index >= static_cast<int>(m_frameList.size()))
        return false;
    // Only the pointer is replaced: whoever still holds the old shared frame keeps it unchanged.
    m_frameList[static_cast<size_t>(index)] = std::make_shared<const KestrixFrame>(std::move(frame));
    return true;
}

bool KestrixCtrl::removeFrame(int index)
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (index < 0 || index >= static_cast<int>(m_frameList.size()))
        return false;
    m_frameList.erase(m_frameList.begin() + index);
    // Display levels and file names may hold fewer entries than the frames, so each one is erased
    // only when it exists; the later entries move down one place.
    if (index < static_cast<int>(m_histogramList.size()))
        m_histogramList.erase(m_histogramList.begin() + index);
    if (index < static_cast<int>(m_frameFileNames.size()))
        m_frameFileNames.erase(m_frameFileNames.begin() + index);
    return true;
}

void KestrixCtrl::setFrameFileName(int index, const QString& name)
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (index < 0 || index >= static_cast<int>(m_frameList.size()))
        return;
    // Pads a name list that is shorter than the frame list before writing into it.
    m_frameFileNames.resize(m_frameList.size());
    m_frameFileNames[static_cast<size_t>(index)] = name;
}

QString KestrixCtrl::frameFileName(int index) const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (index < 0 || index >= static_cast<int>(m_frameFileNames.size()))
        return QString();
    return m_frameFileNames[static_cast<size_t>(index)];
}

bool KestrixCtrl::renameFrameFile(const QString& oldName, const QString& newName)
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    for (QString& name : m_frameFileNames) {
        // Only the first matching entry is renamed; an empty oldName never matches.
        if (!name.isEmpty() && name == oldName) {
            name = newName;
            return true;
        }
    }
    return false;
}

void KestrixCtrl::clearFrames()
{
    // Declared before the lock, so the old capture frame is released after the lock is released;
    // the live frame stays.
    std::shared_ptr<const KestrixFrame> capture;
    std::lock_guard<std::mutex> lock(m_frameMutex);
    capture.swap(m_captureFrame);
    m_frameList.clear();
    m_histogramList.clear();
    m_frameFileNames.clear();
    displayFrame = KestrixFrame();
    displayIndex = -1;
    curImageIndex = -1;
}

int KestrixCtrl::histogramCount() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return static_cast<int>(m_histogramList.size());
}

HistogramInfo KestrixCtrl::histogramAt(int index) const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (index < 0 || index >= static_cast<int>(m_histogramList.size()))
        return {};
    return m_histogramList[static_cast<size_t>(index)];
}

void KestrixCtrl::appendHistogram(HistogramInfo levels)
{
    appendLevels(std::move(levels));
}

bool KestrixCtrl::lastLevels(int* low, int* high) const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    // Outputs are left untouched when no record exists.
    if (m_histogramList.empty())
        return false;
    *low = m_histogramList.back().low;
    *high = m_histogramList.back().high;
    return true;
}

QVector<QRect> KestrixCtrl::bandRects() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return m_bandRects;
}

void KestrixCtrl::setLiveFrame(std::shared_ptr<const KestrixFrame> frame)
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    // Swapped into the parameter, so the old frame is released when the parameter goes, after the
    // lock is released.
    m_liveFrame.swap(frame);
}

std::shared_ptr<const KestrixFrame> KestrixCtrl::liveFrame() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    // The reader's shared pointer keeps the frame alive even after a newer one replaces it.
    return m_liveFrame;
}

void KestrixCtrl::setCaptureFrame(std::shared_ptr<const KestrixFrame> frame)
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_captureFrame.swap(frame);
}

std::shared_ptr<const KestrixFrame> KestrixCtrl::captureFrame() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return m_captureFrame;
}

void KestrixCtrl::setClock(std::function<QDateTime()> clock)
{
    // An empty function restores the current time, since processAndSaveImage tests m_clock before
    // calling it.
    m_clock = std::move(clock);
}
