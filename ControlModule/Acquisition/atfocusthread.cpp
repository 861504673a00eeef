#include "atfocusthread.h"

#include "camopts.h"
#include "focussearch.h"
#include "h695icecamctrl.h"
#include "lenssweep.h"
#include "smbuslensctrl.h"
#include "useropts.h"

#include <QDebug>

AtFocusThread::AtFocusThread(int focusMin, int focusMax, QObject* parent)
    : QThread(parent)
    , h695ICECamCtrl(H695ICECamCtrl::getInstance())
    , userOpt(UserOpts::getInstance())
    , camOpt(CamOpts::getInstance())
    , focusMin(focusMin)
    , focusMax(focusMax)
{
    userOpt->loadUserOptsByName(UserOpts::OPT_AfOffset);
    afOffset = userOpt->afOffset();
}

AtFocusThread::~AtFocusThread() = default;

bool AtFocusThread::moveLens(const char* failureText)
{
    const int status = SmbusLensCtrl::isPosition(position) ? SmbusLensCtrl::moveFocus(uint16_t(position))
                                                            : SmbusLensCtrl::kInvalidParameter;
    if (status != 0) {
        qDebug() << failureText << SmbusLensCtrl::errorText(status);
        return false;
    }
    reachedPosition = position;
    return true;
}

void AtFocusThread::run()
{
    H695ICECamCtrl* cam = h695ICECamCtrl;
    const acq::LensSweep sweep = acq::LensSweep::smbusLens();
    acq::LensTurns turns(cam, stepBoundMs);
    // The run has the lens to itself: a slider move meanwhile is refused, and close() waits.
    SmbusLensCtrl::Session session;
    if (!session.owns() || !SmbusLensCtrl::limitsRead() || focusMax <= focusMin) {
        // Before the bring-up has read the limits there is no range to sweep.
        qDebug() << (session.owns() ? "autofocus refused: the lens limits are not known"
                                    : "autofocus refused: the lens is busy");
        refusal = session.owns() ? Refusal::NotReady : Refusal::Busy;
        cam->isFocusStop = true;
        turns.finish();
        return;
    }
    // Where a search that finds nothing leaves the lens.
    const int before = SmbusLensCtrl::focusPosition();
    camOpt->loadCamOptsByName(CamOpts::AutoFocusPosition);
    position = acq::smbusStartPosition(camOpt->autoFocusPosition(), focusMin, focusMax);
    cam->reversalCount = 0;
    qDebug() << "自动对焦开始执行 Focus: " << position;

    while (!cam->isFocusStop) {
        if (turns.awaitTurn() != acq::LensTurns::Turn::Go)
            break;
        if (cam->isFocusDone) {
            // A lens that never moved explains frames that never changed: its final move says so.
            if (!cam->focusContrastSeen && reachedPosition >= 0) {
                qWarning().noquote() << acq::kNoContrastText;
                cam->focusFailure = int(acq::FocusFailure::NoContrast);
                cam->isFocusStop = true;
                break;
            }
            qDebug() << "移动至最清晰位置.";
            position = acq::finalPosition(sweep, position, cam->focusDirection, afOffset, focusMin, focusMax);
            if (moveLens("AtFocusThread 1:")) {
                camOpt->setAutoFocusPosition(position);
                camOpt->saveCamOptsByName(CamOpts::AutoFocusPosition);
                found = true;
                emit sig_FocusMove(position);
            } else {
                // The lens is not at the sharpest position: nothing is kept as the focus.
                qDebug() << "mValue: " << position;
                lensFailed = true;
                emit sig_LensErrorOccur();
            }
            cam->isFocusStop = true;
            break;
        }
        if (moveLens("AtFocusThread 2:"))
            emit sig_FocusMove(position);
        cam->isFocusMeasuring = true;

        acq::SweepState state {position, cam->focusDirection, cam->reversalCount, false};
        state = acq::nextStep(sweep, state, focusMin, focusMax);
        position = state.position;
        cam->focusDirection = state.direction;
        cam->reversalCount = state.reversals;
        if (state.atUpperEnd) {
            cam->isFocusDone = true;
            cam->isFocusMeasuring = false;
            cam->sem1.release(1);
            qDebug() << "自动对焦至最大位置.";
        }
        // The lens is at rest: the preview may rate the next frame.
        ++cam->lensReports;
        cam->sem2.release(1);
    }

    framesTooSlow = turns.framesTooSlow();
    lensTimedOut = turns.timedOut() && !framesTooSlow;
    failure = acq::FocusFailure(cam->focusFailure.exchange(0));
    turns.finish();
    // Whatever ended the search short of a focus (a stop, frames that stopped coming, no
    // contrast, the light out), the lens goes back; a lens whose final move failed is left alone.
    if (!found && !lensFailed && reachedPosition >= 0 && reachedPosition != before) {
        position = before;
        if (moveLens("AtFocusThread 3:")) {
            emit sig_FocusMove(position);
        } else {
            lensFailed = true;
            emit sig_LensErrorOccur();
        }
    }
    qDebug() << "AtFocusThread退出";
}
