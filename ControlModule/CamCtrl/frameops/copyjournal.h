#pragma once
// The copies into the operator's image folder are noted in the application directory while they
// are made: a copy a kill cut short leaves its note, and the next start makes it from there.

#include <QString>
#include <QStringList>

#include <vector>

// A copy into folder B that waits until the picture in folder A is recorded: a kill during the
// copy then leaves a picture its row knows.
struct HeldCopy {
    QString from;
    QString to;
};
using HeldCopies = std::vector<HeldCopy>;

// <appDir>/PendingCopies: one note per set of copies under way.
QString copyNotesFolder(const QString& appDir);
// Notes the copies before they start, on the disk before it returns; the note's path, empty
// when it could not be written (the copies are then made without one).
QString noteCopies(const QString& appDir, const HeldCopies& copies);
// The noted copies are in place, or their failure was told: the note goes.
void endCopyNote(const QString& note);
// A copy of the note may not be on the disk (a sync failed): the note stays for the next start,
// which makes it again; this process no longer counts it as its own.
void keepCopyNote(const QString& note);
// At start: each copy a note of an earlier run still holds is made from its picture, when that
// picture is still there and the copy's folder still exists (an operator who removed the
// experiment there gets nothing back); then the note goes, unless a copy failed again (kept for
// the next start). A note is input that may be wrong: only a picture in an experiment folder of
// <appDir>/Images is copied, only to the same folder and name below imageFolder (the operator's
// image folder of the settings), with no link leading out of either; a file standing at the
// copy's place is never replaced (logged and kept). What is refused is logged and its note goes.
// The notes of this process's own copies under way are left to them. Returns the copies made.
QStringList makeNotedCopies(const QString& appDir, const QString& imageFolder);
