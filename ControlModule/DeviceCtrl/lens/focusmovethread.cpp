/*
 * Runs one focus move of the SMBus lens on its own thread. A refusal is reported through the
 * refused flag; any other failure emits sig_LensErrorOccur and closes the bridge.
 */
#include "focusmovethread.h"

#include "smbuslensctrl.h"

#include <QDebug>

FocusMoveThread::FocusMoveThread(int target, QObject* parent)
    : QThread(parent)
    , target(target)
{
}

FocusMoveThread::~FocusMoveThread() = default;

void FocusMoveThread::run()
{
    // An out-of-range target becomes kInvalidParameter without touching the lens.
    const int status = SmbusLensCtrl::isPosition(target) ? SmbusLensCtrl::moveFocus(uint16_t(target))
                                                          : SmbusLensCtrl::kInvalidParameter;
    if (status == 0)
        return;
    // Another lens operation runs: this move is refused, the lens and the bridge are fine.
    if (status == SmbusLensCtrl::kLensBusy) {
        qDebug() << "lens busy, focus move refused:" << target;
        refused = true;
        return;
    }
    qDebug() << "AtFocusThread 3:" << SmbusLensCtrl::errorText(status);
    emit sig_LensErrorOccur();
    SmbusLensCtrl::close();
}
