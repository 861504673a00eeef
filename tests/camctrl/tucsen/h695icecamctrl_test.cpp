// The Tucsen camera controller over the virtual driver: what openCamera writes for each
// instrument configuration, the log line of every setting wrapper, the frame wait and its
// abort, the start-failure clean-up, and the bring-up threads.

#include <gtest/gtest.h>

#include "h695icecamctrl.h"
#include "inith695icecamerathread.h"
#include "seth695iceaethread.h"
#include "useropts.h"

#include "logcapture.h"
#include "testappdir.h"
#include "tucam_test.h"

#include <QSignalSpy>

#include <chrono>
#include <functional>
#include <future>

using tucamtest::Model;

namespace {

// Result that scripted driver calls return in place of success; the tests use it only to make a
// chosen call fail.
constexpr uint32_t kFail = 0x80000000;

// Resets the virtual driver to one model, identity and camera count before each run. The open
// tests compare the call log straight after this with no clearing of their own, so the reset must
// leave that log empty.
void attach(Model model, const std::string& identity = "1234567890ABCDEFGHIJ", int cameras = 1)
{
    tucamtest::Config config;
    config.model = model;
    config.identity = identity;
    config.cameraCount = cameras;
    tucamtest::reset(config);
}

// The settings written since the log was cleared: "C<id>=<value>" for capabilities,
// "P<id>=<value>" for properties, "I<item>" for information reads.
std::vector<std::string> settingsWritten()
{
    // Each list has one entry per logged call, in call order and with repeats kept. For example,
    // FL9BW writes "P2=253" twice and both entries are expected.
    std::vector<std::string> out;
    for (const auto& call : tucamtest::callLog()) {
        // Arguments are cut to int before printing, so 253.0 prints as "253" and any fraction is
        // dropped from the comparison.
        auto number = [](double v) { return std::to_string(int(v)); };
        // Only value writes and information reads are kept. Getters, attribute reads and buffer
        // calls do not appear, so the expected lists show only what opening sets.
        if (call.function == "TUCAM_Capa_SetValue")
            out.push_back("C" + number(call.args[0]) + "=" + number(call.args[1]));
        else if (call.function == "TUCAM_Prop_SetValue")
            out.push_back("P" + number(call.args[0]) + "=" + number(call.args[1]));
        else if (call.function == "TUCAM_Dev_GetInfo")
            out.push_back("I" + number(call.args[0]));
    }
    return out;
}

// Stores the option and saves it through the same user options the controller reads. The value 7
// is the one the expected open sequences look for as "P34=7".
void setAverageGrayThd(int value)
{
    UserOpts* opts = UserOpts::getInstance();
    opts->setAverageGrayThd(value);
    opts->saveUserOptsByName(UserOpts::OPT_AverageGrayThd);
}

// Groups the authority types that share one model, one identity and one expected write sequence.
struct OpenCase {
    std::vector<int> authorityTypes;
    Model model;
    std::string identity;
    std::vector<std::string> written;
};

} // namespace

TEST(H695ICECamCtrl, OpenCameraWritesTheSettingsOfEachConfigurationGroup)
{
    // Must run before any controller opens, since the threshold written during opening comes from
    // this saved option.
    setAverageGrayThd(7);
    // A 20-character identity. With S20Mini and authority type 4 it adds "P34=7". Another
    // 20-character identity, or the 13-character one that shares its first ten characters, does
    // not.
    const std::string batch = "85042508161234567890";
    const std::vector<OpenCase> cases = {
        {{0, 2, 3, 5, 6, 9, 10, 13, 14, 18}, Model::Cam695, "1234567890ABCDEFGHIJ",
         {"C3=0", "P16=0", "P3=12", "C2=16", "P4=0"}},
        {{7, 8, 11, 12, 15, 16, 17}, Model::FL9BW, "1234567890ABCDEFGHIJ",
         {"C3=0", "P34=7", "P2=253", "P2=253", "P16=1", "P3=2", "C22=2", "C2=16", "P4=0"}},
        {{4}, Model::S20Mini, batch, {"C3=0", "I5", "P34=7", "P37=400", "P39=240", "C2=16", "P4=0"}},
        // Another batch skips the threshold but keeps both maxima.
        {{4}, Model::S20Mini, "1234567890ABCDEFGHIJ", {"C3=0", "I5", "P37=400", "P39=240", "C2=16", "P4=0"}},
        // Only a first half that matches counts: the batch followed by a shorter tail does not.
        {{4}, Model::S20Mini, "8504250816123", {"C3=0", "I5", "P37=400", "P39=240", "C2=16", "P4=0"}},
        {{1, 19, 20, -1}, Model::Cam695, "1234567890ABCDEFGHIJ", {"C3=0", "C2=16", "P4=0"}},
    };
    // Each authority type gets a fresh driver and a new controller, so every comparison starts
    // from an empty log. Every expected list begins with "C3=0" and ends with "C2=16", "P4=0".
    // Type -1 sits in the last group, which writes only those three.
    for (const OpenCase& c : cases) {
        for (int authorityType : c.authorityTypes) {
            attach(c.model, c.identity);
            H695ICECamCtrl ctrl;
            EXPECT_TRUE(ctrl.openCamera(authorityType)) << authorityType;
            EXPECT_EQ(settingsWritten(), c.written) << "authorityType " << authorityType << " identity " << c.identity;
            // Closing ends the driver so the next attach finds nothing open.
            ctrl.closeCamera();
        }
    }
}

TEST(H695ICECamCtrl, OnlyARefusedDefectPixelCorrectionFailsTheOpening)
{
    // Each "Function#id" script makes that one driver call fail whenever it carries that id. The
    // other calls keep succeeding.
    struct Case {
        int authorityType;
        Model model;
        std::string script;
        bool opened;
        // The log text the controller must write for the refused call, whether or not the opening
        // goes on.
        QString line;
    } cases[] = {
        {0, Model::Cam695, "TUCAM_Prop_SetValue#16", false, "设置DPC失败。"},
        {7, Model::FL9BW, "TUCAM_Prop_SetValue#16", false, "设置DPC失败。"},
        {0, Model::Cam695, "TUCAM_Prop_SetValue#3", true, "设置黑电平失败。"},
        {7, Model::FL9BW, "TUCAM_Prop_SetValue#3", true, "设置黑电平失败。"},
        {7, Model::FL9BW, "TUCAM_Capa_SetValue#22", true, "设置图像模式失败。"},
        {4, Model::S20Mini, "TUCAM_Prop_SetValue#37", true, "设置TUIDP_EXPOSUREMAX失败。"},
        {4, Model::S20Mini, "TUCAM_Prop_SetValue#39", true, "设置TUIDP_GAINMAX失败。"},
        {1, Model::Cam695, "TUCAM_Capa_SetValue#2", true, "设置位深失败。"},
        {1, Model::Cam695, "TUCAM_Prop_SetValue#4", true, "设置温度失败。"},
    };
    // Of all the cases, only a refused "P16" write (the defect pixel setting) turns openCamera
    // false. Black level, image mode, maxima, bit depth and temperature failures are logged and
    // the opening still succeeds.
    for (const Case& c : cases) {
        attach(c.model);
        tucamtest::failAlways(c.script, kFail);
        LogCapture log;
        H695ICECamCtrl ctrl;
        EXPECT_EQ(ctrl.openCamera(c.authorityType), c.opened) << c.script;
        EXPECT_TRUE(log.contains(c.line)) << c.script;
        // A failed opening leaves the device open, so each case still calls closeCamera before the
        // next attach.
        EXPECT_TRUE(tucamtest::state().open) << "the device stays open: " << c.script;
        ctrl.closeCamera();
    }
}

TEST(H695ICECamCtrl, WithoutACameraTheOpeningFailsWithItsTextsAndLeavesTheDriverClosed)
{
    // No camera attached. The identity "x" is never read because the open stops before any
    // information read.
    attach(Model::Cam695, "x", 0);
    LogCapture log;
    H695ICECamCtrl ctrl;
    EXPECT_FALSE(ctrl.openCamera(0));
    // indexOf gives -1 when the line is missing, so this assertion also proves the zero-count line
    // was logged. The next check requires the init failure line to come after it.
    const int count = log.indexOf("相机数量为0。");
    ASSERT_GE(count, 0);
    EXPECT_GT(log.indexOf("初始化Api失败。"), count);
    // No device open is logged, so the controller never tries one after the failed init.
    EXPECT_FALSE(log.contains("打开相机"));
    EXPECT_FALSE(tucamtest::state().apiInitialised);
    // initApi called on its own fails too while the driver has no camera; the code is compared
    // exactly as returned.
    EXPECT_EQ(ctrl.initApi(), uint32_t(0x80000105));
}

TEST(H695ICECamCtrl, ARefusedDeviceOpenReleasesTheDriver)
{
    attach(Model::Cam695);
    // Only the next device open is scripted to fail.
    tucamtest::scriptResults("TUCAM_Dev_Open", {kFail});
    LogCapture log;
    H695ICECamCtrl ctrl;
    EXPECT_FALSE(ctrl.openCamera(0));
    EXPECT_TRUE(log.contains("初始化Api成功。"));
    EXPECT_TRUE(log.contains("打开相机失败。"));
    // A refused open ends the driver exactly once and clears the handle, so a later attempt starts
    // from an uninitialised driver.
    EXPECT_EQ(tucamtest::calls("TUCAM_Api_Uninit").size(), 1u);
    EXPECT_FALSE(tucamtest::state().apiInitialised);
    EXPECT_EQ(ctrl.handle(), nullptr);
}

TEST(H695ICECamCtrl, OpenDeviceRefusesAnIndexBeyondTheCameraCount)
{
    attach(Model::Cam695);
    H695ICECamCtrl ctrl;
    ASSERT_EQ(ctrl.initApi(), TUCAMRET_SUCCESS);
    // With one camera, index 1 is refused before the driver is ever asked to open a device.
    EXPECT_EQ(ctrl.openDevice(1), uint32_t(0x80000311));
    EXPECT_TRUE(tucamtest::calls("TUCAM_Dev_Open").empty());
    EXPECT_EQ(ctrl.openDevice(0), TUCAMRET_SUCCESS);
    ctrl.closeDevice();
    // The second close finds no handle and does nothing, which is why only one driver close is
    // counted.
    ctrl.closeDevice();
    EXPECT_EQ(tucamtest::calls("TUCAM_Dev_Close").size(), 1u) << "a closed handle is not closed again";
    // Ends the driver left initialised by initApi above.
    ctrl.uninitApi();
}

TEST(H695ICECamCtrl, CloseCameraClosesOnceAndEndsTheDriverEachTime)
{
    attach(Model::Cam695);
    H695ICECamCtrl ctrl;
    ASSERT_TRUE(ctrl.openCamera(1));
    LogCapture log;
    // The first close logs both the device close and the driver end.
    ctrl.closeCamera();
    EXPECT_TRUE(log.contains("关闭相机成功。"));
    EXPECT_TRUE(log.contains("反初始化Api成功。"));
    log.clear();
    tucamtest::scriptResults("TUCAM_Api_Uninit", {kFail});
    // The second close has no device left, so no close success is logged. The driver end is still
    // attempted, and its scripted failure is logged.
    ctrl.closeCamera();
    EXPECT_FALSE(log.contains("关闭相机成功。"));
    EXPECT_TRUE(log.contains("反初始化Api失败。"));
    EXPECT_EQ(tucamtest::calls("TUCAM_Dev_Close").size(), 1u);
}

namespace {

// One setting wrapper, the driver call it makes, and the log texts it must or must not write.
struct WrapperCase {
    const char* name;
    // Setters return 0.0 and only getters' results are checked. getBinning and getLeftLevel add
    // 1.0, so a zero from them reads as 1.0.
    std::function<double(H695ICECamCtrl&)> call;
    std::string script;       // the driver call the wrapper makes
    const char* success;      // nullptr: the wrapper logs nothing on success
    const char* failure;      // nullptr: nothing on failure
};

const std::vector<WrapperCase>& wrapperCases()
{
    using C = H695ICECamCtrl;
    // Built once and shared by every iteration. Success texts that carry a set value, like "20"
    // for the exposure, pin the logged value. Getter texts stop before the value, so any reading
    // the virtual camera gives passes. setAutoExposure(2) logs nothing on success, and
    // setAutoLevels logs nothing either way. The allocBuffer case releases at once so no buffer
    // outlives it.
    static const std::vector<WrapperCase> cases = {
        {"setResolution", [](C& c) { c.setResolution(0); return 0.0; }, "TUCAM_Capa_SetValue#0", "设置分辨率成功。分辨率： 0", "设置分辨率失败。"},
        {"getResolution", [](C& c) { return double(c.getResolution()); }, "TUCAM_Capa_GetValue#0", "获取分辨率成功。分辨率：", "获取分辨率失败。"},
        {"setBitDepth", [](C& c) { c.setBitDepth(16); return 0.0; }, "TUCAM_Capa_SetValue#2", "设置位深成功。位深： 16", "设置位深失败。"},
        {"setAutoExposureOn", [](C& c) { c.setAutoExposure(1); return 0.0; }, "TUCAM_Capa_SetValue#3", "自动曝光打开成功。", "自动曝光设置失败。"},
        {"setAutoExposureOff", [](C& c) { c.setAutoExposure(0); return 0.0; }, "TUCAM_Capa_SetValue#3", "自动曝光关闭成功。", "自动曝光设置失败。"},
        {"setAutoExposureOnce", [](C& c) { c.setAutoExposure(2); return 0.0; }, "TUCAM_Capa_SetValue#3", nullptr, "自动曝光设置失败。"},
        {"getAutoExposure", [](C& c) { return double(c.getAutoExposure()); }, "TUCAM_Capa_GetValue#3", "获取自动曝光成功。自动曝光：", "获取自动曝光失败。"},
        {"setHorizontalMirror", [](C& c) { c.setHorizontalMirror(1); return 0.0; }, "TUCAM_Capa_SetValue#4", "设置水平镜像成功。", "设置水平镜像失败。"},
        {"setVerticalMirror", [](C& c) { c.setVerticalMirror(0); return 0.0; }, "TUCAM_Capa_SetValue#5", "设置垂直镜像成功。", "设置垂直镜像失败。"},
        {"setAutoLevels", [](C& c) { c.setAutoLevels(3); return 0.0; }, "TUCAM_Capa_SetValue#8", nullptr, nullptr},
        {"getAutoLevels", [](C& c) { return double(c.getAutoLevels()); }, "TUCAM_Capa_GetValue#8", "获取自动色阶状态成功。", "获取自动色阶状态失败。"},
        {"getAutoLevelsAttr", [](C& c) { c.getAutoLevelsAttr(); return 0.0; }, "TUCAM_Capa_GetAttr#8", "获取自动色阶成功。", "获取自动色阶失败。"},
        {"setHistogramEnabled", [](C& c) { c.setHistogramEnabled(1); return 0.0; }, "TUCAM_Capa_SetValue#10", "设置直方图使能/失能成功。", "设置直方图使能/失能失败。"},
        {"getExposureMode", [](C& c) { return double(c.getExposureMode()); }, "TUCAM_Capa_GetValue#36", "获取模式曝光成功。模式：", "获取曝光模式失败。"},
        {"setExposureMode", [](C& c) { c.setExposureMode(1); return 0.0; }, "TUCAM_Capa_SetValue#36", "设置模式曝光成功。模式： 1", "设置曝光模式失败。"},
        {"setBinning", [](C& c) { c.setBinning(2); return 0.0; }, "TUCAM_Capa_SetValue#37", "设置Binning成功。Binning： 2", "设置Binning失败。"},
        {"getBinning", [](C& c) { return double(c.getBinning()) + 1.0; }, "TUCAM_Capa_GetValue#37", "获取Binning成功。Binning：", "获取Binning失败。"},
        {"setGain", [](C& c) { c.setGain(3.0); return 0.0; }, "TUCAM_Prop_SetValue#0", "设置增益成功。增益： 3", "设置增益失败。"},
        {"getGain", [](C& c) { return c.getGain(); }, "TUCAM_Prop_GetValue#0", "获取增益成功。增益：", "获取增益失败。"},
        {"getGainAttr", [](C& c) { return c.getGainAttr().dbValMax; }, "TUCAM_Prop_GetAttr#0", nullptr, "获取增益属性失败。"},
        {"setExposureTime", [](C& c) { c.setExposureTime(20.0); return 0.0; }, "TUCAM_Prop_SetValue#1", "设置曝光时间成功。曝光时间： 20", "设置曝光时间失败。"},
        {"getExposureTime", [](C& c) { return c.getExposureTime(); }, "TUCAM_Prop_GetValue#1", "获取曝光时间成功。曝光时间：", "获取曝光时间失败。"},
        {"getExposureAttr", [](C& c) { return c.getExposureAttr().dbValMax; }, "TUCAM_Prop_GetAttr#1", "最大曝光时间：", "获取曝光时间属性失败。"},
        {"setAutoExposureTarget", [](C& c) { c.setAutoExposureTarget(200); return 0.0; }, "TUCAM_Prop_SetValue#2", "设置目标曝光成功。模式： 200", "设置目标曝光失败。"},
        {"setBlackLevel", [](C& c) { c.setBlackLevel(5); return 0.0; }, "TUCAM_Prop_SetValue#3", "设置黑电平成功。", "设置黑电平失败。"},
        {"setTemperature", [](C& c) { c.setTemperature(0); return 0.0; }, "TUCAM_Prop_SetValue#4", "设置温度成功。", "设置温度失败。"},
        {"getTemperature", [](C& c) { return c.getTemperature(); }, "TUCAM_Prop_GetValue#4", nullptr, "获取温度失败。"},
        {"setGamma", [](C& c) { c.setGamma(90.0); return 0.0; }, "TUCAM_Prop_SetValue#8", "设置Gamma成功。Gamma： 90", "设置Gamma失败。"},
        {"getGamma", [](C& c) { return c.getGamma(); }, "TUCAM_Prop_GetValue#8", "获取Gamma成功。Gamma：", "获取Gamma失败。"},
        {"getGammaAttr", [](C& c) { return c.getGammaAttr().dbValMax; }, "TUCAM_Prop_GetAttr#8", "最大Gamma：", "获取Gamma属性失败。"},
        {"setContrast", [](C& c) { c.setContrast(100.0); return 0.0; }, "TUCAM_Prop_SetValue#9", "设置对比度成功。对比度： 100", "设置对比度失败。"},
        {"getContrast", [](C& c) { return c.getContrast(); }, "TUCAM_Prop_GetValue#9", "获取对比度成功。对比度：", "获取对比度失败。"},
        {"getContrastAttr", [](C& c) { return c.getContrastAttr().dbValMax; }, "TUCAM_Prop_GetAttr#9", "最小对比度：", "获取对比度属性失败。"},
        {"setLeftLevel", [](C& c) { c.setLeftLevel(10.0); return 0.0; }, "TUCAM_Prop_SetValue#10", "设置左色阶值成功。 左色阶值： 10", "设置左色阶值失败。"},
        {"getLeftLevel", [](C& c) { return c.getLeftLevel() + 1.0; }, "TUCAM_Prop_GetValue#10", "获取左色阶值成功。 左色阶值:", "获取左色阶值失败。"},
        {"getLeftLevelAttr", [](C& c) { return c.getLeftLevelAttr().dbValMax; }, "TUCAM_Prop_GetAttr#10", "获取左色阶属性成功。", "获取左色阶属性失败。"},
        {"setRightLevel", [](C& c) { c.setRightLevel(60000.0); return 0.0; }, "TUCAM_Prop_SetValue#11", "设置右色阶值成功。 右色阶值： 60000", "设置右色阶值失败。"},
        {"getRightLevel", [](C& c) { return c.getRightLevel(); }, "TUCAM_Prop_GetValue#11", "获取右色阶值成功。 右色阶值:", "获取右色阶值失败。"},
        {"getRightLevelAttr", [](C& c) { return c.getRightLevelAttr().dbValMax; }, "TUCAM_Prop_GetAttr#11", "最大值：", "获取右色阶属性失败。"},
        {"setExposureThreshold", [](C& c) { c.setExposureThreshold(5.0); return 0.0; }, "TUCAM_Prop_SetValue#34", "设置曝光阈值成功。 曝光阈值: 5", "设置曝光阈值失败。"},
        {"getExposureThreshold", [](C& c) { return c.getExposureThreshold(); }, "TUCAM_Prop_GetValue#34", "获取曝光阈值成功。 曝光阈值:", "获取曝光阈值失败。"},
        {"setROI", [](C& c) { c.setROI(TUCAM_ROI_ATTR {1, 0, 36, 372, 336}); return 0.0; }, "TUCAM_Cap_SetROI", "设置ROI成功。", "设置ROI失败。"},
        {"getInfo", [](C& c) { char t[64] = {}; TUCAM_VALUE_INFO i {0, 0, t, 64}; return double(c.getInfo(i).size()); }, "TUCAM_Dev_GetInfo#5", "获取Info成功。 \"1234567890ABCDEFGHIJ\"", "获取Info失败。"},
        {"abortWait", [](C& c) { c.abortWait(); return 0.0; }, "TUCAM_Buf_AbortWait", "中断等待成功。", "中断等待失败。"},
        {"stopCapture", [](C& c) { c.stopCapture(); return 0.0; }, "TUCAM_Cap_Stop", "采集停止成功。", "采集停止失败。"},
        {"releaseBuffer", [](C& c) { c.releaseBuffer(); return 0.0; }, "TUCAM_Buf_Release", "释放缓存成功。", "释放缓存失败。"},
        {"allocBuffer", [](C& c) { TUCAM_FRAME f {}; c.allocBuffer(&f); c.releaseBuffer(); return 0.0; }, "TUCAM_Buf_Alloc", "申请内存空间成功。", "申请内存空间失败。"},
        {"getTrigger", [](C& c) { c.getTrigger(); return 0.0; }, "TUCAM_Cap_GetTrigger", "获取触发方式成功。", "获取触发方式失败。"},
        {"setTrigger", [](C& c) { c.setTrigger(TUCAM_TRIGGER_ATTR {0, 0, 0, 0, 1, 1}); return 0.0; }, "TUCAM_Cap_SetTrigger", "设置触发方式成功。", "设置触发方式失败。"},
    };
    // The same static vector is returned on every call.
    return cases;
}

} // namespace

TEST(H695ICECamCtrl, EachWrapperLogsItsSuccessAndFailureAndAFailedGetterGivesZero)
{
    for (const WrapperCase& c : wrapperCases()) {
        for (bool fails : {false, true}) {
            // FL9BW opened with authority type 1, which writes only the base settings. The failure
            // is scripted after opening so the opening itself is not affected.
            attach(Model::FL9BW);
            H695ICECamCtrl ctrl;
            ASSERT_TRUE(ctrl.openCamera(1));
            if (fails)
                tucamtest::failAlways(c.script, kFail);
            // Capture starts after opening, so only the wrapper's own lines are seen.
            LogCapture log;
            const double value = c.call(ctrl);
            const char* expected = fails ? c.failure : c.success;
            const char* other = fails ? c.success : c.failure;
            // All captured lines joined into one string, shown when a check fails.
            const std::string lines = log.lines().join(" | ").toStdString();
            if (expected) {
                EXPECT_TRUE(log.contains(QString::fromUtf8(expected))) << c.name << (fails ? " failing: " : ": ") << lines;
            } else {
                // A wrapper with no text for this outcome must log nothing at all.
                EXPECT_TRUE(log.lines().isEmpty()) << c.name << ": " << lines;
            }
            // The opposite outcome's text must be absent, so a success never also writes the
            // failure line, and the reverse.
            if (other) {
                EXPECT_FALSE(log.contains(QString::fromUtf8(other))) << c.name;
            }
            // getTrigger's result is thrown away inside its case, so it is excluded. For the
            // attribute getters the checked value is dbValMax, and for getInfo the string size;
            // each must be zero on failure.
            if (fails && QString(c.name).startsWith("get") && QString(c.name) != "getTrigger") {
                // These two cases add 1.0, so a failed call returning 0 reads as 1.0 here.
                const bool offset = QString(c.name) == "getBinning" || QString(c.name) == "getLeftLevel";
                EXPECT_EQ(value, offset ? 1.0 : 0.0) << c.name << " gives 0 when the driver fails";
            }
            ctrl.closeCamera();
        }
    }
}

TEST(H695ICECamCtrl, AnAbortFromAnotherThreadEndsAFrameWaitWithinMilliseconds)
{
    attach(Model::Cam695);
    H695ICECamCtrl ctrl;
    ASSERT_TRUE(ctrl.openCamera(0));
    // An exposure of 3,600,000 ms (one hour) means no frame can end the wait before the abort
    // does.
    ctrl.setResolution(7);
    ctrl.setExposureTime(3600000.0);
    TUCAM_FRAME frame {};
    frame.ucFormatGet = TUFRM_FMT_RAW;
    frame.uiRsdSize = 1;
    ASSERT_TRUE(ctrl.m_StartWaitFrame(&frame));
    // The wait runs on its own thread so this thread can abort it.
    auto waiter = std::async(std::launch::async, [&] { return ctrl.m_WaitForFrame(&frame); });
    // Polls for up to 5000 ms until the virtual driver holds one pending wait, so the abort lands
    // during the wait and not before it.
    ASSERT_TRUE(waitFor([] { return tucamtest::state().pendingWaits == 1; }, 5000));
    LogCapture log;
    const auto aborted = std::chrono::steady_clock::now();
    ctrl.abortWait();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    // The aborted wait returns the driver's code unchanged.
    EXPECT_EQ(waiter.get(), 0x80000207u);
    // Timed from just before the abort: the waiter has to return within 500 ms of it.
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::milliseconds(500));
    EXPECT_TRUE(log.contains("中断等待成功。"));
    const auto waits = tucamtest::calls("TUCAM_Buf_WaitForFrame");
    ASSERT_EQ(waits.size(), 1u);
    // The wait was seconds long: the abort, not its end, let it go.
    EXPECT_GE(waits[0].args[0], 10000.0);

    // Every exit path may stop and release twice (stopAll, then the loop's own clean-up).
    ctrl.stopAll();
    // Stop and release are repeated after stopAll. They must still log success and leave nothing
    // capturing or allocated.
    ctrl.stopCapture();
    ctrl.releaseBuffer();
    EXPECT_TRUE(log.contains("采集停止成功。"));
    EXPECT_TRUE(log.contains("释放缓存成功。"));
    EXPECT_FALSE(tucamtest::state().capturing);
    EXPECT_FALSE(tucamtest::state().bufferAllocated);
    ctrl.closeCamera();
}

TEST(H695ICECamCtrl, AFrameRunDeliversFramesOfTheRequestedRegion)
{
    attach(Model::FL9BW);
    H695ICECamCtrl ctrl;
    // FL9BW with authority type 7, the configuration group that sets the image mode on opening.
    ASSERT_TRUE(ctrl.openCamera(7));
    ctrl.setBinning(5);
    ctrl.setExposureTime(5.0);
    // The delivered frame must match the 372 by 336 given as the last two fields here.
    ctrl.setROI(TUCAM_ROI_ATTR {1, 0, 36, 372, 336});
    TUCAM_FRAME frame {};
    frame.ucFormatGet = TUFRM_FMT_RAW;
    frame.uiRsdSize = 1;
    ASSERT_TRUE(ctrl.m_StartWaitFrame(&frame));
    // Both waits of the run must return 1, so the run keeps delivering after its first frame.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(ctrl.m_WaitForFrame(&frame), 1u);
    EXPECT_EQ(frame.usWidth, 372);
    EXPECT_EQ(frame.usHeight, 336);
    EXPECT_NE(frame.pBuffer, nullptr);
    ctrl.stopAll();
    ctrl.closeCamera();
}

TEST(H695ICECamCtrl, AFailedStartReleasesTheBufferAndAFailedAllocationStartsNothing)
{
    attach(Model::Cam695);
    H695ICECamCtrl ctrl;
    ASSERT_TRUE(ctrl.openCamera(0));
    TUCAM_FRAME frame {};
    {
        tucamtest::clearCallLog();
        // Only the next capture start fails.
        tucamtest::scriptResults("TUCAM_Cap_Start", {kFail});
        LogCapture log;
        EXPECT_FALSE(ctrl.m_StartWaitFrame(&frame));
        EXPECT_TRUE(log.contains("TUCAM_Cap_Start failed."));
        std::vector<std::string> order;
        for (const auto& call : tucamtest::callLog())
            order.push_back(call.function);
        // The buffer allocated for the run is released when the start fails, and nothing else is
        // called in between.
        EXPECT_EQ(order, (std::vector<std::string> {"TUCAM_Buf_Alloc", "TUCAM_Cap_Start", "TUCAM_Buf_Release"}));
        EXPECT_FALSE(tucamtest::state().bufferAllocated);
    }
    {
        tucamtest::clearCallLog();
        // With allocation refused, the start is never attempted.
        tucamtest::scriptResults("TUCAM_Buf_Alloc", {kFail});
        LogCapture log;
        EXPECT_FALSE(ctrl.m_StartWaitFrame(&frame));
        EXPECT_TRUE(log.contains("TUCAM_Buf_Alloc failed."));
        EXPECT_TRUE(tucamtest::calls("TUCAM_Cap_Start").empty());
    }
    // Neither failure leaves state that blocks the next run.
    EXPECT_TRUE(ctrl.m_StartWaitFrame(&frame)) << "a later run starts normally";
    EXPECT_EQ(tucamtest::calls("TUCAM_Cap_Start").back().args[0], 0.0) << "sequence mode";
    ctrl.stopAll();
    ctrl.closeCamera();
}

TEST(H695ICECamCtrl, SharedStateStartsAsTheThreadsExpect)
{
    attach(Model::Cam695);
    H695ICECamCtrl ctrl;
    // The starting values the threads read before anything sets them.
    EXPECT_FALSE(ctrl.isRunning);
    EXPECT_TRUE(ctrl.isFocusStop);
    EXPECT_TRUE(ctrl.singleCaptureVisible);
    // The stretch starts at 65535, the full 16-bit range.
    EXPECT_EQ(ctrl.frameStore().stretchHigh, 65535);
    // Matches the capture test, where 301 over-exposed pixels add an "_OE.tif" and 300 do not.
    EXPECT_EQ(ctrl.overExposureThreshold, 300);
    EXPECT_EQ(ctrl.ffcScale, 65535);
    EXPECT_EQ(ctrl.frameStore().currentFrame(), nullptr);
    // All three semaphores start empty, so the first acquire on each waits for a release.
    EXPECT_EQ(ctrl.semCap.available(), 0);
    EXPECT_EQ(ctrl.sem1.available(), 0);
    EXPECT_EQ(ctrl.sem2.available(), 0);
    EXPECT_DOUBLE_EQ(ctrl.histLevelPercent, 0.001);
    // getInstance hands out one shared controller, which the bring-up threads below also use.
    EXPECT_EQ(H695ICECamCtrl::getInstance(), H695ICECamCtrl::getInstance());
}

TEST(BringUpThreads, TheCameraThreadReportsAFailedOpeningBySignal)
{
    struct Case {
        int cameras;
        int errorSignals;
    } cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        attach(Model::Cam695, "1234567890ABCDEFGHIJ", c.cameras);
        LogCapture log;
        InitH695ICECameraThread thread(0);
        QSignalSpy errors(&thread, &InitH695ICECameraThread::sig_CamErrorOccur);
        thread.start();
        // Up to 10 s for the thread to finish opening or failing.
        ASSERT_TRUE(thread.wait(10000));
        EXPECT_EQ(errors.count(), c.errorSignals);
        EXPECT_EQ(log.contains("初始化和打开H695ICE相机失败。"), c.errorSignals == 1);
        // The thread opened the shared instance, so it is closed here to let the next case start
        // from a closed driver.
        H695ICECamCtrl::getInstance()->closeCamera();
    }
}

TEST(BringUpThreads, TheAutoExposureThreadWritesItsValue)
{
    attach(Model::Cam695);
    H695ICECamCtrl* ctrl = H695ICECamCtrl::getInstance();
    // The shared instance is opened here because the thread writes through it.
    ASSERT_TRUE(ctrl->openCamera(1));
    // Clearing after opening keeps the opening's own auto-exposure write out of the count.
    tucamtest::clearCallLog();
    SetH695ICEAEThread thread;
    thread.aeVal = 1;
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    // Calls are filtered by function and by the auto-exposure id, so exactly one write with the
    // thread's aeVal of 1 must remain.
    const auto writes = tucamtest::calls("TUCAM_Capa_SetValue", TUIDC_ATEXPOSURE);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].args[1], 1.0);
    ctrl->closeCamera();
}
