// Deletion, renaming, experiment folders and the report document, forwarded to the files flow.
#include "ic_maincontrol.h"

#include "experimentrecord.h"
#include "exportwps.h"
#include "filesflow.h"
#include "gelflow.h"
#include "housekeepingflow.h"
#include "libraryflow.h"
#include "multflow.h"
#include "wbqiflow.h"
#include "wbtsflow.h"

#include <QDebug>
#include <QFile>
#include <QUrl>

// Re-emits the files and housekeeping flows' signals as this object's own, so a page connects only
// to IC_MainControl.
void IC_MainControl::wireFiles()
{
    connect(m_files.get(), &FilesFlow::deleteFinished, this, &IC_MainControl::deleteFinished);
    connect(m_files.get(), &FilesFlow::exportFinished, this, &IC_MainControl::exportFinished);
    connect(m_housekeeping.get(), &HousekeepingFlow::userManualOpenFailed, this, &IC_MainControl::userManualOpenFailed);
    connect(m_housekeeping.get(), &HousekeepingFlow::ffcSwitchedOff, this, &IC_MainControl::ffcSwitchedOff);
}

// Deletes the frame at index j of the current WB QI experiment; the WB TS and mult versions below
// call deleteTucsenFrame in the same way.
void IC_MainControl::_WBQIDeleteImage(int j)
{
    m_files->deleteKestrixFrame(wbQI()->experiment.get(), j);
}

void IC_MainControl::_WBTSDeleteImage(int j)
{
    m_files->deleteTucsenFrame(wbTS()->experiment.get(), j);
}

// Unlike the single-index deletions, the gel version passes a whole list of indexes in one call,
// with the list coming before the experiment.
void IC_MainControl::_GelTSDeleteImage(QVariantList indexList)
{
    m_files->deleteGelFrames(indexList, gel()->experiment.get());
}

void IC_MainControl::_MultTSDeleteImage(int j)
{
    m_files->deleteTucsenFrame(mult()->experiment.get(), j);
}

// Derived images are removed by name rather than index; the same deleteDerivedImage serves the WB
// QI and WB TS pseudo-colour images and the mult colour merges.
void IC_MainControl::_WBQIDeletePseudoColorImage(QString imageName)
{
    m_files->deleteDerivedImage(wbQI()->experiment.get(), imageName);
}

void IC_MainControl::_WBTSDeletePseudoColorImage(QString imageName)
{
    m_files->deleteDerivedImage(wbTS()->experiment.get(), imageName);
}

void IC_MainControl::_MultTSDeleteColorAMergeImage(QString imageName)
{
    m_files->deleteDerivedImage(mult()->experiment.get(), imageName);
}

bool IC_MainControl::updateImageName(int expMode, QString oriImageSavePath, QString newImageSavePath)
{
    return m_files->updateImageName(expMode, oriImageSavePath, newImageSavePath);
}

// Gives the flow's text for why the last rename was refused.
QString IC_MainControl::renameRefusal() const
{
    return m_files->renameRefusal();
}

void IC_MainControl::deleteFilesAndExps(EnumOBJ::ExpMode expMode, QStringList imageSavePathList)
{
    m_files->deleteFilesAndExps(expMode, imageSavePathList);
}

// Returns the flow's record of the last deletion made by deleteFilesAndExps.
QVariantMap IC_MainControl::lastDeletion() const
{
    return m_files->lastDeletion();
}

QVariantList IC_MainControl::deleteExps(int expMode, QStringList expNameList)
{
    return m_files->deleteExps(expMode, expNameList);
}

bool IC_MainControl::updateNameAndImgSavePathByUuid(int expMode, QString uuid, QString newName,
                                                    QString oriImageSavePath, QString newImageSavePath)
{
    return m_files->updateNameAndImgSavePathByUuid(expMode, uuid, newName, oriImageSavePath, newImageSavePath);
}

void IC_MainControl::setReportTemplate(const QString& templateFile)
{
    m_files->setReportTemplate(templateFile);
}

// Order of checks: the report document must not be a picture of the experiment store, then the
// page's current image must export to the report picture path, and only then is the report
// started. Each refusal is reported through reportNotStarted with its own message, and nothing is
// written.
void IC_MainControl::exportWPS(QString imageSaveFileName, QString curUserName, QString srcPseudoImageName)
{
    const QString document = ExportWps::documentPath(imageSaveFileName);
    if (m_library->storeImages().contains(document)) {
        qWarning() << "report refused: the target is a picture of the experiment store" << document;
        m_files->reportNotStarted(document, tr("%1 is a picture of the experiment store and cannot be replaced.").arg(document));
        return;
    }
    // A report without its picture is no report: nothing is started.
    const QString picture = FilesFlow::reportPicturePath();
    // The picture goes out as a file URL through exportCurrentImage; on failure, whatever was left
    // at the picture path is removed.
    if (!exportCurrentImage(QUrl::fromLocalFile(picture).toString(), srcPseudoImageName)) {
        qWarning() << "report picture not exported:" << picture;
        QFile::remove(picture);
        m_files->reportNotStarted(document, tr("The picture of the report could not be exported."));
        return;
    }
    // The report is given the picture path that was just exported.
    m_files->exportReport(imageSaveFileName, curUserName, picture);
}
