#pragma once
// The lens side of an autofocus search on the board-driven lens (Western blot, gel and
// multi-fluorescence): it asks for each lens position through sig_FocusMove while the running
// preview rates one frame per step; the board's position report gives the preview its turn
// (sem2), the preview's rating gives this thread its next one (sem1). At the peak the lens goes
// back to the sharpest position, which is kept as the autofocus position.

#include "focussearch.h"

#include <QThread>

#include <atomic>

class CamOpts;
class H695ICECamCtrl;
class UserOpts;

class SpacecomAtFocusThread : public QThread {
    Q_OBJECT
public:
    // focusMin/focusMax: the lens's range (0 and 0 on a cabinet without the motorised lens).
    // Starts from the last reported lens position (curFocusValue) unless told otherwise.
    SpacecomAtFocusThread(int focusMin, int focusMax, QObject* parent = nullptr);
    ~SpacecomAtFocusThread() override;

    // The position the sweep starts from, before its offset.
    void setCurFocusValue(int value);
    // The longest wait for one step; 0 (the default) follows the preview's exposure.
    void setStepBoundMs(int ms) { stepBoundMs = ms; }

    // The search found the focus and asked for the final move; otherwise nothing of it is kept
    // and the owner puts the lens back.
    std::atomic<bool> found {false};
    // A step was not answered in time: the search was given up, not ended.
    std::atomic<bool> lensTimedOut {false};
    // The step ran out of time with the lens answered: the preview's frames came too slowly to
    // be rated. The search was given up; no lens fault.
    std::atomic<bool> framesTooSlow {false};
    // The search ended with nothing to keep: its light went out, or its frames showed no
    // contrast. No final move was asked for; the owner puts the lens back.
    std::atomic<acq::FocusFailure> failure {acq::FocusFailure::None};

signals:
    void sig_FocusMove(int mValue);

protected:
    void run() override;

private:
    H695ICECamCtrl* h695ICECamCtrl;
    UserOpts* userOpt;
    CamOpts* camOpt;
    int focusMin;
    int focusMax;
    int curFocusValue = 0;
    int afOffset = 0;
    int stepBoundMs = 0;
};
