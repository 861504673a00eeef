#include "lampexitlatch.h"

#include "modbusmaster.h"

#include <QList>

namespace lampexit {

namespace {
// 68 A0 <command> <length> [data] <xor>
constexpr int kHeadBytes = 4;

bool isLightCommand(quint8 code)
{
    return code == CmdGelLight || code == CmdMainLight || code == CmdMultLight;
}
} // namespace

bool lightsLamp(quint8 byte)
{
    switch (byte) {
    case PowerOn: case SourceOn: case UV302_1On: case UV302_2On: case UV254On: case UV365On:
    case RedLampOn: case GreenLampOn: case BlueLampOn: case NIR740On: case NIR660On:
    case MiniWhiteOn: case MiniUVOn: case MiniBlueOn:
    case RedLightOn: case GreenLightOn: case BlueLightOn: case WhiteLightOn:
        return true;
    default:
        return false;
    }
}

QByteArray withoutLighting(const QByteArray& frame)
{
    if (frame.size() < kHeadBytes + 1 || !isLightCommand(static_cast<quint8>(frame.at(2))))
        return frame;
    const int length = qMin(int(static_cast<quint8>(frame.at(3))), frame.size() - kHeadBytes - 1);
    QList<Data_Bits> kept;
    bool stripped = false;
    for (int i = 0; i < length; ++i) {
        const quint8 byte = static_cast<quint8>(frame.at(kHeadBytes + i));
        if (lightsLamp(byte))
            stripped = true;
        else
            kept << Data_Bits(byte);
    }
    if (!stripped)
        return frame;
    if (kept.isEmpty())
        return QByteArray();
    return ModbusMaster::packFrame(Ctrl_Bits(static_cast<quint8>(frame.at(2))), char(kept.size()), kept);
}

} // namespace lampexit
