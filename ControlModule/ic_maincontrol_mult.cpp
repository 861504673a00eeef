// The multi-fluorescence invokables, forwarded to the multi-fluorescence flow.
#include "ic_maincontrol.h"

#include "multflow.h"

// The multi-fluorescence flow does all the work and this class keeps nothing of its own, so m_mult
// must be set before any of these invokables runs.
void IC_MainControl::_MultTSPreviewStart()
{
    m_mult->previewStart();
}

// Bin, pre-exposure and gain reach the flow unchanged and together in one call.
void IC_MainControl::_MultTSBinChanged(int bin, double preExpTime, int gain)
{
    m_mult->binChanged(bin, preExpTime, gain);
}

void IC_MainControl::_MultTSPreExpChanged(double value, bool needAdjust)
{
    m_mult->preExpChanged(value, needAdjust);
}

void IC_MainControl::_MultTSPreExpAndGainChanged(double exp, int gain)
{
    m_mult->preExpAndGainChanged(exp, gain);
}

void IC_MainControl::_MultTSGainChanged(int value)
{
    m_mult->gainChanged(value);
}

void IC_MainControl::_MultTSAtExposure(int aeVal)
{
    m_mult->atExposure(aeVal);
}

// Read from the flow on each call; nothing is cached here.
double IC_MainControl::_MultTSGetExposure()
{
    return m_mult->getExposure();
}

double IC_MainControl::_MultTSGetGain()
{
    return m_mult->getGain();
}

void IC_MainControl::_MultTSCaptureStart(double expCap, int lightType)
{
    m_mult->captureStart(expCap, lightType);
}

void IC_MainControl::_MultTSUpdateExpInfo()
{
    m_mult->updateExpInfo();
}

void IC_MainControl::_MultTSUpdateExpName(QString newName, QString newImageSavePath)
{
    m_mult->updateExpName(newName, newImageSavePath);
}

void IC_MainControl::_MultTSCancelCapture()
{
    m_mult->cancelCapture();
}

void IC_MainControl::_MultUpdateCurImageName(QString imageName)
{
    m_mult->updateCurImageName(imageName);
}

// The intensity bounds are passed on unclamped; any range check is left to the flow.
void IC_MainControl::_MultTSUpdateImageShow(int minInten, int maxInten)
{
    m_mult->updateImageShow(minInten, maxInten);
}

void IC_MainControl::_MultTSExitExperiment()
{
    m_mult->exitExperiment();
}

// The index is not checked against the list here.
void IC_MainControl::_MultTSImageListClicked(int index)
{
    m_mult->imageListClicked(index);
}

void IC_MainControl::_MultTSUpdateHisShowAndImageShow()
{
    m_mult->updateHisShowAndImageShow();
}
