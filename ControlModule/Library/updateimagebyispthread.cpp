#include "updateimagebyispthread.h"

#include "libraryfiles.h"

UpdateImageByISPThread::UpdateImageByISPThread(QObject* parent)
    : QThread(parent)
{
}

void UpdateImageByISPThread::run()
{
    for (int i = 0; i < imageSavePathList.size(); ++i) {
        for (const QString& path : tifFilePaths(imageSavePathList.at(i).toString()))
            emit updateListView(index, i, path);
    }
}
