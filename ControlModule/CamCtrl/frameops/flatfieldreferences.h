#pragma once
// The ten flat-field and dark references of the Tucsen camera, their files under CorrectionData,
// the binned pair built for the frame being corrected, and the per-pixel correction.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

class QFile;

#include "frameview.h"
#include "picturelimits.h"

// A reference in memory: the camera's 56-byte frame record, byte for byte, and its own buffer
// (header followed by the pixels). The record's buffer field is meaningless here.
struct ReferenceFrame {
    std::array<uint8_t, framerecord::kSize> record{};
    std::vector<uint8_t> buffer;

    uint16_t headerSize() const { return framerecord::u16(record.data(), framerecord::kHeaderSizeAt); }
    uint16_t width() const { return framerecord::u16(record.data(), framerecord::kWidthAt); }
    uint16_t height() const { return framerecord::u16(record.data(), framerecord::kHeightAt); }
    uint32_t imageSize() const { return framerecord::u32(record.data(), framerecord::kImageSizeAt); }
    // A 16-bit monochrome frame whose buffer holds header + width x height x 2 bytes.
    bool isValid() const;
    const uint16_t* pixels() const { return reinterpret_cast<const uint16_t*>(buffer.data() + headerSize()); }

    // Deep copy of a camera frame record and its buffer; null when the record is not a valid frame.
    static std::unique_ptr<ReferenceFrame> copyOf(const void* record);
};

// Per pixel: (R - D) / (L - D) in double, clamped to [0, 1], times scale, truncated; 0 where
// L - D <= 0. A pixel at full scale (65535, saturated in the camera) stays at full scale. All
// three planes hold frame.count() pixels.
void correctFlatField(const FrameView& frame, const uint16_t* light, const uint16_t* dark, uint16_t scale);

// Mean of each factor x factor block of ref (rows of refWidth) into out (rows of outWidth).
// The caller guarantees the blocks lie inside ref.
void binBlocks(const uint16_t* ref, int refWidth, int factor, uint16_t* out, int outWidth, int outHeight);

class FlatFieldReferences {
public:
    // The largest sensor of the cameras the program drives: no reference is larger, and a
    // record that claims more is refused before anything is allocated.
    static constexpr int kMaxWidth = picturelimits::kSensorWidth;
    static constexpr int kMaxHeight = picturelimits::kSensorHeight;

    enum Type {
        Light = 0, Dark, Light535, Dark535, Light605, Dark605, Light715, Dark715, Light590, Dark590,
        TypeCount
    };

    // folder: the CorrectionData folder (application directory + "/CorrectionData").
    explicit FlatFieldReferences(const QString& folder);

    static QString recordFileName(int type); // "LightFrameData.data", ...
    static QString pixelFileName(int type);  // "pBufferLight.data", ...

    // Start-up: loads types 0, 1, 8, 9 when the folder exists, else creates it. With
    // colorMarkerVisible and no file named with "535", the colour-marker references (types 2 to
    // 7) count as missing: their files go and the log names each. Types 0, 1, 8, 9 and their
    // files always stay. Returns false when the colour-marker references are missing.
    bool loadAtStart(bool colorMarkerVisible);

    // getStandardImage ... getDarkImageFor590: copies the current frame into the type's reference
    // and saves it; types 2 to 7 are dropped from memory afterwards. Without a valid current
    // frame the old reference stays and false is returned.
    bool copyFromCurrent(int type, const void* currentRecord);
    bool saveCorrectionData(int type);
    // The errno of the first reference write that failed since clearWriteError() (ENOSPC: no
    // room), 0 when none did: what a false copyFromCurrent() came from, beside a refused frame.
    int writeError() const;
    void clearWriteError();
    // Installs the type's reference from its files; any fault leaves it absent. Only regular
    // files are opened, and only a frame of a sensor's size is read.
    bool loadCorrectionData(int type);
    // The pairs kept in memory (types 0, 1, 8, 9) read again from their files, as at start.
    void reloadStored();

    // A calibration run replaces the references one by one. Its first step sets the files of
    // before aside (keptFolder()); a run that ends early puts them back in place of the run's
    // and reads them again, a run that completes drops them. At start, files set aside by a run
    // the program did not live to end are put back. keptFolder() exists only while it holds
    // every file of before (flatfieldkept.cpp): a kill at any step leaves either that or a
    // leftover that the next start removes.
    // What setting aside came to. Kept: the folder holds every file of before (none when there
    // were none). NothingToKeep: there were no files of before and not even an empty folder
    // could be made. NoRoom, CannotWrite: the files of before could not all be set aside (the
    // disk is full / any other fault, a failed sync included); nothing is named keptFolder() and
    // the references in place are untouched.
    enum class SetAside { Kept, NothingToKeep, NoRoom, CannotWrite };
    SetAside setAsideForRun();
    // setAsideForRun() came to Kept.
    bool keepForRun();
    bool restoreKept();
    void dropKept();
    QString keptFolder() const;

    bool isPresent(int type) const;
    // Copy of a reference (null when absent).
    std::unique_ptr<ReferenceFrame> reference(int type) const;
    bool isAlreadyFFC() const;

    // The filter's light and dark references (1: 535, 3: 605, 5: 715) reduced to the frame's
    // size into light and dark (16-bit, frame-sized). A frame that the references cannot cover
    // gets zeros and false.
    bool calculateBySizeForColorMarker(const FrameView& frame, int filter, cv::Mat& light, cv::Mat& dark);

    // Prepare the binned pair for frame from pair A (types 0, 1) or pair B (types 8, 9).
    bool applyFFC(const FrameView& frame);
    bool applyFFCSecond(const FrameView& frame);
    // Prepare and correct under one lock, so that two consumers never mix their pairs.
    bool correct(const FrameView& frame, bool second);

    void resetFFC();
    // The white levels from the pairs in place (see updateScalesLocked); the binned pair is rebuilt.
    void calculateFFC();
    void freeReference(int type);

    uint16_t ffcScale() const;
    int ffcBinFactor() const;
    bool ffcPairIsSecond() const;
    std::unique_ptr<ReferenceFrame> binnedLight() const;
    std::unique_ptr<ReferenceFrame> binnedDark() const;

private:
    // Removes the folders a setting-aside or a drop cut short left beside keptFolder().
    void removeKeptLeftoversLocked();
    // Every file in keptFolder() can serve as a reference (a record and its pixels, of sizes
    // that agree, wholly readable); else the first that cannot, for the log.
    bool keptIsPlausibleLocked(QString& refused) const;
    bool prepareLocked(const FrameView& frame, bool second);
    // Forgets the binned pair: the next prepare builds it from the references in place.
    void dropBinnedLocked();
    bool loadLocked(int type);
    bool loadLocked(int type, const QString& folder);
    // The pairs kept in memory read from folder's files.
    void reloadStoredLocked(const QString& folder);
    // The record of type in folder read into ref and its pixel file opened, both checked against
    // each other: what loading reads from. False (logged) when either is missing or refused.
    bool openStored(int type, ReferenceFrame& ref, QFile& pixels, const QString& folder) const;
    bool saveLocked(int type);
    // Each pair's white level: the mean of light - dark in the middle of its field; 65535 for a
    // pair not in place. Set by a calibration and by reading the stored pairs, not by a copy.
    void updateScalesLocked();
    // The binned light of a calibrated pair stretched towards full scale, and m_binnedScale.
    void stretchBinnedLocked(bool second);

    QString m_folder;
    mutable std::mutex m_mutex;
    std::array<std::unique_ptr<ReferenceFrame>, TypeCount> m_refs;
    std::unique_ptr<ReferenceFrame> m_lightBinned, m_darkBinned;
    int m_binFactor = 0;
    int m_binnedWidth = 0, m_binnedHeight = 0;
    bool m_pairIsSecond = false;
    uint16_t m_scale = 65535;
    uint16_t m_scaleSecond = 65535;
    bool m_scaleSet = false, m_scaleSecondSet = false;
    // The white level the binned pair corrects with.
    uint16_t m_binnedScale = 65535;
    int m_writeError = 0;
};
