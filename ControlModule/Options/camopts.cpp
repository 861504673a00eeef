/*
 * Keeps the camera options of the WBTS, GelTS and MultTS modes, the WBQI mode and a lens position
 * in an OptionStore bound to an ini file. s_entries ties each index to its ini key and member, so
 * the indexes must run 0 to 33 in table order. The constructor gives options a range and a
 * fallback before anything loads, and initGelTSDefaults later changes two fallbacks by model.
 * Group save and load walk an index range one option at a time, and the accessors read and write
 * the members through the store.
 */
#include "camopts.h"

#include "optionsio.h"

// In index order, 0 to 33 without gaps.
const OptionEntry<CamOpts> CamOpts::s_entries[] = {
    {WBTS_DefBinning, "WBTSDefBinning", &CamOpts::m_wBTSDefBinning},
    {WBTS_DefExposurePre, "WBTSDefExposurePre", &CamOpts::m_wBTSDefExposurePre},
    {WBTS_DefExposurePre6Para, "WBTSDefExposurePre6Para", &CamOpts::m_wBTSDefExposurePre6Para},
    {WBTS_DefGain, "WBTSDefGain", &CamOpts::m_wBTSDefGain},
    {WBTS_DefGainIndex, "WBTSDefGainIndex", &CamOpts::m_wBTSDefGainIndex},
    {WBTS_CurBinning, "WBTSCurBinning", &CamOpts::m_wBTSCurBinning},
    {WBTS_CurExposurePre, "WBTSCurExposurePre", &CamOpts::m_wBTSCurExposurePre},
    {WBTS_CurGain, "WBTSCurGain", &CamOpts::m_wBTSCurGain},
    {WBTS_CurGainIndex, "WBTSCurGainIndex", &CamOpts::m_wBTSCurGainIndex},
    {WBQI_DefBinning, "WBQIDefBinning", &CamOpts::m_wBQIDefBinning},
    {WBQI_DefExposurePre, "WBQIDefExposurePre", &CamOpts::m_wBQIDefExposurePre},
    {WBQI_DefGainIndex, "WBQIDefGainIndex", &CamOpts::m_wBQIDefGainIndex},
    {WBQI_CurBinning, "WBQICurBinning", &CamOpts::m_wBQICurBinning},
    {WBQI_CurExposurePre, "WBQICurExposurePre", &CamOpts::m_wBQICurExposurePre},
    {WBQI_CurGainIndex, "WBQICurGainIndex", &CamOpts::m_wBQICurGainIndex},
    {GelTS_DefBinning, "GelTSDefBinning", &CamOpts::m_gelTSDefBinning},
    {GelTS_DefExposurePre, "GelTSDefExposurePre", &CamOpts::m_gelTSDefExposurePre},
    {GelTS_DefExposurePre6Para, "GelTSDefExposurePre6Para", &CamOpts::m_gelTSDefExposurePre6Para},
    {GelTS_DefGain, "GelTSDefGain", &CamOpts::m_gelTSDefGain},
    {GelTS_DefGainIndex, "GelTSDefGainIndex", &CamOpts::m_gelTSDefGainIndex},
    {GelTS_CurBinning, "GelTSCurBinning", &CamOpts::m_gelTSCurBinning},
    {GelTS_CurExposurePre, "GelTSCurExposurePre", &CamOpts::m_gelTSCurExposurePre},
    {GelTS_CurGain, "GelTSCurGain", &CamOpts::m_gelTSCurGain},
    {GelTS_CurGainIndex, "GelTSCurGainIndex", &CamOpts::m_gelTSCurGainIndex},
    {MultTS_DefBinning, "MultTSDefBinning", &CamOpts::m_multTSDefBinning},
    {MultTS_DefExposurePre, "MultTSDefExposurePre", &CamOpts::m_multTSDefExposurePre},
    {MultTS_DefExposurePre6Para, "MultTSDefExposurePre6Para", &CamOpts::m_multTSDefExposurePre6Para},
    {MultTS_DefGain, "MultTSDefGain", &CamOpts::m_multTSDefGain},
    {MultTS_DefGainIndex, "MultTSDefGainIndex", &CamOpts::m_multTSDefGainIndex},
    {MultTS_CurBinning, "MultTSCurBinning", &CamOpts::m_multTSCurBinning},
    {MultTS_CurExposurePre, "MultTSCurExposurePre", &CamOpts::m_multTSCurExposurePre},
    {MultTS_CurGain, "MultTSCurGain", &CamOpts::m_multTSCurGain},
    {MultTS_CurGainIndex, "MultTSCurGainIndex", &CamOpts::m_multTSCurGainIndex},
    {AutoFocusPosition, "AutoFocusPosition", &CamOpts::m_autoFocusPosition},
};

CamOpts* CamOpts::getInstance()
{
    // Hands OptionsIo::processStore the ini path as a relative text.
    return OptionsIo::processStore<CamOpts>("Ini/camOption.ini");
}

namespace {

// Binning choices index the eight resolutions (1x1 to 24x24); gain indexes the four levels of a
// page's list. Exposures are milliseconds; an hour is past any the pages offer.
constexpr double kLastBinning = 7;
// Gain levels 0 to 3, four entries.
constexpr double kLastGainIndex = 3;
// The gain boxes' range: a gain of 0 is none of the pages' values.
constexpr double kMinGain = 1;
// Upper end of the gain boxes, with 45 as the fallback used below.
constexpr double kMaxGain = 255;
// One hour is 60 × 60 × 1000 = 3,600,000 ms.
constexpr double kMaxExposureMs = 3600000;
// The Tucsen camera refuses shorter exposures (and keeps the one it had).
constexpr double kMinTucsenExposureMs = 0.1;
// The preview exposure of each page, one range for its box, its load and its save: a stored
// value past the box would run the camera at a value the box cannot show. The gel and
// Western-blot boxes end at 7 s, the Kestrix box at 2 s; the multi-fluorescence page sets its
// exposure in minutes, seconds and milliseconds, up to the hour.
constexpr double kMaxBoxExposureMs = 7000;
// Caps the WBQI exposures set below at 2 s.
constexpr double kMaxKestrixBoxExposureMs = 2000;
// The upper bound of AutoFocusPosition, whose fallback is 0.
constexpr double kMaxLensPosition = 100000;
// Default preview exposures, one per binning (eight, or six for the six-level cameras).
const char* const kExposures = "200,50,15,6,3,1,1,1";
// Eight values fit binning indexes 0 to 7, six values the six-level cameras.
const char* const kExposures6 = "200,50,22,12,6,3";

// The nine options of one TS mode, from its default binning on, stand in the same order in
// every mode; only the default gain level differs.
void setTsModeLimits(OptionStore<CamOpts>& store, int first, int gainIndex, double maxExposureMs)
{
    // Example: for WBTS, first is WBTS_DefBinning, 0 in the entry table's order, so indexes 0 to 8
    // get these limits; for GelTS first is 15 and they land on 15 to 23; for MultTS on 24 to 32.
    // The exposure lists take text fallbacks while the single current exposure falls back to 50
    // ms.
    store.setLimits({
        {first + 0, 0, kLastBinning, 1},                       // default binning
        {first + 1, kMinTucsenExposureMs, maxExposureMs, QString(kExposures)},  // default exposures
        {first + 2, kMinTucsenExposureMs, maxExposureMs, QString(kExposures6)}, // the same, six levels
        {first + 3, kMinGain, kMaxGain, 45},                   // default gain
        {first + 4, 0, kLastGainIndex, gainIndex},             // default gain level
        {first + 5, 0, kLastBinning, 1},                       // current binning
        {first + 6, kMinTucsenExposureMs, maxExposureMs, 50.0}, // current exposure
        {first + 7, kMinGain, kMaxGain, 45},                   // current gain
        {first + 8, 0, kLastGainIndex, gainIndex},             // current gain level
    });
}

} // namespace

CamOpts::CamOpts(const QString& iniPath, QObject* parent)
    : QObject(parent)
    , m_store(this, iniPath, QStringLiteral("CamOption"), s_entries)
{
    // A stored value a page cannot show (binning 999) would leave it waiting for good: each
    // option falls back to its default at load.
    static_assert(WBTS_CurGainIndex - WBTS_DefBinning == 8 && GelTS_CurGainIndex - GelTS_DefBinning == 8
                      && MultTS_CurGainIndex - MultTS_DefBinning == 8,
                  "each TS mode has nine options in the same order");
    // WBTS gain levels fall back to 0, GelTS and MultTS ones to 1; the WBTS and GelTS exposures
    // stop at 7000 ms, the MultTS ones at 3,600,000 ms.
    setTsModeLimits(m_store, WBTS_DefBinning, 0, kMaxBoxExposureMs);
    setTsModeLimits(m_store, GelTS_DefBinning, 1, kMaxBoxExposureMs);
    setTsModeLimits(m_store, MultTS_DefBinning, 1, kMaxExposureMs);
    m_store.rememberCurrentValues();
    // A box, an automatic exposure or a binning's default outside the camera's range is refused
    // as a save the file did not take: the camera would not take it either.
    m_store.refuseOutsideLimits();
    // WBQI exposures may go down to 0, unlike the 0.1 ms floor of the TS modes; a stored WBQI
    // current exposure of 2500 ms lies outside 0 to 2000. The WBQI binnings get no limit here;
    // they hold text such as "2*2".
    m_store.setLimits({
        {WBQI_DefExposurePre, 0, kMaxKestrixBoxExposureMs, QString(kExposures)},
        {WBQI_DefGainIndex, 0, kLastGainIndex, 3},
        {WBQI_CurExposurePre, 0, kMaxKestrixBoxExposureMs, 50},
        {WBQI_CurGainIndex, 0, kLastGainIndex, 3},
        {AutoFocusPosition, 0, kMaxLensPosition, 0},
    });
}

CamOpts::~CamOpts() = default;

QString CamOpts::filePath() const
{
    // The path of the ini file the store was opened on.
    return m_store.fileName();
}

bool CamOpts::saveCamOptsByName(CamOpts::CamOptType camOptType)
{
    // Returns what the store's save reports for that one option.
    return m_store.save(camOptType);
}

void CamOpts::loadCamOptsByName(CamOpts::CamOptType camOptType)
{
    m_store.load(camOptType);
}

bool CamOpts::takes(CamOpts::CamOptType camOptType, const QString& text) const
{
    // Asks the store whether text fits the option, without storing it.
    return m_store.takes(camOptType, text);
}

// Example: lowest(WBTS_CurExposurePre) is 0.1 and highest gives 7000; an option the store has no
// limit for gives 0 from both.
double CamOpts::lowest(CamOpts::CamOptType camOptType) const
{
    const OptionLimit* limit = m_store.limit(camOptType);
    return limit ? limit->low : 0;
}

double CamOpts::highest(CamOpts::CamOptType camOptType) const
{
    const OptionLimit* limit = m_store.limit(camOptType);
    return limit ? limit->high : 0;
}

void CamOpts::saveRange(int first, int last)
{
    // Both ends are included: saveRange(WBTS_DefBinning, WBTS_DefGainIndex) covers five options, 0
    // to 4. The cast needs every index between first and last to be an option, which the gapless
    // entry table gives; per-option save results are not passed on.
    for (int index = first; index <= last; ++index)
        saveCamOptsByName(static_cast<CamOptType>(index));
}

void CamOpts::loadRange(int first, int last)
{
    for (int index = first; index <= last; ++index)
        loadCamOptsByName(static_cast<CamOptType>(index));
}

// The Def group of a TS mode is its first five options: binning, exposure list, six-level list,
// gain and gain level.
void CamOpts::saveDefWBTSCamOpts() { saveRange(WBTS_DefBinning, WBTS_DefGainIndex); }
void CamOpts::loadDefWBTSCamOpts() { loadRange(WBTS_DefBinning, WBTS_DefGainIndex); }
// The Cur group is the last four: binning, exposure, gain and gain level.
void CamOpts::saveCurWBTSCamOpts() { saveRange(WBTS_CurBinning, WBTS_CurGainIndex); }
void CamOpts::loadCurWBTSCamOpts() { loadRange(WBTS_CurBinning, WBTS_CurGainIndex); }
// The WBQI Def group is three options, binning, exposure list and gain level, and its Cur group
// likewise.
void CamOpts::saveDefWBQICamOpts() { saveRange(WBQI_DefBinning, WBQI_DefGainIndex); }
void CamOpts::loadDefWBQICamOpts() { loadRange(WBQI_DefBinning, WBQI_DefGainIndex); }
void CamOpts::saveCurWBQICamOpts() { saveRange(WBQI_CurBinning, WBQI_CurGainIndex); }
void CamOpts::loadCurWBQICamOpts() { loadRange(WBQI_CurBinning, WBQI_CurGainIndex); }
// GelTS and MultTS groups follow the WBTS layout, nine options each.
void CamOpts::saveDefGelTSCamOpts() { saveRange(GelTS_DefBinning, GelTS_DefGainIndex); }
void CamOpts::loadDefGelTSCamOpts() { loadRange(GelTS_DefBinning, GelTS_DefGainIndex); }
void CamOpts::saveCurGelTSCamOpts() { saveRange(GelTS_CurBinning, GelTS_CurGainIndex); }
void CamOpts::loadCurGelTSCamOpts() { loadRange(GelTS_CurBinning, GelTS_CurGainIndex); }
void CamOpts::saveDefMultTSCamOpts() { saveRange(MultTS_DefBinning, MultTS_DefGainIndex); }
void CamOpts::loadDefMultTSCamOpts() { loadRange(MultTS_DefBinning, MultTS_DefGainIndex); }
void CamOpts::saveCurMultTSCamOpts() { saveRange(MultTS_CurBinning, MultTS_CurGainIndex); }
void CamOpts::loadCurMultTSCamOpts() { loadRange(MultTS_CurBinning, MultTS_CurGainIndex); }

void CamOpts::initWBTSDefaults()
{
    // The values equal the fallbacks setTsModeLimits gave the WBTS mode, gain level 0 included.
    m_store.applyDefaults({
        {WBTS_DefBinning, 1},
        {WBTS_DefExposurePre, QString(kExposures)},
        {WBTS_DefExposurePre6Para, QStringLiteral("200,50,22,12,6,3")},
        {WBTS_DefGain, 45},
        {WBTS_DefGainIndex, 0},
        {WBTS_CurBinning, 1},
        {WBTS_CurExposurePre, 50.0},
        {WBTS_CurGain, 45},
        {WBTS_CurGainIndex, 0},
    });
}

void CamOpts::initWBQIDefaults()
{
    // The binnings are text such as "2*2", not a binning index; gain level 3 and exposure 50 match
    // the constructor's WBQI fallbacks.
    m_store.applyDefaults({
        {WBQI_DefBinning, QStringLiteral("2*2")},
        {WBQI_DefExposurePre, QString(kExposures)},
        {WBQI_DefGainIndex, 3},
        {WBQI_CurBinning, QStringLiteral("2*2")},
        {WBQI_CurExposurePre, 50},
        {WBQI_CurGainIndex, 3},
    });
}

void CamOpts::initGelTSDefaults(bool isS20Mini)
{
    // The model's own fall-backs within the ranges the constructor set.
    const auto fallingBackTo = [this](CamOptType index, const QVariant& fallback) {
        const OptionLimit* limit = m_store.limit(index);
        return OptionLimit {index, limit->low, limit->high, fallback};
    };
    m_store.setLimits({
        fallingBackTo(GelTS_CurBinning, isS20Mini ? 0 : 1),
        fallingBackTo(GelTS_CurExposurePre, isS20Mini ? 200.0 : 50.0),
    });
    // The other values equal the constructor's GelTS fallbacks, gain level 1 included.
    m_store.applyDefaults({
        {GelTS_DefBinning, 1},
        {GelTS_DefExposurePre, QString(kExposures)},
        {GelTS_DefExposurePre6Para, QStringLiteral("200,50,22,12,6,3")},
        {GelTS_DefGain, 45},
        {GelTS_DefGainIndex, 1},
        {GelTS_CurBinning, isS20Mini ? 0 : 1},
        {GelTS_CurExposurePre, isS20Mini ? 200.0 : 50.0},
        {GelTS_CurGain, 45},
        {GelTS_CurGainIndex, 1},
    });
}

void CamOpts::initMultTSDefaults()
{
    // The same values as GelTS without isS20Mini; only the exposure range differs, reaching an
    // hour.
    m_store.applyDefaults({
        {MultTS_DefBinning, 1},
        {MultTS_DefExposurePre, QString(kExposures)},
        {MultTS_DefExposurePre6Para, QStringLiteral("200,50,22,12,6,3")},
        {MultTS_DefGain, 45},
        {MultTS_DefGainIndex, 1},
        {MultTS_CurBinning, 1},
        {MultTS_CurExposurePre, 50.0},
        {MultTS_CurGain, 45},
        {MultTS_CurGainIndex, 1},
    });
}

// Property accessors: each takes the store mutex.
int CamOpts::wBTSDefBinning() const { return m_store.get(m_wBTSDefBinning); }
// Binning is an index 0 to 7 with fallback 1 in every TS mode.
void CamOpts::setWBTSDefBinning(const int& value) { m_store.put(m_wBTSDefBinning, value); }
QString CamOpts::wBTSDefExposurePre() const { return m_store.get(m_wBTSDefExposurePre); }
// The eight-value exposure list, comma-separated milliseconds, one per binning.
void CamOpts::setWBTSDefExposurePre(const QString& value) { m_store.put(m_wBTSDefExposurePre, value); }
QString CamOpts::wBTSDefExposurePre6Para() const { return m_store.get(m_wBTSDefExposurePre6Para); }
void CamOpts::setWBTSDefExposurePre6Para(const QString& value) { m_store.put(m_wBTSDefExposurePre6Para, value); }
int CamOpts::wBTSDefGain() const { return m_store.get(m_wBTSDefGain); }
// Gain 1 to 255, fallback 45.
void CamOpts::setWBTSDefGain(const int& value) { m_store.put(m_wBTSDefGain, value); }
int CamOpts::wBTSDefGainIndex() const { return m_store.get(m_wBTSDefGainIndex); }
// Gain level 0 to 3; WBTS falls back to 0.
void CamOpts::setWBTSDefGainIndex(const int& value) { m_store.put(m_wBTSDefGainIndex, value); }
int CamOpts::wBTSCurBinning() const { return m_store.get(m_wBTSCurBinning); }
void CamOpts::setWBTSCurBinning(const int& value) { m_store.put(m_wBTSCurBinning, value); }
double CamOpts::wBTSCurExposurePre() const { return m_store.get(m_wBTSCurExposurePre); }
// The current preview exposure in milliseconds, 0.1 to 7000 for WBTS.
void CamOpts::setWBTSCurExposurePre(const double& value) { m_store.put(m_wBTSCurExposurePre, value); }
int CamOpts::wBTSCurGain() const { return m_store.get(m_wBTSCurGain); }
void CamOpts::setWBTSCurGain(const int& value) { m_store.put(m_wBTSCurGain, value); }
int CamOpts::wBTSCurGainIndex() const { return m_store.get(m_wBTSCurGainIndex); }
void CamOpts::setWBTSCurGainIndex(const int& value) { m_store.put(m_wBTSCurGainIndex, value); }
QString CamOpts::wBQIDefBinning() const { return m_store.get(m_wBQIDefBinning); }
// Text such as "2*2", unlike the TS binning index.
void CamOpts::setWBQIDefBinning(const QString& value) { m_store.put(m_wBQIDefBinning, value); }
QString CamOpts::wBQIDefExposurePre() const { return m_store.get(m_wBQIDefExposurePre); }
void CamOpts::setWBQIDefExposurePre(const QString& value) { m_store.put(m_wBQIDefExposurePre, value); }
int CamOpts::wBQIDefGainIndex() const { return m_store.get(m_wBQIDefGainIndex); }
void CamOpts::setWBQIDefGainIndex(const int& value) { m_store.put(m_wBQIDefGainIndex, value); }
QString CamOpts::wBQICurBinning() const { return m_store.get(m_wBQICurBinning); }
void CamOpts::setWBQICurBinning(const QString& value) { m_store.put(m_wBQICurBinning, value); }
int CamOpts::wBQICurExposurePre() const { return m_store.get(m_wBQICurExposurePre); }
// An int, where the TS current exposures are doubles; range 0 to 2000 ms.
void CamOpts::setWBQICurExposurePre(const int& value) { m_store.put(m_wBQICurExposurePre, value); }
int CamOpts::wBQICurGainIndex() const { return m_store.get(m_wBQICurGainIndex); }
// 0 to 3 with fallback 3.
void CamOpts::setWBQICurGainIndex(const int& value) { m_store.put(m_wBQICurGainIndex, value); }
int CamOpts::gelTSDefBinning() const { return m_store.get(m_gelTSDefBinning); }
void CamOpts::setGelTSDefBinning(const int& value) { m_store.put(m_gelTSDefBinning, value); }
QString CamOpts::gelTSDefExposurePre() const { return m_store.get(m_gelTSDefExposurePre); }
void CamOpts::setGelTSDefExposurePre(const QString& value) { m_store.put(m_gelTSDefExposurePre, value); }
QString CamOpts::gelTSDefExposurePre6Para() const { return m_store.get(m_gelTSDefExposurePre6Para); }
void CamOpts::setGelTSDefExposurePre6Para(const QString& value) { m_store.put(m_gelTSDefExposurePre6Para, value); }
int CamOpts::gelTSDefGain() const { return m_store.get(m_gelTSDefGain); }
void CamOpts::setGelTSDefGain(const int& value) { m_store.put(m_gelTSDefGain, value); }
int CamOpts::gelTSDefGainIndex() const { return m_store.get(m_gelTSDefGainIndex); }
void CamOpts::setGelTSDefGainIndex(const int& value) { m_store.put(m_gelTSDefGainIndex, value); }
int CamOpts::gelTSCurBinning() const { return m_store.get(m_gelTSCurBinning); }
void CamOpts::setGelTSCurBinning(const int& value) { m_store.put(m_gelTSCurBinning, value); }
double CamOpts::gelTSCurExposurePre() const { return m_store.get(m_gelTSCurExposurePre); }
// 0.1 to 7000 ms; the fallback is 200 or 50 by model once initGelTSDefaults has run.
void CamOpts::setGelTSCurExposurePre(const double& value) { m_store.put(m_gelTSCurExposurePre, value); }
int CamOpts::gelTSCurGain() const { return m_store.get(m_gelTSCurGain); }
void CamOpts::setGelTSCurGain(const int& value) { m_store.put(m_gelTSCurGain, value); }
int CamOpts::gelTSCurGainIndex() const { return m_store.get(m_gelTSCurGainIndex); }
// 0 to 3 with fallback 1.
void CamOpts::setGelTSCurGainIndex(const int& value) { m_store.put(m_gelTSCurGainIndex, value); }
int CamOpts::multTSDefBinning() const { return m_store.get(m_multTSDefBinning); }
void CamOpts::setMultTSDefBinning(const int& value) { m_store.put(m_multTSDefBinning, value); }
QString CamOpts::multTSDefExposurePre() const { return m_store.get(m_multTSDefExposurePre); }
void CamOpts::setMultTSDefExposurePre(const QString& value) { m_store.put(m_multTSDefExposurePre, value); }
QString CamOpts::multTSDefExposurePre6Para() const { return m_store.get(m_multTSDefExposurePre6Para); }
// The six-value list for the six-level cameras.
void CamOpts::setMultTSDefExposurePre6Para(const QString& value) { m_store.put(m_multTSDefExposurePre6Para, value); }
int CamOpts::multTSDefGain() const { return m_store.get(m_multTSDefGain); }
void CamOpts::setMultTSDefGain(const int& value) { m_store.put(m_multTSDefGain, value); }
int CamOpts::multTSDefGainIndex() const { return m_store.get(m_multTSDefGainIndex); }
void CamOpts::setMultTSDefGainIndex(const int& value) { m_store.put(m_multTSDefGainIndex, value); }
int CamOpts::multTSCurBinning() const { return m_store.get(m_multTSCurBinning); }
void CamOpts::setMultTSCurBinning(const int& value) { m_store.put(m_multTSCurBinning, value); }
double CamOpts::multTSCurExposurePre() const { return m_store.get(m_multTSCurExposurePre); }
// Up to 3,600,000 ms, one hour.
void CamOpts::setMultTSCurExposurePre(const double& value) { m_store.put(m_multTSCurExposurePre, value); }
int CamOpts::multTSCurGain() const { return m_store.get(m_multTSCurGain); }
void CamOpts::setMultTSCurGain(const int& value) { m_store.put(m_multTSCurGain, value); }
int CamOpts::multTSCurGainIndex() const { return m_store.get(m_multTSCurGainIndex); }
void CamOpts::setMultTSCurGainIndex(const int& value) { m_store.put(m_multTSCurGainIndex, value); }
int CamOpts::autoFocusPosition() const { return m_store.get(m_autoFocusPosition); }
// 0 to 100000 with fallback 0.
void CamOpts::setAutoFocusPosition(const int& value) { m_store.put(m_autoFocusPosition, value); }
