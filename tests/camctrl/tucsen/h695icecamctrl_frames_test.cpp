// The controller's frame operations as the program reaches them: references taken from the
// preview and found again at the next start, the clean-up of the colour-marker cabinets, the
// file set of a capture saved through the controller, and the checked image index.

#include <gtest/gtest.h>

#include "apppaths.h"
#include "cabinetstate.h"
#include "h695icecamctrl.h"
#include "useropts.h"

#include "testappdir.h"
#include "tucam_test.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

QString correctionFolder()
{
    return AppPaths::appDir() + "/CorrectionData";
}

void emptyCorrectionFolder()
{
    QDir(correctionFolder()).removeRecursively();
}

void setColorMarkerVisible(bool on)
{
    UserOpts* o = UserOpts::getInstance();
    o->setColorMarkerVisible(on);
    o->saveUserOptsByName(UserOpts::OPT_ColorMarkerVisible);
}

// One frame of the virtual camera at the given resolution index, held in the caller's record.
class OneFrame {
public:
    OneFrame(H695ICECamCtrl& ctrl, int resolution, double exposureMs = 10) : m_ctrl(ctrl)
    {
        ctrl.setResolution(resolution);
        ctrl.setExposureTime(exposureMs);
        record.ucFormatGet = TUFRM_FMT_RAW;
        record.uiRsdSize = 1;
        EXPECT_TRUE(ctrl.m_StartWaitFrame(&record));
        EXPECT_EQ(ctrl.m_WaitForFrame(&record), TUCAMRET_SUCCESS);
    }
    ~OneFrame() { m_ctrl.stopAll(); }
    TUCAM_FRAME record {};

private:
    H695ICECamCtrl& m_ctrl;
};

// The white plate alone under the white light, as a calibration's bright references need it;
// the sample back in place at the end of the scope.
class PlateAlone {
public:
    PlateAlone() { set(false); }
    ~PlateAlone() { set(true); }

private:
    static void set(bool sample)
    {
        vcab::CabinetState::instance().update([sample](vcab::CabinetSnapshot& s) {
            s.sampleInPlace = sample;
            s.lamps = sample ? 0u : uint32_t(vcab::LampSource);
        });
    }
};

// Inside a PlateAlone: the bright reference of the lit plate, then the dark one with the light
// out, as a calibration takes them.
void takePair(H695ICECamCtrl& ctrl, int resolution, double exposureMs = 10)
{
    {
        OneFrame frame(ctrl, resolution, exposureMs);
        ctrl.frameStore().setCurrentFrame(&frame.record);
        EXPECT_TRUE(ctrl.getStandardImage());
        ctrl.frameStore().clearCurrentFrame();
    }
    vcab::CabinetState::instance().update([](vcab::CabinetSnapshot& s) { s.lamps = 0; });
    {
        OneFrame frame(ctrl, resolution, exposureMs);
        ctrl.frameStore().setCurrentFrame(&frame.record);
        EXPECT_TRUE(ctrl.getDarkImage());
        ctrl.frameStore().clearCurrentFrame();
    }
    vcab::CabinetState::instance().update([](vcab::CabinetSnapshot& s) { s.lamps = vcab::LampSource; });
}

} // namespace

TEST(H695ICECamCtrlFrames, ReferencesTakenFromThePreviewAreLoadedAtTheNextStart)
{
    const PlateAlone plate;
    emptyCorrectionFolder();
    setColorMarkerVisible(false);
    tucamtest::reset();
    H695ICECamCtrl first;
    ASSERT_TRUE(first.openCamera(0));
    takePair(first, 0);
    {
        OneFrame frame(first, 0);
        first.frameStore().setCurrentFrame(&frame.record);
        EXPECT_TRUE(first.getStandardImageFor535());
        EXPECT_TRUE(first.getDarkImageFor590());
        first.frameStore().clearCurrentFrame();
    }
    EXPECT_TRUE(first.isAlreadyFFC());
    EXPECT_FALSE(first.references.isPresent(FlatFieldReferences::Light535)) << "types 2 to 7 stay on disk only";
    EXPECT_TRUE(QFile::exists(correctionFolder() + "/LightFrameData535.data"));

    H695ICECamCtrl next;
    EXPECT_TRUE(next.isAlreadyFFC());
    EXPECT_TRUE(next.references.isPresent(FlatFieldReferences::Dark590));
    EXPECT_FALSE(next.references.isPresent(FlatFieldReferences::Light590));
    EXPECT_FALSE(next.references.isPresent(FlatFieldReferences::Light535));
    {
        // A binned frame gets a binned pair of its own size.
        OneFrame binned(first, 1);
        EXPECT_TRUE(next.applyFFC(&binned.record));
        EXPECT_EQ(next.references.ffcBinFactor(), 2);
        EXPECT_EQ(next.references.binnedLight()->width(), binned.record.usWidth);
    }
    next.resetFFC();
    EXPECT_FALSE(next.isAlreadyFFC());
    first.closeCamera();
}

// A bright reference of the sample, or of the plate unlit, is refused: the references taken
// before and their files stay as they are.
TEST(H695ICECamCtrlFrames, ABrightReferenceThatIsNoFlatFieldIsRefused)
{
    emptyCorrectionFolder();
    setColorMarkerVisible(false);
    tucamtest::reset();
    H695ICECamCtrl ctrl;
    ASSERT_TRUE(ctrl.openCamera(0));
    const QString lightFile = correctionFolder() + "/pBufferLight.data";
    {
        const PlateAlone plate;
        takePair(ctrl, 0);
        // A dark reference of the lit plate: the pair would have nothing to correct with.
        OneFrame frame(ctrl, 0);
        ctrl.frameStore().setCurrentFrame(&frame.record);
        EXPECT_FALSE(ctrl.getDarkImage());
        ctrl.frameStore().clearCurrentFrame();
    }
    ASSERT_TRUE(ctrl.isAlreadyFFC());
    auto bytes = [&] {
        QFile file(lightFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray stored = bytes();
    ASSERT_FALSE(stored.isEmpty());
    const std::unique_ptr<ReferenceFrame> before = ctrl.references.reference(FlatFieldReferences::Light);
    struct Case {
        const char* what;
        bool sample;
        uint32_t lamps;
    };
    for (const Case c : {Case{"a gel on the plate", true, uint32_t(vcab::LampSource)}, Case{"the light off", false, 0u}}) {
        vcab::CabinetState::instance().update([c](vcab::CabinetSnapshot& s) {
            s.sampleInPlace = c.sample;
            s.lamps = c.lamps;
        });
        OneFrame frame(ctrl, 0);
        ctrl.frameStore().setCurrentFrame(&frame.record);
        EXPECT_FALSE(ctrl.getStandardImage()) << c.what;
        EXPECT_FALSE(ctrl.getStandardImageFor590()) << c.what;
        ctrl.frameStore().clearCurrentFrame();
        EXPECT_EQ(bytes(), stored) << c.what;
        EXPECT_FALSE(QFile::exists(correctionFolder() + "/pBufferLight590.data")) << c.what;
        EXPECT_TRUE(ctrl.isAlreadyFFC()) << c.what;
        EXPECT_EQ(ctrl.references.reference(FlatFieldReferences::Light)->buffer, before->buffer) << c.what;
    }
    vcab::CabinetState::instance().update([](vcab::CabinetSnapshot& s) {
        s.sampleInPlace = true;
        s.lamps = 0;
    });
    ctrl.closeCamera();
}

TEST(H695ICECamCtrlFrames, ColourMarkerCabinetsKeepTheCorrectionPairWithOrWithoutTheirOwn)
{
    // The colour marker's own references missing is no reason to drop the standard pair.
    const PlateAlone plate;
    for (const bool with535 : {false, true}) {
        SCOPED_TRACE(with535);
        emptyCorrectionFolder();
        setColorMarkerVisible(false);
        tucamtest::reset();
        {
            H695ICECamCtrl taker;
            ASSERT_TRUE(taker.openCamera(0));
            // Binned 4 x 4: a short exposure keeps the lit plate below full scale.
            takePair(taker, 2, 1);
            OneFrame frame(taker, 2, 1);
            taker.frameStore().setCurrentFrame(&frame.record);
            if (with535)
                taker.getStandardImageFor535();
            taker.frameStore().clearCurrentFrame();
            taker.closeCamera();
        }
        setColorMarkerVisible(true);
        H695ICECamCtrl ctrl;
        EXPECT_FALSE(QDir(correctionFolder()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(ctrl.isAlreadyFFC());
        EXPECT_FALSE(ctrl.isFFC);
    }
    setColorMarkerVisible(false);
}

TEST(H695ICECamCtrlFrames, ACaptureSavedThroughTheControllerWritesItsFileSet)
{
    tucamtest::reset();
    H695ICECamCtrl ctrl;
    ASSERT_TRUE(ctrl.openCamera(0));
    UserOpts* o = UserOpts::getInstance();
    o->setImageSavePath(AppPaths::appDir() + "/Saved");
    o->saveUserOptsByName(UserOpts::OPT_ImageSavePath);
    o->setIsExposure(true);
    o->saveUserOptsByName(UserOpts::OPT_IsExposure);
    ctrl.setExpName("WBS-files");
    const QString date = QDate::currentDate().toString("yyyy-MM-dd");
    const QString a = AppPaths::appDir() + "/Images/" + date + "/WBS-files/";
    const QString b = AppPaths::appDir() + "/Saved/" + date + "/WBS-files/";

    struct Case {
        int kind;
        int marked;          // over-exposed pixels in the mask
        QStringList inA;     // suffixes of the files written in folder A
        QStringList inB;
    } cases[] = {
        {1, 301, {".data", ".tif", "_OE.tif"}, {".tif"}},
        {1, 300, {".data", ".tif"}, {".tif"}},
        {0, 5000, {"_Marker.tif"}, {"_Marker.tif"}},
        {2, 0, {"_Merge.tif"}, {"_Merge.tif"}},
    };
    OneFrame frame(ctrl, 2);
    const size_t pixels = size_t(frame.record.usWidth) * frame.record.usHeight;
    size_t histograms = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QDir(a).removeRecursively();
        QDir(b).removeRecursively();
        auto mask = std::make_shared<std::vector<uint8_t>>(pixels, 0);
        std::fill(mask->begin(), mask->begin() + c.marked, 1);
        ctrl.frameStore().setOverExposureSum(std::move(mask));
        const QString path = ctrl.saveWBImages(&frame.record, c.kind == 1, c.kind);
        ++histograms;
        EXPECT_EQ(size_t(ctrl.frameStore().histogramCount()), histograms);
        const QString stem = QFileInfo(path).fileName().section('_', 0, 0).section('.', 0, 0);
        auto suffixes = [&](const QString& dir) {
            QStringList out;
            for (const QString& f : QDir(dir).entryList(QDir::Files, QDir::Name))
                out << f.mid(stem.size());
            return out;
        };
        EXPECT_EQ(suffixes(a), c.inA);
        EXPECT_EQ(suffixes(b), c.inB);
        EXPECT_EQ(path.endsWith("_OE.tif"), c.inA.contains("_OE.tif"));
    }
    o->setIsExposure(false);
    o->saveUserOptsByName(UserOpts::OPT_IsExposure);
    ctrl.closeCamera();
}

TEST(H695ICECamCtrlFrames, TheShownImageIndexIsCheckedAgainstTheFrameList)
{
    tucamtest::reset();
    H695ICECamCtrl ctrl;
    ASSERT_TRUE(ctrl.openCamera(0));
    TsFrameStore& store = ctrl.frameStore();
    {
        OneFrame frame(ctrl, 2);
        store.appendFrame(TsFrame::copyOf(&frame.record));
    }
    struct Case { int index; bool ok; } cases[] = {{0, true}, {1, false}, {-1, false}};
    for (const Case& c : cases) {
        store.currentImageIndex = c.index;
        EXPECT_EQ(store.updateStretchFrame(100, 200), c.ok) << c.index;
    }
    ASSERT_NE(store.stretchFrame(), nullptr);
    store.clearFrameCaches();
    EXPECT_EQ(store.frameCount(), 0);
    EXPECT_EQ(store.stretchFrame(), nullptr);
    ctrl.closeCamera();
}

// The shown stretch takes turns in two buffers: a buffer is refilled once no reader holds it,
// and a frame a reader still holds keeps its pixels whatever the slider does.
TEST(H695ICECamCtrlFrames, TheShownStretchReusesOnlyBuffersNoReaderHolds)
{
    tucamtest::reset();
    H695ICECamCtrl ctrl;
    ASSERT_TRUE(ctrl.openCamera(0));
    TsFrameStore& store = ctrl.frameStore();
    TsFramePtr source;
    {
        OneFrame frame(ctrl, 2);
        source = TsFrame::copyOf(&frame.record);
    }
    ASSERT_NE(source, nullptr);
    store.appendFrame(source);
    store.currentImageIndex = 0;
    auto pixels = [](const TsFramePtr& f) {
        const FrameView v = f->view();
        return std::vector<uint16_t>(v.pixels, v.pixels + v.count());
    };
    auto expected = [&](int low, int high) {
        std::shared_ptr<TsFrame> copy = source->clone();
        stretchLevels(copy->view(), low, high);
        return pixels(copy);
    };

    ASSERT_TRUE(store.updateStretchFrame(100, 200));
    const uint16_t* first = store.stretchFrame()->view().pixels;
    ASSERT_TRUE(store.updateStretchFrame(300, 400));
    ASSERT_TRUE(store.updateStretchFrame(500, 900));
    EXPECT_EQ(store.stretchFrame()->view().pixels, first) << "the first buffer, no longer held, is refilled";
    EXPECT_EQ(pixels(store.stretchFrame()), expected(500, 900));

    const TsFramePtr held = store.stretchFrame();
    const std::vector<uint16_t> heldPixels = pixels(held);
    for (int low : {10, 20, 30, 40}) {
        ASSERT_TRUE(store.updateStretchFrame(low, 3000));
        EXPECT_NE(store.stretchFrame()->view().pixels, held->view().pixels);
        EXPECT_EQ(pixels(store.stretchFrame()), expected(low, 3000));
    }
    EXPECT_EQ(pixels(held), heldPixels) << "a frame a reader holds is never written";
    EXPECT_EQ(pixels(source), pixels(store.frameAt(0))) << "the captured frame is untouched";
    store.clearFrameCaches();
    EXPECT_EQ(store.stretchFrame(), nullptr);
    ctrl.closeCamera();
}
