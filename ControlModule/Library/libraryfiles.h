#pragma once
// What the image library reads of the folders: the TIFF files of an experiment folder.

#include <QString>
#include <QStringList>

#include <functional>

// The names of the files (not folders) matching "*.tif" in dir, sorted by name ignoring case;
// a missing folder or one without such files gives one empty name, so that the page still
// shows the experiment. The same as QDir::entryList({"*.tif"}, QDir::Files, QDir::Name |
// QDir::IgnoreCase), names that differ only in case ordered by their exact text.
QStringList tifFileNames(const QString& dir);

// The same listing as dir followed by each name (dir alone for the one empty name), as the
// listing thread reports it.
QStringList tifFilePaths(const QString& dir);

// The same paths handed to report one by one, in order, without a list to hold them.
void forEachTifPath(const QString& dir, const std::function<void(const QString&)>& report);
