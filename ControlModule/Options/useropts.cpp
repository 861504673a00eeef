/*
 * Defines the user option store: the entry table that ties each option index to its INI key and
 * member, the limits a load enforces, and the start-up defaults. getInstance builds one
 * process-wide UserOpts on Ini/userOption.ini. Its constructor installs the limits and takes the
 * members' initial values as the values in force. It then ties refused saves to the property
 * notify signals and loads a fixed set of options. Other options load and save only when callers
 * ask, by index or through the grouped focus and multi-capture helpers. histLevelPercent skips the
 * table rules on load and uses its own range check, writing its default back when the key holds no
 * text.
 */
#include "useropts.h"

#include "optionsio.h"

#include <QMetaProperty>

namespace {
// Used both as the value for any stored fraction outside (0, 1) and as the value written when the
// key holds no text.
constexpr double kHistLevelPercentDefault = 0.001;

// The numbers a user option may hold: what the pages' controls offer, the defaults otherwise.
// A file holding another (hand-edited, another version's, nan) gives the option its default.
constexpr double kMaxExposureMs = 3600000; // an hour, past any exposure a page offers
// Upper bound of the lens position limits: a focusCurrentAddr stored as 70000 loads as its
// fallback 10.
constexpr double kLastLensPosition = 65535; // the lens reports 16-bit positions
// focusMin and focusMax therefore accept -200 to 65735.
constexpr double kLensMargin = 200;        // the focus limits lie this far inside the lens's
// Region offsets and sizes accept -65535 to 65535; anything past that loads as 0.
constexpr double kRoiReach = 65535;        // region offsets, either way
// Every filter position accepts 0 to 7, with 0 as the fallback.
constexpr double kLastFilterButton = 7;
// With the lower bound of 2, a stored count of 1 or of 100 loads as 2.
constexpr double kMaxMultiCapCount = 99;
// The limit is 999 for first and delta times whatever the unit option holds.
constexpr double kMaxTimeInUnit = 999; // milliseconds; seconds and minutes stop at 59

// setLimits replaces a limit of the same index, so calling this again leaves one limit per option.
void setLimits(OptionStore<UserOpts>& store)
{
    using U = UserOpts;
    // Each brace is index, low, high, fallback. For example, imageCleanTime stored as 90 is above
    // 60, so the load logs it and puts 7 in the member while the file keeps 90.
    store.setLimits({
        {U::OPT_Language, U::Chinese, U::English, int(U::Chinese)},
        {U::OPT_ImageShowMode, U::Center, U::Fill, int(U::Center)},
        {U::OPT_ImageCleanTime, 7, 60, 7},
        {U::OPT_LightAutoShutDownTime, 0, 10, 3}, // the settings page shows a 0 as 1
        {U::OPT_SampleImageBkColor, U::White, U::Black, int(U::White)},
        {U::OPT_IntelligentAnalysis, U::CloseSensitivity, U::OpenSensitivity, int(U::CloseSensitivity)},
        // 0 is the preview exposure.
        {U::OPT_SingleCapExpTime, 0, kMaxExposureMs, 1000},
        {U::OPT_MultiCapCount, 2, kMaxMultiCapCount, 2},
        {U::OPT_MultiCapFirstTime, 1, kMaxTimeInUnit, 1},
        {U::OPT_MultiCapDeltaTime, 1, kMaxTimeInUnit, 1},
        {U::OPT_MultiCapFirstTimeUnit, U::Millisecond, U::Minute, int(U::Second)},
        {U::OPT_MultiCapDeltaTimeUnit, U::Millisecond, U::Minute, int(U::Second)},
        {U::OPT_MultiCapExpTimes, 1, kMaxExposureMs, QString()},
        {U::OPT_FocusCurrentAddr, 0, kLastLensPosition, 10},
        {U::OPT_FocusMin, -kLensMargin, kLastLensPosition + kLensMargin, 1000},
        {U::OPT_FocusMax, -kLensMargin, kLastLensPosition + kLensMargin, 3500},
        {U::OPT_BluePercent, 0, 100, 100},
        {U::OPT_CurFocusValue, 0, kLastLensPosition, 0},
        {U::OPT_AfOffset, -200, 200, 0},
        {U::OPT_LastFocusGel, 0, kLastLensPosition, 1500},
        {U::OPT_LastFocusUpWb, 0, kLastLensPosition, 1700},
        {U::OPT_LastFocusDownWb, 0, kLastLensPosition, 1500},
        {U::OPT_LastFocusFul, 0, kLastLensPosition, 1500},
        {U::OPT_FocusPosition, 0, 1, 0},
        {U::OPT_SharpenLevel, 0, 100, 0},
        {U::OPT_CurFocusGel, 0, kLastLensPosition, 1500},
        {U::OPT_CurFocusWB, 0, kLastLensPosition, 1500},
        {U::OPT_CurFocusFul, 0, kLastLensPosition, 1500},
        {U::OPT_GrayTarget, 50, 200, 100},
        {U::OPT_AverageGrayThd, 1, 500, 5},
    });
    // The ten filter positions share one limit; each gets its own entry through one call per
    // option.
    for (U::UserOptType position : {U::OPT_WhiteLightFilterPos, U::OPT_UV302nmFilterPos, U::OPT_R625nmFilterPos,
                                    U::OPT_G520nmFilterPos, U::OPT_B470nmFilterPos, U::OPT_IR660nmFilterPos,
                                    U::OPT_IR740nmFilterPos, U::OPT_UV254nmFilterPos, U::OPT_UV365nmFilterPos,
                                    U::OPT_BlueFilterPos})
        store.setLimits({{position, 0, kLastFilterButton, 0}});
    // x, y, width and height of the three regions share one symmetric limit, so a stored width of
    // -10 loads unchanged.
    for (U::UserOptType offset : {U::OPT_GelX, U::OPT_GelY, U::OPT_GelW, U::OPT_GelH, U::OPT_WBX, U::OPT_WBY,
                                  U::OPT_WBW, U::OPT_WBH, U::OPT_FluX, U::OPT_FluY, U::OPT_FluW, U::OPT_FluH})
        store.setLimits({{offset, -kRoiReach, kRoiReach, 0}});
}
} // namespace

// In index order, 3 to 88 without gaps. histLevelPercent is loaded by its own rule.
const OptionEntry<UserOpts> UserOpts::s_entries[] = {
    {OPT_Language, "language", &UserOpts::m_language},
    {OPT_ImageSavePath, "imageSavePath", &UserOpts::m_imageSavePath},
    {OPT_ImageShowMode, "imageShowMode", &UserOpts::m_imageShowMode},
    {OPT_ImageClean, "imageClean", &UserOpts::m_imageClean},
    {OPT_ImageCleanTime, "imageCleanTime", &UserOpts::m_imageCleanTime},
    {OPT_LightAutoShutDownTime, "lightAutoShutDownTime", &UserOpts::m_lightAutoShutDownTime},
    {OPT_ExportPath, "exportPath", &UserOpts::m_exportPath},
    {OPT_F535nmSelected, "f535nmSelected", &UserOpts::m_f535nmSelected},
    {OPT_F590nmSelected, "f590nmSelected", &UserOpts::m_f590nmSelected},
    {OPT_F605nmSelected, "f605nmSelected", &UserOpts::m_f605nmSelected},
    {OPT_F700nmSelected, "f700nmSelected", &UserOpts::m_f700nmSelected},
    {OPT_F840nmSelected, "f840nmSelected", &UserOpts::m_f840nmSelected},
    {OPT_AutoMatchFilter, "autoMatchFilter", &UserOpts::m_autoMatchFilter},
    {OPT_WhiteLightFilterPos, "whiteLightFilterPos", &UserOpts::m_whiteLightFilterPos},
    {OPT_UV302nmFilterPos, "uv302nmFilterPos", &UserOpts::m_uv302nmFilterPos},
    {OPT_R625nmFilterPos, "r625nmFilterPos", &UserOpts::m_r625nmFilterPos},
    {OPT_G520nmFilterPos, "g520nmFilterPos", &UserOpts::m_g520nmFilterPos},
    {OPT_B470nmFilterPos, "b470nmFilterPos", &UserOpts::m_b470nmFilterPos},
    {OPT_IR660nmFilterPos, "ir660nmFilterPos", &UserOpts::m_ir660nmFilterPos},
    {OPT_IR740nmFilterPos, "ir740nmFilterPos", &UserOpts::m_ir740nmFilterPos},
    {OPT_UV254nmFilterPos, "uv254nmFilterPos", &UserOpts::m_uv254nmFilterPos},
    {OPT_UV365nmFilterPos, "uv365nmFilterPos", &UserOpts::m_uv365nmFilterPos},
    {OPT_BlueFilterPos, "blueFilterPos", &UserOpts::m_blueFilterPos},
    {OPT_UV254nmSelected, "uv254nmSelected", &UserOpts::m_uv254nmSelected},
    {OPT_UV365nmSelected, "uv365nmSelected", &UserOpts::m_uv365nmSelected},
    {OPT_MainTitle, "mainTitle", &UserOpts::m_mainTitle},
    {OPT_SubTitle, "subTitle", &UserOpts::m_subTitle},
    {OPT_CameraCooling, "cameraCooling", &UserOpts::m_cameraCooling},
    {OPT_MarkerCapture, "markerCapture", &UserOpts::m_markerCapture},
    {OPT_SampleImageBkColor, "sampleImageBkColor", &UserOpts::m_sampleImageBkColor},
    {OPT_IntelligentAnalysis, "intelligentAnalysis", &UserOpts::m_intelligentAnalysis},
    {OPT_SingleCapExpTime, "singleCapExpTime", &UserOpts::m_singleCapExpTime},
    {OPT_MultiCapCount, "multiCapCount", &UserOpts::m_multiCapCount},
    {OPT_MultiCapFirstTime, "multiCapFirstTime", &UserOpts::m_multiCapFirstTime},
    {OPT_MultiCapDeltaTime, "multiCapDeltaTime", &UserOpts::m_multiCapDeltaTime},
    {OPT_MultiCapFirstTimeUnit, "multiCapFirstTimeUnit", &UserOpts::m_multiCapFirstTimeUnit},
    {OPT_MultiCapDeltaTimeUnit, "multiCapDeltaTimeUnit", &UserOpts::m_multiCapDeltaTimeUnit},
    {OPT_MultiCapExpTimes, "multiCapExpTimes", &UserOpts::m_multiCapExpTimes},
    {OPT_MultiCapExpTimesChanged, "multiCapExpTimesChanged", &UserOpts::m_multiCapExpTimesChanged},
    {OPT_IntegralAccumulate, "integralAccumulate", &UserOpts::m_integralAccumulate},
    {OPT_AlreadyEnterUM, "alreadyEnterUM", &UserOpts::m_alreadyEnterUM},
    {OPT_AlreadyEnterRM, "alreadyEnterRM", &UserOpts::m_alreadyEnterRM},
    {OPT_AlreadyEnterGM, "alreadyEnterGM", &UserOpts::m_alreadyEnterGM},
    {OPT_LastLoginUser, "lastLoginUser", &UserOpts::m_lastLoginUser},
    {OPT_FocusCurrentAddr, "focusCurrentAddr", &UserOpts::m_focusCurrentAddr},
    {OPT_FocusMin, "focusMin", &UserOpts::m_focusMin},
    {OPT_FocusMax, "focusMax", &UserOpts::m_focusMax},
    {OPT_AutoCapture, "autoCapture", &UserOpts::m_autoCapture},
    {OPT_BluePercent, "bluePercent", &UserOpts::m_bluePercent},
    {OPT_CurFocusValue, "curFocusValue", &UserOpts::m_curFocusValue},
    {OPT_IsSignature, "isSignature", &UserOpts::m_isSignature},
    {OPT_IsExposure, "isExposure", &UserOpts::m_isExposure, OptionRule::Keep},
    {OPT_IsAutoStretch, "isAutoStretch", &UserOpts::m_isAutoStretch, OptionRule::Keep},
    {OPT_IsAutoKeyboard, "isAutoKeyboard", &UserOpts::m_isAutoKeyboard, OptionRule::Keep},
    {OPT_AfOffset, "afOffset", &UserOpts::m_afOffset},
    {OPT_HISTLEVELPERCENT, "histLevelPercent", &UserOpts::m_histLevelPercent},
    {OPT_IsExportWatermark, "isExportWatermark", &UserOpts::m_isExportWatermark, OptionRule::Keep},
    {OPT_IsFFCOpen, "isFFCOpen", &UserOpts::m_isFFCOpen},
    {OPT_ColorMarker, "colorMarker", &UserOpts::m_colorMarker},
    {OPT_ColorMarkerVisible, "colorMarkerVisible", &UserOpts::m_colorMarkerVisible},
    {OPT_IsBeautifyPictures, "isBeautifyPictures", &UserOpts::m_isBeautifyPictures, OptionRule::Keep},
    {OPT_GelX, "gelX", &UserOpts::m_gelX},
    {OPT_GelY, "gelY", &UserOpts::m_gelY},
    {OPT_GelW, "gelW", &UserOpts::m_gelW},
    {OPT_GelH, "gelH", &UserOpts::m_gelH},
    {OPT_IsChangPathEveryTime, "isChangPathEveryTime", &UserOpts::m_isChangPathEveryTime, OptionRule::Keep},
    {OPT_LastFocusGel, "lastFocusGel", &UserOpts::m_lastFocusGel, OptionRule::Keep},
    {OPT_LastFocusUpWb, "lastFocusUpWb", &UserOpts::m_lastFocusUpWb, OptionRule::Keep},
    {OPT_LastFocusDownWb, "lastFocusDownWb", &UserOpts::m_lastFocusDownWb, OptionRule::Keep},
    {OPT_LastFocusFul, "lastFocusFul", &UserOpts::m_lastFocusFul, OptionRule::Keep},
    {OPT_WBX, "wbX", &UserOpts::m_wbX},
    {OPT_WBY, "wbY", &UserOpts::m_wbY},
    {OPT_WBW, "wbW", &UserOpts::m_wbW},
    {OPT_WBH, "wbH", &UserOpts::m_wbH},
    {OPT_FluX, "fluX", &UserOpts::m_fluX},
    {OPT_FluY, "fluY", &UserOpts::m_fluY},
    {OPT_FluW, "fluW", &UserOpts::m_fluW},
    {OPT_FluH, "fluH", &UserOpts::m_fluH},
    {OPT_FocusPosition, "focusPosition", &UserOpts::m_focusPosition},
    {OPT_SharpenLevel, "sharpenLevel", &UserOpts::m_sharpenLevel, OptionRule::Keep},
    {OPT_StrengthMarker, "strengthMarker", &UserOpts::m_strengthMarker, OptionRule::Keep},
    {OPT_CurFocusGel, "curFocusGel", &UserOpts::m_curFocusGel, OptionRule::Keep},
    {OPT_CurFocusWB, "curFocusWB", &UserOpts::m_curFocusWB, OptionRule::Keep},
    {OPT_CurFocusFul, "curFocusFul", &UserOpts::m_curFocusFul, OptionRule::Keep},
    {OPT_GrayTarget, "grayTarget", &UserOpts::m_grayTarget, OptionRule::Keep},
    {OPT_AverageGrayThd, "averageGrayThd", &UserOpts::m_averageGrayThd, OptionRule::Keep},
};

// Later calls return the same object without taking the lock.
UserOpts* UserOpts::getInstance()
{
    return OptionsIo::processStore<UserOpts>("Ini/userOption.ini");
}

// The limits go in before any load so that the loads at the end of the constructor are
// range-checked.
UserOpts::UserOpts(const QString& iniPath, QObject* parent)
    : QObject(parent)
    , m_store(this, iniPath, QStringLiteral("UserOption"), s_entries)
{
    setLimits(m_store);
    // This runs before any load, so the in-force value starts as each member's initializer. A
    // refused save of an option the file lacks then returns the member to that initializer.
    m_store.rememberCurrentValues();
    // A refused save puts the value in force back: the controls bound to the option follow it.
    m_store.onPutBack([this](int index) {
        // Runs outside the store's mutex, so notify handlers may call the accessors. The entry's
        // key is used as the property name: an option whose key names no property, or whose
        // property has no notify signal, is put back silently.
        const auto* found = m_store.entry(index);
        const int property = found ? metaObject()->indexOfProperty(found->key) : -1;
        if (property >= 0 && metaObject()->property(property).hasNotifySignal())
            metaObject()->property(property).notifySignal().invoke(this);
    });
    // Fourteen of these sixteen use the Keep rule, so a missing key leaves their initializer in
    // place. ColorMarkerVisible and FocusPosition are plain, so a missing key makes them false or
    // 0. Other options wait for a page to load them.
    for (UserOptType index : {OPT_IsExposure, OPT_IsAutoStretch, OPT_IsAutoKeyboard, OPT_IsExportWatermark,
                              OPT_ColorMarkerVisible, OPT_IsBeautifyPictures, OPT_IsChangPathEveryTime,
                              OPT_FocusPosition, OPT_SharpenLevel, OPT_LastFocusDownWb, OPT_LastFocusUpWb,
                              OPT_LastFocusGel, OPT_LastFocusFul, OPT_GrayTarget, OPT_StrengthMarker,
                              OPT_AverageGrayThd})
        loadUserOptsByName(index);
}

UserOpts::~UserOpts() = default;

QString UserOpts::filePath() const
{
    // The toolkit's name for the file when it was opened, else the path as given for a refused
    // file.
    return m_store.fileName();
}

bool UserOpts::saveUserOptsByName(UserOpts::UserOptType userOptType)
{
    // On false, the member is already back at its value in force and the file keeps its earlier
    // value.
    return m_store.save(userOptType);
}

void UserOpts::loadUserOptsByName(UserOpts::UserOptType userOptType)
{
    // A stored 1.5 loads as 0.001 here, whereas the entry's plain rule would take it as it is.
    if (userOptType == OPT_HISTLEVELPERCENT) {
        loadHistLevelPercent();
    } else if (userOptType == OPT_IsFFCOpen) {
        // The correction switch is bound to it: a stored state read at page entry must show.
        const bool before = isFFCOpen();
        m_store.load(userOptType);
        // Emits only on a real change, so a load that finds the same state does not retrigger the
        // switch's handlers.
        if (isFFCOpen() != before)
            emit isFFCOpenChanged();
    } else {
        m_store.load(userOptType);
    }
}

void UserOpts::loadHistLevelPercent()
{
    // Holds the store mutex across the read, the assignment and the possible write, so a load or
    // save on another thread cannot interleave.
    QMutexLocker locker(&m_store.mutex());
    const QString text = OptionsIo::text(m_store.value("histLevelPercent"));
    // Only a usable fraction is honoured; anything else falls back to the default.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Both ends are exclusive: 0 and 1 themselves give 0.001, as do nan and inf, since they fail
    // the comparisons.
    m_histLevelPercent = (ok && value > 0.0 && value < 1.0) ? value : kHistLevelPercentDefault;
    // Only a missing or empty key is rewritten; a present but unusable value stays in the file and
    // is replaced in memory only.
    if (text.isEmpty()) {
        m_store.setValue("histLevelPercent", kHistLevelPercentDefault);
        // The result is ignored: after a failed write the default still holds in memory, and the
        // next load of this key, finding no text again, writes it once more.
        m_store.sync();
    }
}

void UserOpts::loadFocusOpts()
{
    // Each load takes and releases the mutex on its own, so another thread may touch the file
    // between the three.
    for (UserOptType index : {OPT_FocusCurrentAddr, OPT_FocusMin, OPT_FocusMax})
        loadUserOptsByName(index);
}

void UserOpts::saveFocusOpts()
{
    // Results are dropped: each option is saved, and put back if refused, on its own, so one
    // refusal does not stop the rest.
    for (UserOptType index : {OPT_FocusCurrentAddr, OPT_FocusMin, OPT_FocusMax})
        saveUserOptsByName(index);
}

void UserOpts::loadMultiCapOpts()
{
    for (UserOptType index : {OPT_MultiCapCount, OPT_MultiCapFirstTime, OPT_MultiCapDeltaTime,
                              OPT_MultiCapFirstTimeUnit, OPT_MultiCapDeltaTimeUnit})
        loadUserOptsByName(index);
}

void UserOpts::saveMultiCapOpts()
{
    // Each save flushes the file separately, five writes in all.
    for (UserOptType index : {OPT_MultiCapCount, OPT_MultiCapFirstTime, OPT_MultiCapDeltaTime,
                              OPT_MultiCapFirstTimeUnit, OPT_MultiCapDeltaTimeUnit})
        saveUserOptsByName(index);
}

void UserOpts::initFocusDefaults()
{
    // On a file lacking lightAutoShutDownTime this sets 5, while initCaptureDefaults would set 3.
    // Whichever runs first wins once its save succeeds, because the key is then present.
    m_store.applyDefaults({
        {OPT_FocusCurrentAddr, 10},
        {OPT_BluePercent, 100},
        {OPT_ImageCleanTime, 7},
        {OPT_LightAutoShutDownTime, 5},
    });
}

void UserOpts::initCaptureDefaults()
{
    // imageCleanTime matches initFocusDefaults; the two sets differ only in lightAutoShutDownTime,
    // 3 here against 5 there.
    m_store.applyDefaults({
        {OPT_SingleCapExpTime, 1000},
        {OPT_MultiCapCount, 2},
        {OPT_MultiCapFirstTime, 1},
        {OPT_MultiCapFirstTimeUnit, int(Second)},
        {OPT_MultiCapDeltaTime, 1},
        {OPT_MultiCapDeltaTimeUnit, int(Second)},
        {OPT_ImageCleanTime, 7},
        {OPT_LightAutoShutDownTime, 3},
    });
}

void UserOpts::initExtraDefaults()
{
}

double UserOpts::histLevelPercent() const
{
    // Read under the store mutex so that it does not race loadHistLevelPercent on another thread.
    return m_store.get(m_histLevelPercent);
}
