/*
 * On the worker thread, walks the folders in list order and emits updateListView for each path,
 * tagged with index and the folder's position.
 */
#include "updateimagebyispthread.h"

#include "libraryfiles.h"

UpdateImageByISPThread::UpdateImageByISPThread(QObject* parent)
    : QThread(parent)
{
}

void UpdateImageByISPThread::run()
{
    for (int i = 0; i < imageSavePathList.size(); ++i)
        forEachTifPath(imageSavePathList.at(i).toString(), [this, i](const QString& path) { emit updateListView(index, i, path); });
}
