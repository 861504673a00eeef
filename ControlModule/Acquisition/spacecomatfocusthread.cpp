/*
 * Each loop pass waits for its turn, then either finishes at the peak or asks for the current
 * position and moves the sweep one step with nextStep. Direction and reversal count live in the
 * shared camera control between passes. Once isFocusDone is seen with contrast rated, the peak
 * becomes a final position, which is asked for and stored as the autofocus position. After the
 * loop the outcome flags are filled in for the owner, and the shared failure code is cleared.
 */
#include "spacecomatfocusthread.h"

#include "camopts.h"
#include "focussearch.h"
#include "h695icecamctrl.h"
#include "lenssweep.h"
#include "useropts.h"

#include <QDebug>

SpacecomAtFocusThread::SpacecomAtFocusThread(int focusMin, int focusMax, QObject* parent)
    : QThread(parent)
    , h695ICECamCtrl(H695ICECamCtrl::getInstance())
    , userOpt(UserOpts::getInstance())
    , camOpt(CamOpts::getInstance())
    , focusMin(focusMin)
    , focusMax(focusMax)
{
    // Both values come from the stored user options when the thread is built; setCurFocusValue can
    // replace the start position before run().
    userOpt->loadUserOptsByName(UserOpts::OPT_CurFocusValue);
    curFocusValue = userOpt->curFocusValue();
    userOpt->loadUserOptsByName(UserOpts::OPT_AfOffset);
    afOffset = userOpt->afOffset();
}

SpacecomAtFocusThread::~SpacecomAtFocusThread() = default;

void SpacecomAtFocusThread::setCurFocusValue(int value)
{
    curFocusValue = value;
}

void SpacecomAtFocusThread::run()
{
    H695ICECamCtrl* cam = h695ICECamCtrl;
    const acq::LensSweep sweep = acq::LensSweep::serialLens();
    acq::LensTurns turns(cam, stepBoundMs);
    curFocusValue += sweep.startOffset;
    cam->reversalCount = 0;

    while (!cam->isFocusStop) {
        // Any answer other than Go ends the sweep with no final move; the flags after the loop
        // tell the owner why.
        if (turns.awaitTurn() != acq::LensTurns::Turn::Go)
            break;
        if (cam->isFocusDone) {
            if (!cam->focusContrastSeen) {
                // Nothing was rated: the last place the sweep reached is no focus.
                qWarning().noquote() << acq::kNoContrastText;
                cam->focusFailure = int(acq::FocusFailure::NoContrast);
                cam->isFocusStop = true;
                break;
            }
            qDebug() << "移动至最清晰位置.";
            curFocusValue =
                acq::finalPosition(sweep, curFocusValue, cam->focusDirection, afOffset, focusMin, focusMax);
            emit sig_FocusMove(curFocusValue);
            qDebug() << "sig_FocusMove:" << curFocusValue;
            camOpt->setAutoFocusPosition(curFocusValue);
            camOpt->saveCamOptsByName(CamOpts::AutoFocusPosition);
            found = true;
            cam->isFocusStop = true;
            break;
        }
        // Measuring before the move is asked for: a position report that comes back at once
        // must find the preview waiting for it.
        cam->isFocusMeasuring = true;
        emit sig_FocusMove(curFocusValue);
        qDebug() << "sig_FocusMove:" << curFocusValue;

        acq::SweepState state {curFocusValue, cam->focusDirection, cam->reversalCount, false};
        state = acq::nextStep(sweep, state, focusMin, focusMax);
        curFocusValue = state.position;
        cam->focusDirection = state.direction;
        cam->reversalCount = state.reversals;
        if (state.atUpperEnd) {
            // At the upper end the thread marks the sweep done and releases sem1 itself, so the
            // next pass reaches the done branch without waiting for another rating.
            cam->isFocusDone = true;
            cam->isFocusMeasuring = false;
            cam->sem1.release(1);
            qDebug() << "自动对焦至最大位置.";
        }
        // The board's position report gives the preview its turn (sem2), never this thread.
    }

    framesTooSlow = turns.framesTooSlow();
    // A step that ran out of time only because the frames were slow counts as framesTooSlow and
    // never also as a lens time-out.
    lensTimedOut = turns.timedOut() && !framesTooSlow;
    // exchange(0) reads the shared failure code and clears it in one step, so the next search
    // starts with none.
    failure = acq::FocusFailure(cam->focusFailure.exchange(0));
    turns.finish();
    qDebug() << "SpacecomAtFocusThread退出.";
}
