// The image library, exports and the image-analysis hand-off, forwarded to the library flow.
#include "ic_maincontrol.h"

#include "apppaths.h"
#include "gelflow.h"
#include "libraryflow.h"
#include "multflow.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

// Re-emits the library flow's list, loading and export-progress signals as this object's own.
void IC_MainControl::wireLibrary()
{
    LibraryFlow* flow = m_library.get();
    connect(flow, &LibraryFlow::updateListView, this, &IC_MainControl::updateListView);
    connect(flow, &LibraryFlow::closeLoadingDialog, this, &IC_MainControl::closeLoadingDialog);
    connect(flow, &LibraryFlow::sig_exportCount, this, &IC_MainControl::sig_exportCount);
    connect(flow, &LibraryFlow::sig_exportBreak, this, &IC_MainControl::sig_exportBreak);
    connect(flow, &LibraryFlow::sig_exportFailed, this, &IC_MainControl::sig_exportFailed);
}

// The filters are passed on as given; readError gives the flow's read error for the same mode.
QVariantList IC_MainControl::loadAllDate(int expMode, QString userName, QString name, QString startDate,
                                         QString endDate)
{
    return m_library->loadAllDate(expMode, userName, name, startDate, endDate);
}

QString IC_MainControl::libraryReadError(int expMode)
{
    return m_library->readError(expMode);
}

QVariantList IC_MainControl::loadByDate(int expMode, QString date, QString userName, QString name)
{
    return m_library->loadByDate(expMode, date, userName, name);
}

QVariantList IC_MainControl::loadExpParamByImageSavePath(int expMode, QString imageSavePath)
{
    return m_library->loadExpParamByImageSavePath(expMode, imageSavePath);
}

QStringList IC_MainControl::getDirFilesName(QString dirPath)
{
    return m_library->getDirFilesName(dirPath);
}

void IC_MainControl::updateImageByISP(int index, QVariantList imageSavePathList)
{
    m_library->updateImageByISP(index, imageSavePathList);
}

QVariantList IC_MainControl::loadAllImageSavePath()
{
    return m_library->loadAllImageSavePath();
}

void IC_MainControl::updateExportInfo(QString curBinning, QString curExposure, QString curGain)
{
    m_library->updateExportInfo(curBinning, curExposure, curGain);
}

void IC_MainControl::setExportFlag(bool flag)
{
    m_library->setExportFlag(flag);
}

// This overload exports the selected images into a folder for the current m_expMode; the overload
// below exports one stored file by index and returns whether it succeeded.
void IC_MainControl::exportImage(QVariantList selectedImageNameList, QString imageSaveFolder)
{
    m_library->exportImage(selectedImageNameList, imageSaveFolder, m_expMode);
}

bool IC_MainControl::exportImage(QString fileName, QString imageSaveFileName, int index)
{
    return m_library->exportStored(fileName, imageSaveFileName, index);
}

bool IC_MainControl::_WBQIExportImage(QString imageSaveFileName, int index, QString srcPseudoImageName)
{
    return m_library->exportWBQI(imageSaveFileName, index, srcPseudoImageName);
}

bool IC_MainControl::_WBTSExportImage(QString imageSaveFileName, int index, QString srcPseudoImageName)
{
    return m_library->exportWBTS(imageSaveFileName, index, srcPseudoImageName);
}

// Gel and mult exports use the flow's current image name, so they need no source pseudo-colour
// name.
bool IC_MainControl::_GelTSExportImage(QString imageSaveFileName, int index)
{
    return m_library->exportGel(gel()->curGelImageName, imageSaveFileName, index);
}

bool IC_MainControl::_MultTSExportImage(QString imageSaveFileName, int index)
{
    return m_library->exportMult(mult()->curMultImageName, imageSaveFileName, index);
}

// Reports how the target path or URL relates to the experiment store's pictures, as the store's
// int state.
int IC_MainControl::exportTargetState(QString pathOrUrl)
{
    return m_library->storeImages().stateOf(pathOrUrl);
}

void IC_MainControl::askOverwrite(QString fileName)
{
    m_library->askOverwrite(fileName);
}

// The program's presence is checked first, so no copy is made for an analysis that cannot start.
bool IC_MainControl::imageEdit(QString fileName, QString srcPseudoImageName)
{
    // Without the program the copy made for it would only be left behind.
    if (!LibraryFlow::analysisAvailable()) {
        qWarning() << "image-analysis program not found:" << LibraryFlow::analysisProgram();
        return false;
    }
    // Only the name is used: the picture is the page's current one, exported beside the program.
    const QString target = AppPaths::appDir() + QLatin1Char('/') + QFileInfo(fileName).fileName();
    const bool exported = exportCurrentImage(QUrl::fromLocalFile(target).toString(), srcPseudoImageName);
    // Kind 1 is chosen only when the export succeeded and the mode is WB or Mult; otherwise kind 0
    // is used. startAnalysis is called even if the export failed.
    const int kind = exported && (m_expMode == EnumOBJ::WB || m_expMode == EnumOBJ::Mult) ? 1 : 0;
    if (m_library->startAnalysis(target, kind))
        return true;
    // On a failed start, the copy is removed only if this call made it.
    if (exported)
        QFile::remove(target);
    return false;
}

// Kestrix means the WBQI authority, and Tucsen means any other authority below
// Unknow_AuthorityType. Kestrix exports only in WB mode, while Tucsen exports in Gel, WB or Mult
// mode, always at index 0; any other pairing returns false without exporting.
bool IC_MainControl::exportCurrentImage(const QString& url, const QString& srcPseudoImageName)
{
    const bool kestrix = authorityType() == EnumOBJ::WBQI;
    const bool tucsen = !kestrix && authorityType() < EnumOBJ::Unknow_AuthorityType;
    if (kestrix && m_expMode == EnumOBJ::WB)
        return _WBQIExportImage(url, 0, srcPseudoImageName);
    if (tucsen && m_expMode == EnumOBJ::Gel)
        return _GelTSExportImage(url, 0);
    if (tucsen && m_expMode == EnumOBJ::WB)
        return _WBTSExportImage(url, 0, srcPseudoImageName);
    if (tucsen && m_expMode == EnumOBJ::Mult)
        return _MultTSExportImage(url, 0);
    return false;
}

// Unlike imageEdit, nothing is exported: the image name goes straight to the program, with the
// kind taken from analysisKind for the current mode.
bool IC_MainControl::imagePageEdit(QString imageName)
{
    return m_library->startAnalysis(imageName, m_library->analysisKind(m_expMode));
}
