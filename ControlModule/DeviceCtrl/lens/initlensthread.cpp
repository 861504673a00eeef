/*
 * Brings the SMBus lens up on a background thread, holding the lens for the whole sequence. It
 * lists the bridges, opens the first, configures it, reads the focus limits and speed, runs
 * initFocus and moves to the stored position. Each step runs only if the one before returned 0.
 * Any failure emits sig_LensErrorOccur and closes the bridge; success saves the position and the
 * limits trimmed by the margin.
 */
#include "initlensthread.h"

#include "smbuslensctrl.h"
#include "useropts.h"

#include <QDebug>

namespace {
// The stored limits keep this margin from the lens's own end stops.
constexpr int kFocusMargin = 200;
} // namespace

InitLensThread::InitLensThread(QObject* parent)
    : QThread(parent)
    , userOpts(UserOpts::getInstance())
{
}

InitLensThread::~InitLensThread() = default;

void InitLensThread::run()
{
    // The whole bring-up is one lens operation: a move or an autofocus in between would use a
    // bridge half configured, or limits not read yet.
    SmbusLensCtrl::Session session;
    if (!session.owns()) {
        qDebug() << "lens busy, bring-up refused";
        return;
    }
    uint32_t numDevices = 0;
    SmbusLensCtrl::getNumDevices(numDevices);
    qDebug() << "numDevices:" << numDevices;
    // No bridge was found: there is nothing to open, and no error is signalled.
    if (numDevices == 0)
        return;

    for (uint32_t i = 0; i < numDevices; ++i) {
        std::string serial;
        const int retval = SmbusLensCtrl::getSerialString(i, serial);
        qDebug() << "retval:" << retval;
        if (retval == 0)
            qDebug() << i << QString::fromStdString(serial);
    }

    // Only the first bridge is opened; the serial strings above are only logged.
    int status = SmbusLensCtrl::open(0);
    if (status == 0)
        status = SmbusLensCtrl::configure();
    if (status == 0)
        status = SmbusLensCtrl::readFocusLimits();
    if (status == 0)
        status = SmbusLensCtrl::setFocusParam(0);
    if (status == 0)
        status = SmbusLensCtrl::initFocus();
    int target = 0;
    if (status == 0) {
        userOpts->loadUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
        target = userOpts->focusCurrentAddr();
        qDebug() << "focusParam:" << SmbusLensCtrl::focusMin() << SmbusLensCtrl::focusMax() << target;
        status = SmbusLensCtrl::isPosition(target) ? SmbusLensCtrl::moveFocus(uint16_t(target))
                                                   : SmbusLensCtrl::kInvalidParameter;
    }
    if (status != 0) {
        qDebug() << SmbusLensCtrl::errorText(status);
        emit sig_LensErrorOccur();
        SmbusLensCtrl::close();
        return;
    }
    userOpts->setFocusCurrentAddr(target);
    // For example, lens limits 1000 and 9000 are stored as 1200 and 8800.
    userOpts->setFocusMin(SmbusLensCtrl::focusMin() + kFocusMargin);
    userOpts->setFocusMax(SmbusLensCtrl::focusMax() - kFocusMargin);
    userOpts->saveFocusOpts();
    qDebug() << "初始化S20Mini镜头成功。";
}
