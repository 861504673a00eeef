/*
 * Frames commands through its own ModbusMaster and hands them to the link's send, returning the
 * frame the link reports as queued.
 */
#include "lightctrl.h"

#include "asyncserialportthread.h"
#include "modbusmaster.h"

LightCtrl::LightCtrl(QObject* parent)
    : LightCtrl(ASyncSerialPortThread::getInstance(), parent)
{
}

LightCtrl::LightCtrl(ASyncSerialPortThread* link, QObject* parent)
    : QObject(parent)
    , modbusMaster(new ModbusMaster(this))
    , serialPortThread(link)
{
}

QByteArray LightCtrl::sendCmd(Ctrl_Bits command, QList<Data_Bits> data)
{
    // The length byte holds at most 255, so a longer list is cut and only its first 255 elements
    // go out.
    const QByteArray frame = modbusMaster->packFrame(command, static_cast<char>(qMin(data.size(), 255)), data);
    return serialPortThread->send(frame);
}

QByteArray LightCtrl::sendCmd(Ctrl_Bits command, Data_Bits data)
{
    const QByteArray frame = modbusMaster->packFrame(command, char(1), data);
    return serialPortThread->send(frame);
}
