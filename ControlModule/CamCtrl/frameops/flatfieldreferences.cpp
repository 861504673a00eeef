/*
 * Keeps the ten light and dark reference frames of the flat-field correction, both in memory and
 * as file pairs: a fixed-size record file, and a pixel file holding the header followed by the
 * pixels. Loading goes through openStored and loadLocked, and saving goes through saveLocked. For
 * the frame being corrected, one light/dark pair is reduced to the frame's size, and that binned
 * pair is cached by factor, size and pair choice. The cache is dropped whenever a reference kept
 * in memory changes. Every public member takes m_mutex, and each *Locked helper expects its caller
 * to hold it already. White levels come from updateScalesLocked, are stretched for the binned
 * pair, and are then handed with it to correctFlatField.
 */
#include "flatfieldreferences.h"
#include "flatfieldcheck.h"
#include "durablefile.h"
#include "regularfile.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// File names for one reference type: the record file holds only the fixed-size frame record, and
// the pixel file holds the frame's header followed by its pixels.
struct TypeNames {
    const char* record;
    const char* pixels;
    const char* done; // log line at the end of the copy
};

// The index is the Type value, so the order must follow the enum: kNames[8] is the 590 light pair,
// and kNames[9] is its dark pair.
constexpr TypeNames kNames[FlatFieldReferences::TypeCount] = {
    {"LightFrameData.data", "pBufferLight.data", "明场复制完成"},
    {"DarkFrameData.data", "pBufferDark.data", "暗场复制完成"},
    {"LightFrameData535.data", "pBufferLight535.data", "535明场复制完成"},
    {"DarkFrameData535.data", "pBufferDark535.data", "535暗场复制完成"},
    {"LightFrameData605.data", "pBufferLight605.data", "605明场复制完成"},
    {"DarkFrameData605.data", "pBufferDark605.data", "605暗场复制完成"},
    {"LightFrameData715.data", "pBufferLight715.data", "715明场复制完成"},
    {"DarkFrameData715.data", "pBufferDark715.data", "715暗场复制完成"},
    {"LightFrameData590.data", "pBufferLight590.data", "590明场复制完成"},
    {"DarkFrameData590.data", "pBufferDark590.data", "590暗场复制完成"},
};

// In 64 bits: a 32-bit product wraps for the largest widths and heights a record can name.
bool consistentSize(uint16_t width, uint16_t height, uint32_t imageSize)
{
    // Sizes must agree exactly with 16-bit pixels. A 100 x 50 record must name an imageSize of
    // 10000, and any zero width or height is refused.
    return width > 0 && height > 0 && uint64_t(width) * height * 2 == imageSize;
}

bool validType(int type)
{
    // Guards every index into kNames and m_refs: only 0 to 9 pass, so -1 and TypeCount (10) are
    // refused.
    return type >= 0 && type < FlatFieldReferences::TypeCount;
}

// Types 0, 1, 8 and 9 feed the correction and stay in memory; the filter pairs live on disk.
bool keptInMemory(int type)
{
    // Decides two things: whether a reference stays in memory after copyFromCurrent saves it, and
    // whether changing a type must drop the cached binned pair.
    return type == 0 || type == 1 || type == 8 || type == 9;
}

// Builds a frame-sized reference whose record sets only width, height and imageSize. Every other
// field, headerSize included, stays zero, so the buffer is bare pixels and pixels() starts at
// offset 0. For example, a 1024 x 768 frame gives 1572864 bytes. The caller must have checked
// covers() first.
std::unique_ptr<ReferenceFrame> binnedOf(const ReferenceFrame& ref, int factor, int width, int height)
{
    auto out = std::make_unique<ReferenceFrame>();
    const uint32_t bytes = uint32_t(width) * uint32_t(height) * 2;
    const uint16_t w = uint16_t(width), h = uint16_t(height);
    std::memcpy(out->record.data() + framerecord::kWidthAt, &w, 2);
    std::memcpy(out->record.data() + framerecord::kHeightAt, &h, 2);
    std::memcpy(out->record.data() + framerecord::kImageSizeAt, &bytes, 4);
    out->buffer.resize(bytes);
    binBlocks(ref.pixels(), ref.width(), factor, reinterpret_cast<uint16_t*>(out->buffer.data()), width, height);
    return out;
}

// The product is taken in 64 bits. A factor of 0 always fails. For example, with a 2048-row
// reference, a 1000-row frame gets factor 2 and needs 2000 <= 2048; a 3000-row frame gets factor 0
// and is refused.
bool covers(const ReferenceFrame& ref, const FrameView& frame, int factor)
{
    return factor > 0 && int64_t(frame.width) * factor <= ref.width()
           && int64_t(frame.height) * factor <= ref.height();
}

} // namespace

bool ReferenceFrame::isValid() const
{
    // Also requires the buffer to be exactly header plus image. A binned reference, whose
    // headerSize is 0, passes when its buffer holds only the pixels.
    return consistentSize(width(), height(), imageSize())
           && buffer.size() == size_t(headerSize()) + imageSize();
}

// The record's own width, height and imageSize decide how many bytes are read from the camera
// buffer. The read is header plus image, and happens only after those sizes agree.
std::unique_ptr<ReferenceFrame> ReferenceFrame::copyOf(const void* record)
{
    if (!record || !framerecord::buffer(record))
        return nullptr;
    auto ref = std::make_unique<ReferenceFrame>();
    // The record is copied first because the size check reads its fields from the copy.
    std::memcpy(ref->record.data(), record, framerecord::kSize);
    if (!consistentSize(ref->width(), ref->height(), ref->imageSize()))
        return nullptr;
    const uint8_t* src = framerecord::buffer(record);
    ref->buffer.assign(src, src + ref->headerSize() + ref->imageSize());
    return ref;
}


FlatFieldReferences::FlatFieldReferences(const QString& folder)
    : m_folder(folder)
{
}

QString FlatFieldReferences::recordFileName(int type)
{
    return validType(type) ? QString::fromLatin1(kNames[type].record) : QString();
}

QString FlatFieldReferences::pixelFileName(int type)
{
    return validType(type) ? QString::fromLatin1(kNames[type].pixels) : QString();
}

// Order of work: remove leftovers, then decide between restoring or setting aside a kept folder,
// then load the in-memory pairs unless a restore already did, and finally check the colour-marker
// references.
bool FlatFieldReferences::loadAtStart(bool colorMarkerVisible)
{
    QDir dir(m_folder);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        removeKeptLeftoversLocked();
    }
    // The pairs in memory when putting back has read them (from where the calibration of before is).
    bool loaded = false;
    // The link test comes first because isDir() follows a symbolic link. A link is never checked
    // for plausibility; it always goes to the set-aside branch.
    const bool keptIsLink = QFileInfo(keptFolder()).isSymLink();
    if (keptIsLink || QFileInfo(keptFolder()).isDir()) {
        QString refused = keptFolder();
        bool plausible = false;
        if (!keptIsLink) {
            std::lock_guard<std::mutex> lock(m_mutex);
            plausible = keptIsPlausibleLocked(refused);
        }
        if (plausible) {
            qWarning() << "flat-field calibration did not end: the references of before are put back";
            // loaded is set here whatever restoreKept returns, so the stored pairs are not read
            // again below.
            restoreKept();
            loaded = true;
        } else {
            // Files a power cut left empty or short (or a link the program never made) would
            // replace a good calibration: both stay, the set-aside under a name no run or start
            // takes for the calibration of before.
            const QString aside = m_folder + QStringLiteral("/refusedCalibration-")
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
            qWarning() << "flat-field references set aside are not whole, the references in place stay:" << refused;
            // If the rename fails, keptFolder stays where it is, and the next start meets the same
            // folder again.
            if (QDir().rename(keptFolder(), aside))
                qWarning() << "flat-field references set aside kept as" << aside;
            else
                qWarning() << "flat-field references set aside cannot be moved:" << keptFolder();
        }
    }
    if (dir.exists()) {
        if (!loaded) {
            // Only the pairs kept in memory are loaded; the filter pairs are read from disk for
            // each frame.
            for (int type : {0, 1, 8, 9})
                loadCorrectionData(type);
            // loadCorrectionData takes the lock itself, so the lock for the scales is taken only
            // after the loop.
            std::lock_guard<std::mutex> lock(m_mutex);
            updateScalesLocked();
        }
    } else if (QDir().mkpath(m_folder)) {
        qDebug() << "创建文件夹: " << m_folder;
    } else {
        qDebug() << "创建文件夹失败: " << m_folder;
    }
    if (!colorMarkerVisible)
        return true;
    qDebug() << "有彩色Marker";
    // Hidden files count too, and any file name containing "535" anywhere is enough to pass.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    bool filterPairs = false;
    for (const QFileInfo& file : files) {
        qDebug() << "fileInfo: " << file.fileName();
        // For example, "pBufferLight535.data" on its own, without its record, counts as the filter
        // pairs being present.
        filterPairs = filterPairs || file.fileName().contains(QLatin1String("535"));
    }
    if (filterPairs)
        return true;
    // Only the colour marker's own references count as missing: the standard and 590 nm pairs
    // (made by the gel wizard, which knows nothing of the colour marker) and their files stay.
    for (int type = Light535; type <= Dark715; ++type) {
        qDebug() << "colour-marker reference missing:" << recordFileName(type) << pixelFileName(type);
        // freeReference takes m_mutex itself, so it is called here without holding the lock.
        freeReference(type);
        for (const QString& name : {recordFileName(type), pixelFileName(type)}) {
            const QString path = dir.filePath(name);
            // A file that is already absent is not a failure; only a failed removal of an existing
            // file is logged.
            if (QFileInfo::exists(path) && !QFile::remove(path))
                qDebug() << "Failed to remove file:" << path;
        }
    }
    return false;
}

// The copy is made before the lock is taken. A refused frame returns before anything is touched,
// so the previous reference stays in place.
bool FlatFieldReferences::copyFromCurrent(int type, const void* currentRecord)
{
    if (!validType(type))
        return false;
    if (type == Light535)
        qDebug() << "535明场复制开始";
    std::unique_ptr<ReferenceFrame> copy = ReferenceFrame::copyOf(currentRecord);
    if (!copy) {
        qWarning() << "reference copy skipped: no current frame" << type;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (type == Light) {
        qDebug() << "获取明场";
        qDebug() << "获取明场2";
        qDebug() << "获取明场3";
    }
    m_refs[type] = std::move(copy);
    // A pair built from the reference it replaces would go on correcting with the old one.
    if (keptInMemory(type))
        dropBinnedLocked();
    qDebug() << kNames[type].done;
    const bool saved = saveLocked(type);
    // Filter types leave memory even when the save failed. The return value reports only the save.
    if (!keptInMemory(type))
        m_refs[type].reset();
    return saved;
}

bool FlatFieldReferences::saveCorrectionData(int type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return saveLocked(type);
}

// durable::writeFile returns an errno value, or 0 on success. The pixel file is written first, and
// the record only after it succeeds.
bool FlatFieldReferences::saveLocked(int type)
{
    if (!validType(type) || !m_refs[type])
        return false;
    const ReferenceFrame& ref = *m_refs[type];
    const QString recordPath = m_folder + QLatin1Char('/') + recordFileName(type);
    const QString pixelPath = m_folder + QLatin1Char('/') + pixelFileName(type);
    QDir().mkpath(m_folder);

    // The pixels first: when they do not fit (the larger file) the record of before stays
    // beside the pixels of before, a pair that still agrees.
    int error = durable::writeFile(pixelPath, QByteArray::fromRawData(reinterpret_cast<const char*>(ref.buffer.data()),
                                                                      int(ref.buffer.size())));
    if (error == 0) {
        qDebug() << "图像数据保存完成: " << pixelPath;
        error = durable::writeFile(recordPath, QByteArray::fromRawData(reinterpret_cast<const char*>(ref.record.data()),
                                                                       int(ref.record.size())));
        if (error == 0)
            qDebug() << "明暗场数据保存完成: " << recordPath;
        else
            qDebug() << "明暗场数据无法写入: " << recordPath << std::strerror(error);
    } else {
        qDebug() << "图像场数据无法写入: " << pixelPath << std::strerror(error);
    }
    // Only the first error since clearWriteError is kept. For example, ENOSPC followed by EIO
    // still reports ENOSPC.
    if (error != 0 && m_writeError == 0)
        m_writeError = error;
    return error == 0;
}

int FlatFieldReferences::writeError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writeError;
}

void FlatFieldReferences::clearWriteError()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeError = 0;
}

bool FlatFieldReferences::loadCorrectionData(int type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return loadLocked(type);
}

void FlatFieldReferences::reloadStored()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    reloadStoredLocked(m_folder);
}

void FlatFieldReferences::reloadStoredLocked(const QString& folder)
{
    for (int type : {int(Light), int(Dark), int(Light590), int(Dark590)})
        loadLocked(type, folder);
    updateScalesLocked();
}

bool FlatFieldReferences::loadLocked(int type)
{
    return loadLocked(type, m_folder);
}

// The reference is reset before anything is opened, so any failure below leaves the type absent
// rather than holding the previous frame.
bool FlatFieldReferences::loadLocked(int type, const QString& folder)
{
    if (!validType(type))
        return false;
    m_refs[type].reset();
    if (keptInMemory(type))
        dropBinnedLocked();
    auto ref = std::make_unique<ReferenceFrame>();
    QFile pixels;
    if (!openStored(type, *ref, pixels, folder))
        return false;
    // openStored has already checked that this size equals the header plus imageSize.
    const qint64 expected = pixels.size();
    try {
        // An allocation failure is caught here so the exception does not leave the method with the
        // reference half-built.
        ref->buffer.resize(size_t(expected));
    } catch (const std::bad_alloc&) {
        qWarning() << "reference too large for memory" << pixels.fileName() << expected;
        return false;
    }
    if (pixels.read(reinterpret_cast<char*>(ref->buffer.data()), expected) != expected) {
        qDebug() << "图像数据无法读取: " << pixels.fileName();
        return false;
    }
    qDebug() << "图像数据读取完成: " << pixels.fileName();
    m_refs[type] = std::move(ref);
    return true;
}

// The record file must be exactly kSize bytes. Its dimensions are checked against the sensor
// limits before anything is allocated, and the pixel file must be exactly headerSize + imageSize
// bytes. For example, a 100 x 50 record needs a pixel file of the header plus 10000 bytes.
bool FlatFieldReferences::openStored(int type, ReferenceFrame& ref, QFile& pixels, const QString& folder) const
{
    const QString recordPath = folder + QLatin1Char('/') + recordFileName(type);
    const QString pixelPath = folder + QLatin1Char('/') + pixelFileName(type);
    QFile record;
    if (!openRegularFile(record, recordPath) || record.size() != qint64(framerecord::kSize)
        || record.read(reinterpret_cast<char*>(ref.record.data()), qint64(framerecord::kSize)) != qint64(framerecord::kSize)) {
        qDebug() << "明暗场数据无法读取: " << recordPath;
        qDebug() << "图像数据无法读取: " << pixelPath;
        return false;
    }
    qDebug() << "明暗场数据读取完成: " << recordPath;
    if (!consistentSize(ref.width(), ref.height(), ref.imageSize()) || ref.width() > kMaxWidth
        || ref.height() > kMaxHeight) {
        qWarning() << "reference record refused" << recordPath << ref.width() << ref.height() << ref.imageSize();
        return false;
    }
    const qint64 expected = qint64(ref.headerSize()) + ref.imageSize();
    if (!openRegularFile(pixels, pixelPath)) {
        qDebug() << "图像数据无法读取: " << pixelPath;
        return false;
    }
    if (pixels.size() != expected) {
        qWarning() << "reference pixels refused" << pixelPath << pixels.size() << "/" << expected;
        return false;
    }
    return true;
}

bool FlatFieldReferences::isPresent(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validType(type) && m_refs[type] != nullptr;
}

std::unique_ptr<ReferenceFrame> FlatFieldReferences::reference(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validType(type) || !m_refs[type])
        return nullptr;
    // Returns a deep copy, so the caller can keep using it after the lock is released while the
    // references change.
    return std::make_unique<ReferenceFrame>(*m_refs[type]);
}

bool FlatFieldReferences::isAlreadyFFC() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checks only pair A (types 0 and 1); the 590 pair does not count here.
    return m_refs[Light] && m_refs[Dark];
}

// The filter codes 1, 3 and 5 pick 535, 605 and 715. The dark type is always light + 1, following
// the order of the Type enum.
bool FlatFieldReferences::calculateBySizeForColorMarker(const FrameView& frame, int filter, cv::Mat& light, cv::Mat& dark)
{
    int lightType;
    switch (filter) {
    case 1: lightType = Light535; break;
    case 3: lightType = Light605; break;
    case 5: lightType = Light715; break;
    default:
        qDebug() << "calculateBySizeForColorMarker： 无法匹配到滤光片";
        return false;
    }
    if (frame.empty())
        return false;
    const int darkType = lightType + 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The filter pairs are read for each frame and never kept.
    m_refs[lightType].reset();
    m_refs[darkType].reset();
    ReferenceFrame lightRef, darkRef;
    QFile lightFile, darkFile;
    const bool lightOpen = openStored(lightType, lightRef, lightFile, m_folder);
    const bool darkOpen = openStored(darkType, darkRef, darkFile, m_folder);
    // On this return the output matrices are left untouched; only the cover check below zeroes
    // them.
    if (!lightOpen || !darkOpen)
        return false;

    // The outputs are sized before the cover check, so the zeros written on refusal have the
    // frame's size.
    light.create(frame.height, frame.width, CV_16UC1);
    dark.create(frame.height, frame.width, CV_16UC1);
    // The factor comes from the light reference's height alone, and covers() then checks both
    // widths and heights. For example, a 2048-row light and a 512-row frame give k = 4.
    const int k = lightRef.height() / frame.height;
    qDebug() << "倍数k: " << k;
    if (!covers(lightRef, frame, k) || !covers(darkRef, frame, k)) {
        qWarning() << "calculateBySizeForColorMarker: frame larger than the references" << frame.width << frame.height
                   << lightRef.width() << lightRef.height();
        light.setTo(0);
        dark.setTo(0);
        return false;
    }
    // A reference of the frame's own width at factor 1 is read straight into its matrix; any
    // other is read whole and its blocks averaged.
    auto fill = [&](ReferenceFrame& ref, QFile& file, cv::Mat& out) {
        // On this path only frame.height rows are read after the header. A reference taller than
        // the frame therefore contributes just its top rows.
        if (k == 1 && ref.width() == frame.width) {
            const qint64 bytes = qint64(out.total() * out.elemSize());
            const bool read = file.seek(ref.headerSize()) && file.read(reinterpret_cast<char*>(out.data), bytes) == bytes;
            if (!read)
                qDebug() << "图像数据无法读取: " << file.fileName();
            return read;
        }
        try {
            // The whole file, header included, is read so that pixels() can skip headerSize as it
            // does for any loaded reference.
            ref.buffer.resize(size_t(file.size()));
        } catch (const std::bad_alloc&) {
            qWarning() << "reference too large for memory" << file.fileName() << file.size();
            return false;
        }
        if (file.read(reinterpret_cast<char*>(ref.buffer.data()), file.size()) != file.size()) {
            qDebug() << "图像数据无法读取: " << file.fileName();
            return false;
        }
        binBlocks(ref.pixels(), ref.width(), k, out.ptr<uint16_t>(), frame.width, frame.height);
        return true;
    };
    // The dark matrix is filled only when the light one succeeded.
    return fill(lightRef, lightFile, light) && fill(darkRef, darkFile, dark);
}

// The cached pair is reused only when the factor, the pair choice, both binned frames and the
// frame's width and height all match.
bool FlatFieldReferences::prepareLocked(const FrameView& frame, bool second)
{
    const ReferenceFrame* light = m_refs[second ? Light590 : Light].get();
    const ReferenceFrame* dark = m_refs[second ? Dark590 : Dark].get();
    if (!light || !dark || frame.empty())
        return false;
    // For example, a 2048-row light and a 1024-row frame give factor 2. Because of integer
    // division, a 1500-row frame gives factor 1.
    const int factor = light->height() / frame.height;
    // The references in place decide first: a factor of 0 (references smaller than the frame)
    // is also the factor of a cleared cache, so a pair cached before must never answer for them.
    if (!covers(*light, frame, factor) || !covers(*dark, frame, factor)) {
        qWarning() << "flat-field pair refused: frame larger than the references" << frame.width << frame.height
                   << light->width() << light->height() << dark->width() << dark->height();
        dropBinnedLocked();
        return false;
    }
    if (factor == m_binFactor && second == m_pairIsSecond && m_lightBinned && m_darkBinned
        && frame.width == m_binnedWidth && frame.height == m_binnedHeight)
        return true;

    dropBinnedLocked();
    m_pairIsSecond = second;
    m_binFactor = factor;
    // With the same layout the pair is copied whole, header included. Otherwise binnedOf produces
    // bare pixels. Either way pixels() points at a frame-sized plane.
    const bool sameLayout = factor == 1 && frame.width == light->width() && frame.height == light->height()
                            && frame.width == dark->width() && frame.height == dark->height();
    if (sameLayout) {
        m_lightBinned = std::make_unique<ReferenceFrame>(*light);
        m_darkBinned = std::make_unique<ReferenceFrame>(*dark);
    } else {
        m_lightBinned = binnedOf(*light, factor, frame.width, frame.height);
        m_darkBinned = binnedOf(*dark, factor, frame.width, frame.height);
    }
    m_binnedWidth = frame.width;
    m_binnedHeight = frame.height;
    // The stretch works on the binned copies only; m_refs keeps the stored values.
    stretchBinnedLocked(second);
    return true;
}

void FlatFieldReferences::stretchBinnedLocked(bool second)
{
    const bool calibrated = second ? m_scaleSecondSet : m_scaleSet;
    const uint16_t level = second ? m_scaleSecond : m_scale;
    m_binnedScale = level;
    // An uncalibrated pair corrects with its level unchanged, which is 65535 unless a calibration
    // set it.
    if (!calibrated)
        return;
    // The rule clamps a pixel at its light reference. A picture brighter than the plate was at
    // the calibration's exposure (a longer exposure, a summing binning) would be cut flat at the
    // plate's level: the light's rise over dark is stretched towards full scale (and the white
    // level with it), so that the clamp only meets pixels whose corrected value is past full
    // scale anyway. The quotient times the white level stays (R - D) * level / (L - D).
    uint16_t* light = reinterpret_cast<uint16_t*>(m_lightBinned->buffer.data() + m_lightBinned->headerSize());
    const uint16_t* dark = m_darkBinned->pixels();
    const size_t n = size_t(m_binnedWidth) * size_t(m_binnedHeight);
    // HUGE_VAL stays only if no pixel has light above dark, in which case the level bound alone
    // decides.
    double stretch = HUGE_VAL;
    for (size_t i = 0; i < n; ++i) {
        if (light[i] > dark[i])
            stretch = std::min(stretch, double(65535 - dark[i]) / double(light[i] - dark[i]));
    }
    stretch = std::min(stretch, 65535.0 / std::max<double>(level, 1.0));
    // A stretch of 1 or less would only lower the light, so the pair is left as binned.
    if (!std::isfinite(stretch) || stretch <= 1.0)
        return;
    for (size_t i = 0; i < n; ++i) {
        if (light[i] > dark[i])
            light[i] = uint16_t(std::min(65535.0, dark[i] + std::round((light[i] - dark[i]) * stretch)));
    }
    // The white level rises by the same factor as the light's rise over dark, which keeps the
    // quotient the same.
    m_binnedScale = uint16_t(std::min(65535.0, std::round(level * stretch)));
}

// A factor of 0 marks an empty cache, and ffcBinFactor reports it. m_pairIsSecond and
// m_binnedScale keep their last values.
void FlatFieldReferences::dropBinnedLocked()
{
    m_binFactor = 0;
    m_lightBinned.reset();
    m_darkBinned.reset();
    m_binnedWidth = m_binnedHeight = 0;
}

bool FlatFieldReferences::applyFFC(const FrameView& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return prepareLocked(frame, false);
}

bool FlatFieldReferences::applyFFCSecond(const FrameView& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return prepareLocked(frame, true);
}

// Prepare and correct run under one lock, so another thread cannot rebuild the binned pair between
// the two.
bool FlatFieldReferences::correct(const FrameView& frame, bool second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!prepareLocked(frame, second))
        return false;
    // After a successful prepareLocked, both binned frames exist.
    correctFlatField(frame, m_lightBinned->pixels(), m_darkBinned->pixels(), m_binnedScale);
    return true;
}

// Clears memory only; the files stay, and m_scale and m_scaleSecond keep their values while marked
// unset.
void FlatFieldReferences::resetFFC()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    qDebug() << "重置FFC";
    dropBinnedLocked();
    m_scaleSet = m_scaleSecondSet = false;
    for (auto& ref : m_refs)
        ref.reset();
}

void FlatFieldReferences::calculateFFC()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    updateScalesLocked();
    // Recomputed from the references in place at the next frame.
    dropBinnedLocked();
}

void FlatFieldReferences::updateScalesLocked()
{
    // A pixel as bright as the plate in the middle of the field keeps its level, and the rest of
    // the field is lifted to it: at full scale every picture at the calibration's brightness would
    // come out white.
    auto scaleOf = [this](int light, int dark) -> uint16_t {
        const ReferenceFrame* l = m_refs[light].get();
        const ReferenceFrame* d = m_refs[dark].get();
        // A missing, invalid or mismatched pair gives 65535.
        if (!l || !d || !l->isValid() || !d->isValid() || l->width() != d->width() || l->height() != d->height())
            return 65535;
        return flatfield::middleLevel(l->pixels(), d->pixels(), l->width(), l->height());
    };
    m_scale = scaleOf(Light, Dark);
    m_scaleSecond = scaleOf(Light590, Dark590);
    // The flags follow presence only. A present but mismatched pair is flagged set with level
    // 65535, which makes the stretch bound 1, so the light is left unchanged.
    m_scaleSet = m_refs[Light] && m_refs[Dark];
    m_scaleSecondSet = m_refs[Light590] && m_refs[Dark590];
    qDebug() << "flat-field white level" << m_scale << m_scaleSecond;
}

void FlatFieldReferences::freeReference(int type)
{
    // The lock is taken before the type check, so an invalid type returns without touching
    // anything.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validType(type))
        return;
    m_refs[type].reset();
    if (keptInMemory(type))
        dropBinnedLocked();
}

uint16_t FlatFieldReferences::ffcScale() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scale;
}

int FlatFieldReferences::ffcBinFactor() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reads 0 whenever the binned pair has been dropped or never built.
    return m_binFactor;
}

bool FlatFieldReferences::ffcPairIsSecond() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pairIsSecond;
}

std::unique_ptr<ReferenceFrame> FlatFieldReferences::binnedLight() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, or null when no pair has been prepared since the last drop.
    return m_lightBinned ? std::make_unique<ReferenceFrame>(*m_lightBinned) : nullptr;
}

std::unique_ptr<ReferenceFrame> FlatFieldReferences::binnedDark() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_darkBinned ? std::make_unique<ReferenceFrame>(*m_darkBinned) : nullptr;
}
