// An exposure the Tucsen camera refused: the stored preview exposure of the running preview
// takes back the one the camera kept, so that the capture, its rows and the boxes name it.
#include "ic_maincontrol.h"

#include "camopts.h"
#include "gelflow.h"
#include "h695icecamctrl.h"
#include "multflow.h"
#include "wbtsflow.h"

#include <QDebug>

void IC_MainControl::wireRefusedExposure()
{
    connect(h695ICECamCtrl, &H695ICECamCtrl::exposureRefused, this, &IC_MainControl::takeBackExposure);
}

void IC_MainControl::takeBackExposure(double inForce)
{
    CamOpts::CamOptType option;
    if (m_gel->hasPreview()) {
        option = CamOpts::GelTS_CurExposurePre;
        camOpt->setGelTSCurExposurePre(inForce);
    } else if (m_mult->hasPreview()) {
        option = CamOpts::MultTS_CurExposurePre;
        camOpt->setMultTSCurExposurePre(inForce);
    } else if (m_wbTS->hasPreview()) {
        option = CamOpts::WBTS_CurExposurePre;
        camOpt->setWBTSCurExposurePre(inForce);
    } else {
        return;
    }
    qWarning() << "the camera refused the preview exposure and keeps" << inForce << "ms";
    // A file that does not take it reads back what it holds: the camera is then set to that.
    if (!camOpt->saveCamOptsByName(option)) {
        camOpt->loadCamOptsByName(option);
        const double stored = option == CamOpts::GelTS_CurExposurePre ? camOpt->gelTSCurExposurePre()
                            : option == CamOpts::MultTS_CurExposurePre ? camOpt->multTSCurExposurePre()
                                                                       : camOpt->wBTSCurExposurePre();
        if (stored != inForce) {
            h695ICECamCtrl->exposureTime = stored;
            h695ICECamCtrl->isExposureChanged = true;
        }
    }
    emit previewExposureTakenBack();
}
