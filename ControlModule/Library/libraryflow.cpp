/*
 * Serves the library pages through one of three experiment tables picked by mode, lists folders on
 * short-lived worker threads, and runs one batch export at a time on an ExportFileListThread that
 * shares m_export with this object. The worker asks about an existing file through
 * requestOverwriteCheck; askOverwrite answers on the GUI thread, writes the answer into m_export
 * under its mutex and wakes the worker. m_exportThread is a QPointer, so it goes null once the
 * finished thread has deleted itself, and only then does exportImage start another batch. The
 * image-analysis program is started detached from the application folder.
 */
#include "libraryflow.h"

#include "apppaths.h"
#include "enumobj.h"
#include "flowcontext.h"
#include "gelexperimentdb.h"
#include "libraryfiles.h"
#include "multexperimentdb.h"
#include "updateimagebyispthread.h"
#include "useropts.h"
#include "westernblotexperimentdb.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace {

// Maps the clicked button onto an Answer; any other outcome, such as closing the box without
// pressing a button, ends as No.
int askWithMessageBox(const QString& fileName)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Warning"));
    box.setIcon(QMessageBox::Warning);
    QPushButton* all = box.addButton(QCoreApplication::translate("IC_MainControl", "Yes To All"), QMessageBox::YesRole);
    QPushButton* yes = box.addButton(QCoreApplication::translate("IC_MainControl", "Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QCoreApplication::translate("IC_MainControl", "No"), QMessageBox::NoRole);
    QPushButton* none = box.addButton(QCoreApplication::translate("IC_MainControl", "No To All"), QMessageBox::NoRole);
    // No is the default so that pressing Enter never overwrites.
    box.setDefaultButton(no);
    box.setText(QCoreApplication::translate("IC_MainControl", "The file \"") + fileName
                + QCoreApplication::translate("IC_MainControl", "\" already exists. Do you want to overwrite it?"));
    box.exec();
    if (box.clickedButton() == all)
        return LibraryFlow::YesToAll;
    if (box.clickedButton() == yes)
        return LibraryFlow::Yes;
    if (box.clickedButton() == none)
        return LibraryFlow::NoToAll;
    return LibraryFlow::No;
}

} // namespace

// The question starts as the message box; setOverwriteQuestion can swap it out.
LibraryFlow::LibraryFlow(FlowContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_question(askWithMessageBox)
{
}

LibraryFlow::~LibraryFlow()
{
    // exportBreak stops the worker at its next check, while closing with wakeAll frees a worker
    // blocked on an overwrite answer; without the wake, wait could block for good. Deleting here
    // does not depend on the deleteLater queued by finished being served, and Qt drops pending
    // events of an object it deletes.
    if (m_exportThread) {
        m_export.exportBreak = true;
        m_export.closing = true;
        m_export.condition.wakeAll();
        m_exportThread->wait();
        delete m_exportThread.data();
    }
}

// Built afresh on each call, so every check sees the rows as they are now; without user options
// the user root is empty and only the program root and the rows count.
StoreImages LibraryFlow::storeImages() const
{
    UserOpts* opts = m_ctx.userOpts();
    return StoreImages::ofTables(AppPaths::appDir(), opts ? opts->imageSavePath() : QString(),
                                 {m_ctx.gelExpDB(), m_ctx.wbExpDB(), m_ctx.multExpDB()});
}

// Modes other than Gel, WB and Mult give no table, and every caller turns that into an empty
// result.
ExperimentStore* LibraryFlow::storeOf(int expMode) const
{
    switch (expMode) {
    case EnumOBJ::Gel:
        return m_ctx.gelExpDB();
    case EnumOBJ::WB:
        return m_ctx.wbExpDB();
    case EnumOBJ::Mult:
        return m_ctx.multExpDB();
    default:
        return nullptr;
    }
}

QVariantList LibraryFlow::loadAllDate(int expMode, const QString& userName, const QString& name,
                                      const QString& startDate, const QString& endDate)
{
    ExperimentStore* store = storeOf(expMode);
    return store ? store->selectDates(userName, name, startDate, endDate) : QVariantList();
}

QString LibraryFlow::readError(int expMode) const
{
    ExperimentStore* store = storeOf(expMode);
    return store ? store->readFailureText() : QString();
}

QVariantList LibraryFlow::loadByDate(int expMode, const QString& date, const QString& userName, const QString& name)
{
    ExperimentStore* store = storeOf(expMode);
    return store ? store->selectExperimentsByDate(date, userName, name) : QVariantList();
}

QVariantList LibraryFlow::loadExpParamByImageSavePath(int expMode, const QString& imageSavePath)
{
    ExperimentStore* store = storeOf(expMode);
    return store ? store->selectByImageSavePath(imageSavePath) : QVariantList();
}

QStringList LibraryFlow::getDirFilesName(const QString& dirPath)
{
    return tifFileNames(dirPath);
}

// Concatenates gel, then Western-blot, then multi-fluorescence folders, so a position in the
// result does not say which table it came from.
QVariantList LibraryFlow::loadAllImageSavePath()
{
    QVariantList all;
    for (int mode : {int(EnumOBJ::Gel), int(EnumOBJ::WB), int(EnumOBJ::Mult)}) {
        if (ExperimentStore* store = storeOf(mode))
            all += store->selectAllImageSavePaths();
    }
    return all;
}

// Each call starts its own thread, so two calls can list at once; index rides on every signal so
// the page can tell whose rows arrive.
void LibraryFlow::updateImageByISP(int index, const QVariantList& imageSavePathList)
{
    auto* thread = new UpdateImageByISPThread;
    thread->index = index;
    thread->imageSavePathList = imageSavePathList;
    connect(thread, &UpdateImageByISPThread::updateListView, this, &LibraryFlow::updateListView);
    // finished comes after run returns, so closeLoadingDialog follows the last updateListView; the
    // thread then deletes itself.
    connect(thread, &QThread::finished, this, [this, thread, index] {
        emit closeLoadingDialog(index);
        thread->deleteLater();
    });
    thread->start(QThread::InheritPriority);
}

void LibraryFlow::updateExportInfo(const QString& curBinning, const QString& curExposure, const QString& curGain)
{
    m_exportInfo = {curBinning, curExposure, curGain};
}

void LibraryFlow::setExportFlag(bool flag)
{
    m_export.exportBreak = flag;
}

// A second call while a batch runs is dropped with a warning, not queued behind it.
void LibraryFlow::exportImage(const QVariantList& selectedImageNameList, const QString& imageSaveFolder, int expMode)
{
    qDebug() << "exportImage start.";
    if (m_exportThread) {
        qWarning() << "exportImage refused: a batch export is still running";
        return;
    }
    // Cleared here rather than in the thread: a cancel given before the thread runs stands.
    m_export.exportBreak = false;
    {
        // Reset under the same mutex askOverwrite and the worker use, so a new batch starts
        // without a Yes To All or No To All left from the last one.
        QMutexLocker locker(&m_export.mutex);
        m_export.answered = false;
        m_export.yesToAll = false;
        m_export.noToAll = false;
    }
    // storeOf gives null for an unknown mode; the flag is true only for the Western-blot mode.
    auto* thread = new ExportFileListThread(selectedImageNameList, imageSaveFolder, m_export, storeOf(expMode),
                                            expMode == EnumOBJ::WB, m_ctx.userOpts());
    // The worker asks the tables from its own connection.
    thread->setStoreCheck([images = storeImages()](const QString& path) { return images.contains(path); });
    // Set before start, so exportRunning already reports true while the thread is starting.
    m_exportThread = thread;
    // Self-deletion on finished is what clears m_exportThread through the QPointer.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &ExportFileListThread::sig_exportCount, this, &LibraryFlow::sig_exportCount);
    connect(thread, &ExportFileListThread::sig_exportBreak, this, &LibraryFlow::sig_exportBreak);
    connect(thread, &ExportFileListThread::sig_exportFailed, this, &LibraryFlow::sig_exportFailed);
    connect(thread, &ExportFileListThread::requestOverwriteCheck, this, &LibraryFlow::askOverwrite);
    thread->start(QThread::InheritPriority);
    qDebug() << "exportImage end.";
}

void LibraryFlow::setOverwriteQuestion(std::function<int(const QString&)> question)
{
    // An empty function puts the message box back instead of leaving nothing to call.
    m_question = question ? std::move(question) : std::function<int(const QString&)>(askWithMessageBox);
}

void LibraryFlow::askOverwrite(const QString& fileName)
{
    // The question runs before the lock is taken, so the mutex is not held through a modal dialog.
    const int answer = m_question(fileName);
    QMutexLocker locker(&m_export.mutex);
    // Example: Yes To All sets overwrite and yesToAll; No only clears overwrite; yesToAll and
    // noToAll stay set until the next exportImage clears them.
    m_export.overwrite = answer == Yes || answer == YesToAll;
    if (answer == YesToAll)
        m_export.yesToAll = true;
    if (answer == NoToAll)
        m_export.noToAll = true;
    m_export.answered = true;
    // Only one worker waits on the condition, so waking one is enough.
    m_export.condition.wakeOne();
}

QString LibraryFlow::analysisProgram()
{
    return AppPaths::appDir() + QStringLiteral("/Veldrin_boxed");
}

bool LibraryFlow::analysisAvailable()
{
    return QFileInfo(analysisProgram()).isExecutable();
}

// Example: with authority WBQI, WB mode gives 1 and Gel gives 0; with an authority from WBTS up to
// but not including Unknow_AuthorityType, WB and Mult give 1; any other authority gives 0.
int LibraryFlow::analysisKind(int expMode) const
{
    const int type = m_ctx.authorityType();
    if (type == EnumOBJ::WBQI)
        return expMode == EnumOBJ::WB ? 1 : 0;
    if (type >= EnumOBJ::WBTS && type < EnumOBJ::Unknow_AuthorityType)
        return (expMode == EnumOBJ::WB || expMode == EnumOBJ::Mult) ? 1 : 0;
    return 0;
}

bool LibraryFlow::startAnalysis(const QString& path, int kind)
{
    const QString program = analysisProgram();
    // The program receives the path, the kind and a fixed "1".
    const QStringList arguments{path, QString::number(kind), QStringLiteral("1")};
    if (!analysisAvailable()) {
        qWarning() << "image-analysis program not found:" << program;
        return false;
    }
    // Started detached with the application folder as working folder; it is not waited for and its
    // exit is not seen here.
    if (!QProcess::startDetached(program, arguments, AppPaths::appDir())) {
        qWarning() << "image-analysis program did not start:" << program << arguments;
        return false;
    }
    qDebug() << "image-analysis program started:" << program << arguments;
    return true;
}
