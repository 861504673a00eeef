/*
 * Keeps one static lamp list and answers every question by scanning it. lampOf finds a byte's
 * entry, lightsLamp tells on bytes from off ones, and allOffFrames builds off frames for the lamp
 * sets that carriersOf finds for a configuration through MachineModel.
 */
#include "lamptable.h"

#include "enumobj.h"
#include "machinemodel.h"
#include "modbusmaster.h"

#include <utility>

namespace lamps {

const QList<Lamp>& table()
{
    using E = EnumOBJ;
    // A function-local static, built on first call and shared by every caller; its order is the
    // order of the off bytes in allOffFrames.
    static const QList<Lamp> lamps = {
        {PowerOn, PowerOff, E::Unknow_LightType, PowerLine},
        {SourceOn, SourceOff, E::White, PowerLine},
        {UV302_1On, UV302_1Off, E::UV302C, PowerLine},
        // The second tube of the 302 nm light.
        {UV302_2On, UV302_2Off, E::UV302C, PowerLine},
        {UV254On, UV254Off, E::UV254, PowerLine},
        {UV365On, UV365Off, E::UV365, PowerLine},
        {RedLampOn, RedLampOff, E::R625nm, PowerLine},
        {GreenLampOn, GreenLampOff, E::G520nm, PowerLine},
        {BlueLampOn, BlueLampOff, E::B470nm, PowerLine},
        {NIR660On, NIR660Off, E::IR660nm, PowerLine},
        {NIR740On, NIR740Off, E::IR740nm, PowerLine},
        {MiniWhiteOn, MiniWhiteOff, E::White, SingleGel},
        {MiniUVOn, MiniUVOff, E::UV302, SingleGel},
        {MiniBlueOn, MiniBlueOff, E::Blue, SingleGel},
        {WhiteLightOn, WhiteLightOff, E::White, MiniBoard},
        {RedLightOn, RedLightOff, E::R625nm, MiniBoard},
        {GreenLightOn, GreenLightOff, E::G520nm, MiniBoard},
        {BlueLightOn, BlueLightOff, E::B470nm, MiniBoard},
    };
    return lamps;
}

const Lamp* lampOf(quint8 byte)
{
    // A linear scan where the first entry whose on or off byte matches wins, so a byte shared by
    // two entries resolves to the earlier one.
    for (const Lamp& lamp : table()) {
        if (lamp.on == byte || lamp.off == byte)
            return &lamp;
    }
    return nullptr;
}

bool cutsPower(quint8 byte)
{
    return byte == PowerOff;
}

bool lightsLamp(quint8 byte)
{
    const Lamp* lamp = lampOf(byte);
    return lamp && lamp->on == byte;
}

unsigned carriersOf(int authorityType)
{
    // A configuration MachineModel does not know carries no lamp set, so allOffFrames returns an
    // empty list for it.
    if (!MachineModel::configurationOf(authorityType))
        return 0;
    if (MachineModel::isMiniCabinet(authorityType))
        return MiniBoard;
    unsigned carriers = PowerLine;
    // The S50 and S60 light their gel sources on the power line; the other gel cabinets have
    // lamps of their own.
    if (MachineModel::hasGelMode(authorityType) && !MachineModel::isGelAndWBTS(authorityType))
        carriers |= SingleGel;
    return carriers;
}

QList<QByteArray> allOffFrames(int authorityType)
{
    const unsigned carriers = carriersOf(authorityType);
    QList<QByteArray> frames;
    // The power's off byte cuts every power-line lamp at once, so a single one-byte frame covers
    // that whole set.
    if (carriers & PowerLine)
        frames << ModbusMaster::packFrame(CmdMainLight, 1, QList<Data_Bits> {PowerOff});
    // Each other set present gets one frame listing the off bytes of all its lamps; a Mini
    // cabinet, for example, gets one main-light frame with the four MiniBoard off bytes.
    for (const auto& [carrier, command] : {std::pair<Carrier, Ctrl_Bits> {SingleGel, CmdGelLight},
                                           std::pair<Carrier, Ctrl_Bits> {MiniBoard, CmdMainLight}}) {
        if (!(carriers & carrier))
            continue;
        QList<Data_Bits> off;
        for (const Lamp& lamp : table()) {
            if (lamp.carrier == carrier)
                off << lamp.off;
        }
        frames << ModbusMaster::packFrame(command, char(off.size()), off);
    }
    return frames;
}

} // namespace lamps
