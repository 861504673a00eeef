#pragma once
// The frames of a program on its way out: once its exit has begun nothing may light a lamp (a
// page's or a calibration's put-back arriving after the exit's all-off would leave one lit after
// the program ends). Light commands keep their off, wheel and other bytes; their on bytes go.

#include <QByteArray>

namespace lampexit {

// frame as it may still go out: a light command without its on bytes, framed anew; other frames
// whole. Empty when nothing of it is left to send.
QByteArray withoutLighting(const QByteArray& frame);

} // namespace lampexit
