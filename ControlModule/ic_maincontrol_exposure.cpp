// An exposure the Tucsen camera refused: the stored preview exposure of the running preview
// takes back the one the camera kept, so that the capture, its rows and the boxes name it.
#include "ic_maincontrol.h"

#include "camopts.h"
#include "gelflow.h"
#include "h695icecamctrl.h"
#include "multflow.h"
#include "tucsenpreview.h"
#include "wbtsflow.h"

#include <QDebug>

void IC_MainControl::wireRefusedExposure()
{
    connect(h695ICECamCtrl, &H695ICECamCtrl::exposureRefused, this, &IC_MainControl::takeBackExposure);
}

void IC_MainControl::takeBackExposure(double inForce)
{
    PreviewPage page;
    if (m_gel->hasPreview())
        page = PreviewPage::Gel;
    else if (m_mult->hasPreview())
        page = PreviewPage::Mult;
    else if (m_wbTS->hasPreview())
        page = PreviewPage::WesternBlot;
    else
        return;
    const StoredPreview& stored = StoredPreview::of(page);
    (camOpt->*stored.setExposure)(inForce);
    qWarning() << "the camera refused the preview exposure and keeps" << inForce << "ms";
    // A file that does not take it reads back what it holds: the camera is then set to that.
    if (!camOpt->saveCamOptsByName(stored.exposureOption)) {
        camOpt->loadCamOptsByName(stored.exposureOption);
        const double kept = (camOpt->*stored.exposure)();
        if (kept != inForce) {
            h695ICECamCtrl->exposureTime = kept;
            h695ICECamCtrl->isExposureChanged = true;
        }
    }
    emit previewExposureTakenBack();
}
