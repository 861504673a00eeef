#pragma once
// The cabinet's sample light and filter wheel as the acquisition threads switch them: one 0xF2
// command each, stored as the serial link's current command (its echo is decoded against it),
// with the settle time the lamps need. A lamp command the board leaves unanswered is sent once
// more; one still unanswered may have been carried out or not, and the step that needed it
// learns so.

#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>

#include "devicecmd.h"

class ASyncSerialPortThread;
class LightCtrl;

namespace acq {

class CabinetLights {
public:
    // isMini: the cabinet's white light is a lamp of its own (0x2C / 0x2D); otherwise the light
    // is power and source together (0x01 0x02 / 0xC1). changed (may be empty) hears every switch
    // the board answered; heard (may be empty) every lamp frame once it is over, with whether the
    // board answered it (the main thread's lamps in doubt follow it).
    CabinetLights(LightCtrl* light, ASyncSerialPortThread* link, bool isMini,
                  std::function<void(bool on)> changed = {},
                  std::function<void(const QByteArray& frame, bool answered)> heard = {});

    // The light on or off once the board has answered, then 300 ms for the lamp. False when the
    // board answered neither try: the light may be either way.
    bool lightOn();
    bool lightOff();
    // Whether the light may be on: switched on, and not put out with the board's answer since.
    bool isOn() const { return m_on; }
    // One command with one data byte (a filter position), no pause.
    void send(quint8 data);
    // One lamp of the colour marker switched once the board has answered, no pause. False as
    // lightOff.
    bool colourLamp(quint8 data);
    // One gel lamp out (0xF1, gelLampOff) once the board has answered, then the lamp's pause.
    // False as lightOff.
    bool gelLampOut(Data_Bits off);

private:
    bool switchLamp(const QList<Data_Bits>& data, Ctrl_Bits command = CmdMainLight);

    LightCtrl* m_light;
    ASyncSerialPortThread* m_link;
    bool m_mini;
    std::function<void(bool)> m_changed;
    std::function<void(const QByteArray&, bool)> m_heard;
    bool m_on = false;
};

// The byte that puts out the gel lamp of lightType (EnumOBJ::LightType). byList: the cabinet
// lights its gel sources with the 0xF1 lists of _GelTSLightChanged (the S50 and S60), whose own
// off bytes are used; otherwise the single-lamp bytes of the door cabinets. None for a light
// without a lamp of its own there.
std::optional<Data_Bits> gelLampOff(int lightType, bool byList);

} // namespace acq
