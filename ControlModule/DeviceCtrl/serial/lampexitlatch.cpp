/*
 * Drops the data bytes that light something from a light command, as the lamp table decides, and
 * rebuilds the frame with a new checksum; any other frame passes through unchanged.
 */
#include "lampexitlatch.h"

#include "lamptable.h"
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

QByteArray withoutLighting(const QByteArray& frame)
{
    if (frame.size() < kHeadBytes + 1 || !isLightCommand(static_cast<quint8>(frame.at(2))))
        return frame;
    // The declared length is capped at the data bytes present (size minus head and checksum), so a
    // short frame never reads its checksum or past its end.
    const int length = qMin(int(static_cast<quint8>(frame.at(3))), frame.size() - kHeadBytes - 1);
    QList<Data_Bits> kept;
    bool stripped = false;
    for (int i = 0; i < length; ++i) {
        const quint8 byte = static_cast<quint8>(frame.at(kHeadBytes + i));
        if (lamps::lightsLamp(byte))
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
