/*
 * Maps a machine's model text to its enum value, that value to a row of start-up default sets, and
 * an authority-type number to a row of hardware flags. At start-up, machineNameFromText feeds
 * applyDefaults, which finds the row with rowOf and calls the UserOpts and CamOpts init methods in
 * the row's listed order. The query functions look up configurationOf by plain int, so an unknown
 * number makes every flag false and the camera None. Both tables are function-local statics built
 * on first call, so the pointers into them stay valid for the rest of the program.
 */
#include "machinemodel.h"

#include "camopts.h"
#include "useropts.h"

namespace MachineModel {

namespace {
// The light of these cabinets may stay on at most this many minutes.
constexpr int kMaxLightAutoShutDownTime = 3;

// Shared by every row of a family, so those rows carry one message between them.
constexpr const char* kOrmivex = "初始化Ormivex成功。";
constexpr const char* kOrmivexMini = "初始化Ormivex Mini成功。";

using D = DefaultSet;
using E = EnumOBJ;
using C = Camera;
using L = Lens;
} // namespace

// A row holds the model text, its machine name, its authority type, the default sets in the order
// applyDefaults runs them, and a message text. Every authority type used here also has a row in
// configurations().
const std::vector<Row>& table()
{
    // Built once, on the first call. C++ makes that first initialisation thread-safe, and later
    // calls return the same vector.
    static const std::vector<Row> rows = {
        {"S40Mini", E::M_S40Mini, E::WBTS, {D::Capture, D::WBTS}, "初始化S40成功。"},
        {"S40Pro", E::M_S40Pro, E::WBTS, {D::Capture, D::WBTS}, "初始化S40成功。"},
        {"S40Plus", E::M_S40Plus, E::WBQI, {D::Capture, D::WBQI}, "初始化S40Plus成功。"},
        {"S50", E::M_S50, E::GelAndWBTS, {D::Focus, D::GelTS, D::Capture, D::WBTS}, "初始化S50成功。"},
        {"S60", E::M_S60, E::AllAuthorityTS, {D::Focus, D::GelTS, D::Capture, D::WBTS, D::Extra, D::MultTS},
         "初始化S60成功。"},
        {"S20Mini", E::M_S20Mini, E::GelTS20BW, {D::Focus, D::GelTSMini, D::CapLightTime}, "初始化S20Mini成功。"},
        {"Ormivex_Manual695", E::M_Ormivex_Manual695, E::WBTS695_Manual, {D::Capture, D::WBTS, D::CapLightTime},
         kOrmivex},
        {"Ormivex_Auto695", E::M_Ormivex_Auto695, E::WBTS695_Auto, {D::Capture, D::WBTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_ManualFL9BW", E::M_Ormivex_ManualFL9BW, E::WBTSFL9BW_Manual,
         {D::Capture, D::WBTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_AutoFL9BW", E::M_Ormivex_AutoFL9BW, E::WBTSFL9BW_Auto, {D::Capture, D::WBTS, D::CapLightTime},
         kOrmivex},
        {"Ormivex_G_Manual695", E::M_Ormivex_G_Manual695, E::GelAndWBTS695_Manual,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_G_Auto695", E::M_Ormivex_G_Auto695, E::GelAndWBTS695_Auto,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_G_ManualFL9BW", E::M_Ormivex_G_ManualFL9BW, E::GelAndWBTSFL9BW_Manual,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_G_AutoFL9BW", E::M_Ormivex_G_AutoFL9BW, E::GelAndWBTSFL9BW_Auto,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_GF_Manual695", E::M_Ormivex_GF_Manual695, E::AllAuthorityTS695_Manual,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::Extra, D::MultTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_GF_Auto695", E::M_Ormivex_GF_Auto695, E::AllAuthorityTS695_Auto,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::Extra, D::MultTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_GF_ManualFL9BW", E::M_Ormivex_GF_ManualFL9BW, E::AllAuthorityTSFL9BW_Manual,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::Extra, D::MultTS, D::CapLightTime}, kOrmivex},
        {"Ormivex_GF_AutoFL9BW", E::M_Ormivex_GF_AutoFL9BW, E::AllAuthorityTSFL9BW_Auto,
         {D::Focus, D::GelTS, D::Capture, D::WBTS, D::Extra, D::MultTS, D::CapLightTime}, kOrmivex},
        // The model texts of the two Mini cabinets carry an underscore their enumerators lack.
        {"Ormivex_MiniFL9BW", E::M_OrmivexMiniFL9BW, E::WBTSFL9BWMini, {D::Capture, D::WBTS, D::CapLightTime},
         kOrmivexMini},
        {"Ormivex_Mini695", E::M_OrmivexMini695, E::WBTS695Mini, {D::Capture, D::WBTS, D::CapLightTime},
         kOrmivexMini},
    };
    return rows;
}

// A linear scan with an exact, case-sensitive match. For example, "s40mini" finds no row and
// returns Unknow_MachineName.
EnumOBJ::MachineName machineNameFromText(const QString& text)
{
    for (const Row& row : table()) {
        if (text == QLatin1String(row.text))
            return row.machineName;
    }
    return EnumOBJ::Unknow_MachineName;
}

// Returns the first row with that name. No row carries Unknow_MachineName, so that value, like any
// other unlisted one, gives nullptr.
const Row* rowOf(EnumOBJ::MachineName machineName)
{
    for (const Row& row : table()) {
        if (row.machineName == machineName)
            return &row;
    }
    return nullptr;
}

void applyDefaults(EnumOBJ::MachineName machineName, UserOpts& userOpts, CamOpts& camOpts)
{
    const Row* row = rowOf(machineName);
    // An unknown machine writes no defaults at all.
    if (!row)
        return;
    // Sets run in the row's order. A row listing Focus, GelTS, Capture, WBTS, Extra and MultTS
    // calls initFocusDefaults, initGelTSDefaults(false), initCaptureDefaults, initWBTSDefaults,
    // initExtraDefaults and initMultTSDefaults, one after another.
    for (DefaultSet set : row->defaults) {
        switch (set) {
        case D::Focus:
            userOpts.initFocusDefaults();
            break;
        case D::Capture:
            userOpts.initCaptureDefaults();
            break;
        case D::Extra:
            userOpts.initExtraDefaults();
            break;
        case D::WBTS:
            camOpts.initWBTSDefaults();
            break;
        case D::WBQI:
            camOpts.initWBQIDefaults();
            break;
        case D::GelTS:
            // Only the GelTSMini set passes true. That selects the unbinned 200 ms gel start which
            // the CamOpts header describes.
            camOpts.initGelTSDefaults(false);
            break;
        case D::GelTSMini:
            camOpts.initGelTSDefaults(true);
            break;
        case D::MultTS:
            camOpts.initMultTSDefaults();
            break;
        // Every row that lists this set lists it last.
        case D::CapLightTime:
            capLightAutoShutDownTime(userOpts);
            break;
        }
    }
}

void capLightAutoShutDownTime(UserOpts& userOpts)
{
    // Loads first, so the comparison sees the file's value rather than whatever memory last held.
    userOpts.loadUserOptsByName(UserOpts::OPT_LightAutoShutDownTime);
    // At the cap as well: a stored number past every range loads as the default, the cap itself,
    // and the file gets the cap too.
    if (userOpts.lightAutoShutDownTime() >= kMaxLightAutoShutDownTime) {
        // A stored 10 becomes 3 both in memory and in the file. Values 0 to 2 are left untouched.
        userOpts.setLightAutoShutDownTime(kMaxLightAutoShutDownTime);
        userOpts.saveUserOptsByName(UserOpts::OPT_LightAutoShutDownTime);
    }
}

// Each row's fields follow the order in the comment below. Lookup goes by authority type, so a
// duplicate type would never be reached past its first row.
const std::vector<Configuration>& configurations()
{
    // authority type, camera, wb, gel, mult, lens, mini, door, tracksWhiteBoard, singleMultLamps, gelAndWBTS
    static const std::vector<Configuration> rows = {
        {E::WBTS, C::Tucsen695, true, false, false, L::Manual, false, false, false, false, false},
        {E::WBQI, C::Kestrix, true, false, false, L::Manual, false, false, false, false, false},
        {E::GelAndWBTS, C::Tucsen695, true, true, false, L::Manual, false, false, false, false, true},
        {E::AllAuthorityTS, C::Tucsen695, true, true, true, L::Manual, false, false, false, true, true},
        {E::GelTS20BW, C::TucsenS20Mini, false, true, false, L::Smbus, false, true, true, false, false},
        {E::WBTS695_Manual, C::Tucsen695, true, false, false, L::Manual, false, true, true, false, false},
        {E::WBTS695_Auto, C::Tucsen695, true, false, false, L::Serial, false, true, true, false, false},
        {E::WBTSFL9BW_Manual, C::TucsenFL9BW, true, false, false, L::Manual, false, true, true, false, false},
        {E::WBTSFL9BW_Auto, C::TucsenFL9BW, true, false, false, L::Serial, false, true, true, false, false},
        {E::GelAndWBTS695_Manual, C::Tucsen695, true, true, false, L::Manual, false, true, true, false, false},
        {E::GelAndWBTS695_Auto, C::Tucsen695, true, true, false, L::Serial, false, true, true, false, false},
        {E::GelAndWBTSFL9BW_Manual, C::TucsenFL9BW, true, true, false, L::Manual, false, true, true, false, false},
        {E::GelAndWBTSFL9BW_Auto, C::TucsenFL9BW, true, true, false, L::Serial, false, true, true, false, false},
        {E::AllAuthorityTS695_Manual, C::Tucsen695, true, true, true, L::Manual, false, true, true, false, false},
        {E::AllAuthorityTS695_Auto, C::Tucsen695, true, true, true, L::Serial, false, true, true, false, false},
        {E::AllAuthorityTSFL9BW_Manual, C::TucsenFL9BW, true, true, true, L::Manual, false, true, true, false, false},
        {E::AllAuthorityTSFL9BW_Auto, C::TucsenFL9BW, true, true, true, L::Serial, false, true, true, false, false},
        {E::WBTSFL9BWMini, C::TucsenFL9BW, true, false, false, L::Manual, true, false, true, false, false},
        {E::WBTS695Mini, C::Tucsen695, true, false, false, L::Manual, true, false, true, false, false},
    };
    return rows;
}

// Takes a plain int so callers can pass a stored number without converting it. Each enum value is
// cast to int before the comparison, and a number with no row gives nullptr.
const Configuration* configurationOf(int authorityType)
{
    for (const Configuration& row : configurations()) {
        if (int(row.authorityType) == authorityType)
            return &row;
    }
    return nullptr;
}

Camera cameraOf(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    // An unknown authority type reports Camera::None, which makes isKestrix, isTucsen and the
    // camera tests below false.
    return c ? c->camera : Camera::None;
}

bool isKestrix(int authorityType)
{
    return cameraOf(authorityType) == Camera::Kestrix;
}

bool isTucsen(int authorityType)
{
    const Camera camera = cameraOf(authorityType);
    // Three camera values count here. None and Kestrix do not.
    return camera == Camera::Tucsen695 || camera == Camera::TucsenFL9BW || camera == Camera::TucsenS20Mini;
}

bool hasWBMode(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    return c && c->wb;
}

bool hasGelMode(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    return c && c->gel;
}

bool hasMultMode(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    return c && c->mult;
}

bool isWBFL9BW(int authorityType)
{
    // In the table, every row with this camera has wb set, so this currently follows the camera
    // test alone.
    return cameraOf(authorityType) == Camera::TucsenFL9BW && hasWBMode(authorityType);
}

bool isGelFL9BW(int authorityType)
{
    // True only for the gel-capable rows with this camera: the GelAndWBTS and AllAuthorityTS
    // variants of that camera.
    return cameraOf(authorityType) == Camera::TucsenFL9BW && hasGelMode(authorityType);
}

bool isMultFL9BW(int authorityType)
{
    return cameraOf(authorityType) == Camera::TucsenFL9BW && hasMultMode(authorityType);
}

// Only a Serial lens counts. Manual and Smbus lenses both give false.
bool hasSerialLens(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    return c && c->lens == Lens::Serial;
}

bool isGelTS20BW(int authorityType)
{
    // Tests the camera rather than a row flag. In the table, only the GelTS20BW row has this
    // camera.
    return cameraOf(authorityType) == Camera::TucsenS20Mini;
}

bool isMiniCabinet(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    // Set only on the two Mini rows.
    return c && c->mini;
}

bool hasDoor(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    // Set on the GelTS20BW row and every Manual or Auto variant. The first four rows and the two
    // Mini rows have no door.
    return c && c->door;
}

bool tracksWhiteBoard(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    // False only for the first four rows: WBTS, WBQI, GelAndWBTS and AllAuthorityTS.
    return c && c->tracksWhiteBoard;
}

bool hasSingleMultLamps(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    // Only the AllAuthorityTS row sets this flag.
    return c && c->singleMultLamps;
}

bool isGelAndWBTS(int authorityType)
{
    const Configuration* c = configurationOf(authorityType);
    // Set only on the GelAndWBTS and AllAuthorityTS rows. The camera-specific gel variants leave
    // it false even though they have gel mode.
    return c && c->gelAndWBTS;
}

bool hasFilterWheel(int authorityType)
{
    // Gel mode minus the GelTS20BW camera. GelTS20BW has gel set but gives false, while GelAndWBTS
    // gives true.
    return hasGelMode(authorityType) && !isGelTS20BW(authorityType);
}

} // namespace MachineModel
