#include "cabinetlights.h"

#include "asyncserialportthread.h"
#include "camerarun.h"
#include "enumobj.h"
#include "lightctrl.h"
#include "modbusmaster.h"

#include <QDebug>

namespace acq {

namespace {
constexpr int kLampSettleMs = 300;
}

CabinetLights::CabinetLights(LightCtrl* light, ASyncSerialPortThread* link, bool isMini,
                             std::function<void(bool)> changed, std::function<void(const QByteArray&, bool)> heard)
    : m_light(light)
    , m_link(link)
    , m_mini(isMini)
    , m_changed(std::move(changed))
    , m_heard(std::move(heard))
{
}

// The board switches as it answers: the lamp's settle time counts from its answer, not from
// the command being queued (the line may be busy longer than the lamp needs).
bool CabinetLights::switchLamp(const QList<Data_Bits>& data, Ctrl_Bits command)
{
    const QByteArray frame = ModbusMaster::packFrame(command, char(data.size()), data);
    m_link->setCurCmd(frame);
    if (!m_link->isRunning()) {
        m_link->writeData(frame);
        return true;
    }
    // A lost answer is no proof either way; the same frame again leaves the lamps as asked.
    // Only the echo answers (the link writes the frame again when the board asks for it).
    bool answered = false;
    QByteArray sent = frame;
    for (int attempt = 0; attempt < 2 && !answered; ++attempt) {
        // Logged as writeData logs every frame it writes: the exchange writes it from its own queue.
        qDebug() << "发送数据:" << frame.toHex();
        answered = !m_link->exchange(frame, &sent).isEmpty();
        if (!answered)
            qWarning() << "lamp command unanswered:" << frame.toHex();
    }
    // Once the exit has begun the frame goes without its on bytes: what went is what switched.
    if (m_heard && !sent.isEmpty())
        m_heard(sent, answered);
    return answered;
}

bool CabinetLights::lightOn()
{
    const bool answered = m_mini ? switchLamp({WhiteLightOn}) : switchLamp({PowerOn, SourceOn});
    // Lit or not, it may be lit: what ends the run puts it out.
    m_on = true;
    if (m_changed && answered)
        m_changed(true);
    pauseMs(kLampSettleMs);
    return answered;
}

bool CabinetLights::lightOff()
{
    const bool answered = m_mini ? switchLamp({WhiteLightOff}) : switchLamp({PowerOff});
    if (answered) {
        m_on = false;
        if (m_changed)
            m_changed(false);
    }
    pauseMs(kLampSettleMs);
    return answered;
}

void CabinetLights::send(quint8 data)
{
    m_link->setCurCmd(m_light->sendCmd(CmdMainLight, Data_Bits(data)));
}

bool CabinetLights::colourLamp(quint8 data)
{
    return switchLamp({Data_Bits(data)});
}

bool CabinetLights::gelLampOut(Data_Bits off)
{
    const bool answered = switchLamp({off}, CmdGelLight);
    pauseMs(kLampSettleMs);
    return answered;
}

std::optional<Data_Bits> gelLampOff(int lightType, bool byList)
{
    if (byList) {
        switch (lightType) {
        case EnumOBJ::White: return SourceOff;
        case EnumOBJ::UV302C: return UV302_1Off;
        case EnumOBJ::UV254: return UV254Off;
        case EnumOBJ::UV365: return UV365Off;
        default: return std::nullopt;
        }
    }
    switch (lightType) {
    case EnumOBJ::White: return MiniWhiteOff;
    case EnumOBJ::UV254: return UV254Off;
    case EnumOBJ::UV365: return UV365Off;
    case EnumOBJ::UV302: return MiniUVOff;
    case EnumOBJ::Blue: return MiniBlueOff;
    default: return std::nullopt;
    }
}

} // namespace acq
