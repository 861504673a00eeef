#pragma once
// The cabinet's lamps: the bytes that switch each one, the light it gives and the boards that
// carry it. What reads light commands (the echoes), what strips lamps at exit and what puts every
// lamp out ask this one table, so that a lamp added to a cabinet is known to all three.

#include "devicecmd.h"

#include <QByteArray>
#include <QList>

namespace lamps {

// The lamp sets of the controller boards; a cabinet carries one or more.
enum Carrier : unsigned {
    // Every cabinet but the Minis: lamps behind the board's power, which its off byte cuts at once.
    PowerLine = 1,
    // The single gel lamps of the door cabinets (and the S20Mini), switched by 0xF1 one by one.
    SingleGel = 2,
    // The Mini cabinets' white light and colour-marker lamps, switched by 0xF2 one by one.
    MiniBoard = 4,
};

struct Lamp {
    Data_Bits on;
    Data_Bits off;
    // EnumOBJ::LightType; Unknow_LightType for the power, which lights nothing by itself.
    int lightType;
    Carrier carrier;
};

const QList<Lamp>& table();
// The lamp byte switches, by its on or its off byte; nullptr for any other byte.
const Lamp* lampOf(quint8 byte);
// The power's off: every lamp of the power line goes out with it.
bool cutsPower(quint8 byte);
// Whether byte lights a lamp (or the power) when a light command carries it.
bool lightsLamp(quint8 byte);
// The lamp sets of a configuration (EnumOBJ::AuthorityType), as Carrier bits.
unsigned carriersOf(int authorityType);
// The frames that put out every lamp the configuration carries, one per lamp set.
QList<QByteArray> allOffFrames(int authorityType);

} // namespace lamps
