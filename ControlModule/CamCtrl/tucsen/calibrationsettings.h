#pragma once
// The gel camera settings the operator chose (binning, exposure, gain), noted on the disk before
// a flat-field calibration run sets its own: the run stores full resolution and the exposure it
// finds as it goes, and a run cut short (a kill, a power cut) would leave them as the settings of
// the next start. The note goes once the run has put the operator's back; a start that finds it
// puts them back first.

#include <QString>

class CamOpts;

namespace calibrationsettings {

// <appDir>/Ini/beforeCalibration.ini
QString notePath();
// The settings in force in opts noted at path, synced; 0 or the errno of the failure.
int keep(const CamOpts& opts, const QString& path);
// At start: a note at path puts its settings into opts and their file, then goes. Each noted
// value is judged as the settings file's own (CamOpts::takes): one out of range is logged and
// the stored one stays. False when there was no note or it could not be applied (a note that
// cannot be read, or is no regular file, is logged and goes; one whose settings the file refused
// stays for the next start).
bool putBack(CamOpts& opts, const QString& path);
// The run's own end put the settings back: the note goes. 0 or the errno of the failure.
int drop(const QString& path);

} // namespace calibrationsettings
