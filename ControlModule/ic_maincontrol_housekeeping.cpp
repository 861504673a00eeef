// Flat field, region, manual and keyboard, forwarded to the housekeeping flow; the user store's
// file check.
#include "ic_maincontrol.h"

#include "housekeepingflow.h"

// The ten reference-image getters map to indexes 0 to 9 in pairs: even for the standard image and
// odd for the dark one. The plain pair uses 0 and 1, then 535 uses 2 and 3, 605 uses 4 and 5, 715
// uses 6 and 7, and 590 uses 8 and 9. For example, getDarkImageFor715 asks for 7.
bool IC_MainControl::getStandardImage()
{
    return m_housekeeping->getReferenceImage(0);
}

bool IC_MainControl::getDarkImage()
{
    return m_housekeeping->getReferenceImage(1);
}

bool IC_MainControl::getStandardImageFor535()
{
    return m_housekeeping->getReferenceImage(2);
}

bool IC_MainControl::getDarkImageFor535()
{
    return m_housekeeping->getReferenceImage(3);
}

bool IC_MainControl::getStandardImageFor605()
{
    return m_housekeeping->getReferenceImage(4);
}

bool IC_MainControl::getDarkImageFor605()
{
    return m_housekeeping->getReferenceImage(5);
}

bool IC_MainControl::getStandardImageFor715()
{
    return m_housekeeping->getReferenceImage(6);
}

bool IC_MainControl::getDarkImageFor715()
{
    return m_housekeeping->getReferenceImage(7);
}

bool IC_MainControl::getStandardImageFor590()
{
    return m_housekeeping->getReferenceImage(8);
}

bool IC_MainControl::getDarkImageFor590()
{
    return m_housekeeping->getReferenceImage(9);
}

// isFFC and isInFFC are separate flags of the housekeeping flow, each with its own setter below.
bool IC_MainControl::isFFC()
{
    return m_housekeeping->isFFC();
}

void IC_MainControl::setFFC(bool state)
{
    m_housekeeping->setFFC(state);
}

bool IC_MainControl::isInFFC()
{
    return m_housekeeping->isInFFC();
}

void IC_MainControl::setisInFFC(bool state)
{
    m_housekeeping->setisInFFC(state);
}

void IC_MainControl::calculateFFC()
{
    m_housekeeping->calculateFFC();
}

void IC_MainControl::resetFFC()
{
    m_housekeeping->resetFFC();
}

void IC_MainControl::setPercent(int percent)
{
    m_housekeeping->setPercent(percent);
}

bool IC_MainControl::isAlreadyFFC()
{
    return m_housekeeping->isAlreadyFFC();
}

void IC_MainControl::reloadFFC()
{
    m_housekeeping->reloadFFC();
}

// The int result of keepCalibration and of referenceWriteFault comes from the flow as is.
int IC_MainControl::keepCalibration()
{
    return m_housekeeping->keepCalibration();
}

void IC_MainControl::dropCalibrationSettings()
{
    m_housekeeping->dropCalibrationSettings();
}

int IC_MainControl::referenceWriteFault()
{
    return m_housekeeping->referenceWriteFault();
}

// Paired with keepCalibration and dropKeptCalibration; the bool says whether the flow could
// restore the kept calibration.
bool IC_MainControl::restoreCalibration()
{
    return m_housekeeping->restoreCalibration();
}

void IC_MainControl::dropKeptCalibration()
{
    m_housekeeping->dropKeptCalibration();
}

void IC_MainControl::switchOffFFC()
{
    m_housekeeping->switchOffFFC();
}

void IC_MainControl::removeCorrectionData()
{
    m_housekeeping->removeCorrectionData();
}

// The region is passed as given, as x and y of its corner and then its width and height.
void IC_MainControl::setRoi(int x, int y, int width, int height)
{
    m_housekeeping->setRoi(x, y, width, height);
}

void IC_MainControl::removeSetRoi()
{
    m_housekeeping->removeSetRoi();
}

void IC_MainControl::clearRoiList()
{
    m_housekeeping->clearRoiList();
}

void IC_MainControl::openUserManual()
{
    m_housekeeping->openUserManual();
}

void IC_MainControl::showScreenKeyboard(bool show)
{
    m_housekeeping->showScreenKeyboard(show);
}

// The one check here that skips the housekeeping flow: it asks LocalStoreFile directly and touches
// no member, hence const.
bool IC_MainControl::localStoreWritable(QString name) const
{
    return LocalStoreFile::writable(name);
}
