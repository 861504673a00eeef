/*
 * Carries out the file work of the pages: start-up clean-up, removing a capture's frames and
 * derived pictures, deleting library pictures and experiments, renaming pictures and experiment
 * folders, and writing report documents. Each deletion or rename of a picture or existing folder
 * on disk is first checked against the library roots from imageRoots. When a database row must
 * follow a rename and cannot be written, the rename on disk is undone. Long work runs on threads
 * that are kept in members, so the destructor can wait for them. Results come back through the
 * startUpFilesDone, deleteFinished and exportFinished signals.
 */
#include "filesflow.h"

#include "apppaths.h"
#include "copyjournal.h"
#include "deleteimagethread.h"
#include "experimentrecord.h"
#include "exportwps.h"
#include "exportwpsthread.h"
#include "flowcontext.h"
#include "folderfault.h"
#include "gelexperimentdb.h"
#include "h695icecamctrl.h"
#include "imagefiles.h"
#include "interruptedwrites.h"
#include "kestrixctrl.h"
#include "multexperimentdb.h"
#include "regularremovethread.h"
#include "useropts.h"
#include "westernblotexperimentdb.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

using namespace imagefiles;

namespace {

void logRename(const QString& what, const QString& from, const QString& to, bool ok)
{
    qDebug().noquote() << what + from + QStringLiteral("重命名为") + to
                              + (ok ? QStringLiteral("成功。") : QStringLiteral("失败。"));
}

QString fileNameOf(const QString& path)
{
    // Text after the last slash, or the whole string when there is none; "a/b.tif" gives "b.tif".
    return path.section(QLatin1Char('/'), -1);
}

QString folderOf(const QString& path)
{
    // Up to and including the last slash. "/x/y/b.tif" gives "/x/y/", and a path without a slash
    // gives "" because lastIndexOf returns -1 and left(0) is empty.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Why a rename was refused, in the rename dialog's words (the pages translate them).
const char* const kNameEmpty = QT_TRANSLATE_NOOP("RenameDialog", "Name cannot be empty.");
const char* const kNameExists = QT_TRANSLATE_NOOP("RenameDialog", "Name already exists.");
const char* const kNameTooLong = QT_TRANSLATE_NOOP("RenameDialog", "The name is too long.");
const char* const kNameCharacters = QT_TRANSLATE_NOOP("RenameDialog", "The name contains characters that are not allowed.");
const char* const kOutsideLibrary = QT_TRANSLATE_NOOP("RenameDialog", "Only pictures and folders of the image library can be renamed.");
const char* const kSourceMissing = QT_TRANSLATE_NOOP("RenameDialog", "The picture or folder no longer exists.");
const char* const kFolderReadOnly = QT_TRANSLATE_NOOP("RenameDialog", "The folder is read-only.");
const char* const kRenameFailed = QT_TRANSLATE_NOOP("RenameDialog", "The file system refused the new name.");
// Used after a file or folder change has been undone because its row could not be written.
const char* const kRowNotWritten = QT_TRANSLATE_NOOP("RenameDialog", "The experiment record could not be written.");

// Longest name of one file or folder, and of a whole path, in bytes as the file system counts.
constexpr int kNameMaxBytes = 255;
constexpr int kPathMaxBytes = 4095;

bool tooLong(const QString& name, const QString& path)
{
    // Bytes are counted after QFile::encodeName, so a name of 100 three-byte characters counts as
    // 300 and is too long.
    return QFile::encodeName(name).size() > kNameMaxBytes || QFile::encodeName(path).size() > kPathMaxBytes;
}

// The refusal of a rename within folder that the file system would refuse, or nullptr.
const char* placeRefusal(const QString& folder, const QString& newName, const QString& newPath)
{
    // A dangling symlink makes exists false, so isSymLink is checked too. The new name must never
    // replace anything.
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        return kNameExists;
    if (tooLong(newName, newPath))
        return kNameTooLong;
    // Only ReadOnly is refused here; any other fault of the folder is left for the rename itself
    // to meet.
    if (folderFault(folder) == FolderFault::ReadOnly)
        return kFolderReadOnly;
    return nullptr;
}

// Both camera controllers keep each listed frame's picture name beside the frame: drops frame j
// and hands back that name, false when there is no such frame or it had no picture on disk.
template <class Camera>
bool takeFrame(Camera* cam, int j, QString* name)
{
    // A null camera or an index out of range leaves the frame list untouched.
    if (!cam || j < 0 || j >= cam->frameCount())
        return false;
    *name = cam->frameFileName(j);
    // The frame is dropped before its name is checked, so a frame without a picture still leaves
    // the list.
    cam->removeFrame(j);
    if (name->isEmpty()) {
        qWarning() << "frame" << j << "had no picture on disk";
        return false;
    }
    return true;
}

} // namespace

FilesFlow::FilesFlow(FlowContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
{
}

FilesFlow::~FilesFlow()
{
    // The start-up walk is waited for and deleted here. Its finished handler lives on this object,
    // so its deleteLater would never be queued once this object is gone.
    if (m_startUpFiles) {
        m_startUpFiles->wait();
        delete m_startUpFiles.data();
    }
    // Both delete themselves on finished; the queued deleteLater cannot run any more.
    if (m_deleteThread) {
        m_deleteThread->wait();
        delete m_deleteThread.data();
    }
    if (m_reportThread) {
        m_reportThread->wait();
        delete m_reportThread.data();
    }
}

void FilesFlow::startRegularRemove()
{
    // Off the GUI thread: the walk over both image folders may be long (a share, years of
    // experiments); the writes of a capture started meanwhile are left alone. The periodic
    // clean-up follows, as before.
    if (startUpFilesRunning())
        return;
    // The roots and folders are read on the GUI thread and captured by value, so the thread body
    // touches no member or option.
    const QStringList roots = imageRoots();
    const QString appDir = AppPaths::appDir();
    const QString imageFolder = userImageFolder();
    // Interrupted writes under the roots are removed first, and the noted copies are made
    // afterwards, in that order on one thread.
    QThread* startUp = QThread::create([roots, appDir, imageFolder] {
        removeInterruptedWrites(roots);
        makeNotedCopies(appDir, imageFolder);
    });
    m_startUpFiles = startUp;
    // Runs on this object's thread once the walk has ended. Only then does the periodic
    // RegularRemoveThread start, so the two threads never run at the same time.
    connect(startUp, &QThread::finished, this, [this, startUp] {
        startUp->deleteLater();
        auto* thread = new RegularRemoveThread(m_ctx.userOpts(), m_ctx.gelExpDB(), m_ctx.wbExpDB(), m_ctx.multExpDB());
        // The periodic thread is not kept here; it deletes itself when it finishes.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start(QThread::InheritPriority);
        emit startUpFilesDone();
    });
    startUp->start();
}

ExperimentStore* FilesFlow::storeOf(int expMode) const
{
    // Any other mode gives nullptr, which callers treat as having no table.
    switch (expMode) {
    case EnumOBJ::Gel: return m_ctx.gelExpDB();
    case EnumOBJ::WB: return m_ctx.wbExpDB();
    case EnumOBJ::Mult: return m_ctx.multExpDB();
    default: return nullptr;
    }
}

QString FilesFlow::userImageFolder() const
{
    UserOpts* opts = m_ctx.userOpts();
    if (!opts)
        return QString();
    // Loaded anew on each call, so a save path changed in the options takes effect on the next
    // call.
    opts->loadUserOptsByName(UserOpts::OPT_ImageSavePath);
    return opts->imageSavePath();
}

QStringList FilesFlow::imageRoots() const
{
    // Deletions and renames of pictures and existing folders happen only below the folders in this
    // list.
    return imagefiles::imageRoots(AppPaths::appDir(), userImageFolder());
}

// ---------------------------------------------------------------------------------------------
// Capture pages

void FilesFlow::removeFrameFiles(const ExperimentRecord& record, const QString& fileName, bool withMirror)
{
    // Read once for the whole set of files that belong to one frame.
    const QStringList roots = imageRoots();
    const QString copyRoot = userImageFolder();
    const FrameFiles files = frameFilesOf(fileName);
    const QString folder = record.imageSavePath;
    // The plain picture, the marked picture and the raw frame of one name. Any that is not a file
    // is skipped.
    for (const QString& name : {files.plain, files.marked, files.data}) {
        const QString path = folder + name;
        // Only the two pictures are checked against the library; the .data frame beside them is
        // removed without that check.
        const bool picture = name != files.data;
        if (!QFileInfo(path).isFile())
            continue;
        if (picture && !isLibraryImage(path, roots)) {
            qWarning() << "delete refused, not a picture of the image library:" << path;
            continue;
        }
        removeLogged(path);
    }
    if (!withMirror)
        return;
    // Only the plain picture has a mirror.
    const QString mirror = mirrorOf(copyRoot, folder + files.plain);
    // The mirror is removed only when mirrorOf gives a path, that path is a file, and it lies
    // below the roots.
    if (!mirror.isEmpty() && QFileInfo(mirror).isFile() && isLibraryImage(mirror, roots))
        removeLogged(mirror);
}

void FilesFlow::deleteTucsenFrame(const ExperimentRecord* record, int j)
{
    QString name;
    // Without a record, takeFrame is not called, so the frame list stays as it is.
    if (record && takeFrame(m_ctx.tucsenFrames(), j, &name))
        removeFrameFiles(*record, name);
}

void FilesFlow::deleteKestrixFrame(const ExperimentRecord* record, int j)
{
    QString name;
    if (record && takeFrame(m_ctx.kestrix(), j, &name))
        removeFrameFiles(*record, name);
}

void FilesFlow::deleteDerivedImage(const ExperimentRecord* record, const QString& imageName)
{
    const QStringList roots = imageRoots();
    // imageName here is a full path, unlike the bare file names removeFrameFiles receives.
    if (!isLibraryImage(imageName, roots)) {
        qWarning() << "delete refused, not a picture of the image library:" << imageName;
        return;
    }
    removeLogged(imageName);
    if (!record)
        return;
    // The mirror is found from the record's folder and the picture's file name, not from the
    // folder in imageName.
    const QString mirror = mirrorOf(userImageFolder(), record->imageSavePath + fileNameOf(imageName));
    if (!mirror.isEmpty() && QFileInfo(mirror).isFile() && isLibraryImage(mirror, roots))
        removeLogged(mirror);
}

void FilesFlow::deleteGelFrames(const QVariantList& indexList, const ExperimentRecord* experiment)
{
    H695ICECamCtrl* cam = m_ctx.tucsen();
    TsFrameStore* frames = m_ctx.tucsenFrames();
    GelExperimentDB* table = m_ctx.gelExpDB();
    if (!cam || !table)
        return;
    // The row is looked up by the camera's current experiment name. It is owned here and freed on
    // return.
    std::unique_ptr<GelExperimentRecord> record(table->selectExperimentByName(cam->expName()));
    if (!record)
        return;
    for (const QVariant& entry : indexList) {
        // A file entry is named, never counted: list positions are not frame numbers.
        if (entry.type() == QVariant::String) {
            deleteDerivedImage(experiment, entry.toString());
            continue;
        }
        bool ok = false;
        const int index = entry.toInt(&ok);
        // Each index is checked against the list as it stands after earlier removals in this call.
        // With 3 frames, [0, 2] removes frame 0, and then 2 is out of range and skipped.
        if (!ok || index < 0 || index >= frames->frameCount())
            continue;
        const QString name = frames->frameFileName(index);
        frames->removeFrame(index);
        if (name.isEmpty())
            continue;
        // false: the mirror of a frame removed here stays.
        removeFrameFiles(*record, name, false);
        // The row's lists follow the picture's entry, wherever the frame stood in the list.
        const int k = record->imageNames.split(QLatin1Char(','), Qt::KeepEmptyParts).indexOf(name);
        // A name the row does not list leaves every list unchanged.
        if (k < 0)
            continue;
        // The same position k is taken out of all four lists.
        record->binning = removeEntry(record->binning, k);
        record->exposureTime = removeEntry(record->exposureTime, k);
        record->gain = removeEntry(record->gain, k);
        record->imageNames = removeEntry(record->imageNames, k);
    }
    // One write after the loop for all entries, made even when nothing changed.
    table->updateExperimentParams(record.get());
}

// ---------------------------------------------------------------------------------------------
// Image library

void FilesFlow::deleteFilesAndExps(EnumOBJ::ExpMode expMode, const QStringList& imageSavePathList)
{
    // Created without a parent. It is deleted by deleteLater in its finished handler, or by the
    // destructor.
    auto* thread = new DeleteImageThread(m_ctx.gelExpDB(), m_ctx.wbExpDB(), m_ctx.multExpDB());
    thread->setImageList(expMode, imageSavePathList);
    thread->setRoots(imageRoots(), userImageFolder());
    // Runs on this object's thread after run has returned, so the outcome is read without any
    // locking.
    connect(thread, &QThread::finished, this, [this, thread]() {
        const DeleteImageThread::Outcome outcome = thread->outcome();
        // Kept under fixed keys for the pages to read after deleteFinished.
        m_lastDeletion = {{QStringLiteral("deleted"), outcome.deleted},
                          {QStringLiteral("experiments"), outcome.experiments},
                          {QStringLiteral("rowsRemoved"), outcome.rowsRemoved},
                          {QStringLiteral("failed"), outcome.failed}};
        thread->deleteLater();
        emit deleteFinished();
    });
    // Only the most recently started deletion is remembered, and the destructor waits for that
    // one.
    m_deleteThread = thread;
    thread->start(QThread::InheritPriority);
}

QVariantList FilesFlow::deleteExps(int expMode, const QStringList& expNameList)
{
    ExperimentStore* table = storeOf(expMode);
    // An unknown mode gives an empty list and touches no table.
    return table ? table->deleteByName(expNameList) : QVariantList();
}

bool FilesFlow::refuseRename(const QString& what, const QString& from, const QString& to, const char* reason)
{
    // Every refusal logs and returns false, so callers can return its result directly.
    m_renameRefusal = QString::fromLatin1(reason);
    logRename(what, from, to, false);
    qWarning().noquote() << "rename refused:" << m_renameRefusal;
    return false;
}

bool FilesFlow::updateImageName(int expMode, const QString& ori, const QString& renamed)
{
    // Cleared first, so a successful rename never shows an earlier refusal.
    m_renameRefusal.clear();
    const QString what = QStringLiteral("图像");
    const QString oldName = fileNameOf(ori);
    const QString newName = fileNameOf(renamed);
    const QString folder = folderOf(ori);
    // A comma would split the row's list of names; a slash would move the picture elsewhere.
    if (newName.isEmpty() || newName.compare(QLatin1String(".tif"), Qt::CaseInsensitive) == 0)
        return refuseRename(what, ori, renamed, kNameEmpty);
    // The new path must stay in the same folder: "/a/b.tif" to "/a/c/b.tif" gives "/a/" and
    // "/a/c/", and is refused.
    if (folder != folderOf(renamed) || newName.contains(QLatin1Char(',')))
        return refuseRename(what, ori, renamed, kNameCharacters);
    if (!QFileInfo(ori).isFile())
        return refuseRename(what, ori, renamed, kSourceMissing);
    // The new suffix and the source's place in the library are both checked before anything on
    // disk changes.
    if (!newName.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) || !isLibraryImage(ori, imageRoots()))
        return refuseRename(what, ori, renamed, kOutsideLibrary);
    if (const char* refusal = placeRefusal(folder, newName, renamed))
        return refuseRename(what, ori, renamed, refusal);
    // Each check before this line leaves the disk untouched.
    if (!QFile::rename(ori, renamed))
        return refuseRename(what, ori, renamed, kRenameFailed);
    ExperimentStore* table = storeOf(expMode);
    if (table && !table->updateImageNames(ori, renamed)) {
        // The row still names the old file: the file goes back.
        QFile::rename(renamed, ori);
        return refuseRename(what, ori, renamed, kRowNotWritten);
    }
    logRename(what, ori, renamed, true);

    // The raw frame follows only if it exists and its new name is free. Its failure does not undo
    // the picture's rename.
    QString oldData = ori, newData = renamed;
    oldData.replace(QLatin1String(".tif"), QLatin1String(".data"));
    newData.replace(QLatin1String(".tif"), QLatin1String(".data"));
    if (QFileInfo(oldData).isFile() && !QFileInfo::exists(newData))
        QFile::rename(oldData, newData);

    // A frame of the experiment in progress keeps its picture's name.
    if (TsFrameStore* frames = m_ctx.tucsenFrames())
        frames->renameFrameFile(oldName, newName);
    if (KestrixCtrl* cam = m_ctx.kestrix())
        cam->renameFrameFile(oldName, newName);

    const QString copyRoot = userImageFolder();
    const QString copyOld = mirrorOf(copyRoot, ori);
    const QString copyNew = mirrorOf(copyRoot, renamed);
    // The mirror is renamed only if it exists and its new name is free. The outcome is only
    // logged.
    if (!copyOld.isEmpty() && QFileInfo(copyOld).isFile())
        logRename(QStringLiteral("图像"), copyOld, copyNew, !QFileInfo::exists(copyNew) && QFile::rename(copyOld, copyNew));
    return true;
}

bool FilesFlow::updateNameAndImgSavePathByUuid(int expMode, const QString& uuid, const QString& newName,
                                               const QString& oriImageSavePath, const QString& newImageSavePath)
{
    // Cleared first, as for pictures.
    m_renameRefusal.clear();
    const QString folderName = QStringLiteral("文件夹");
    ExperimentStore* table = storeOf(expMode);
    if (!table)
        return refuseRename(folderName, oriImageSavePath, newImageSavePath, kRowNotWritten);
    // A name made only of spaces counts as empty.
    if (newName.trimmed().isEmpty())
        return refuseRename(folderName, oriImageSavePath, newImageSavePath, kNameEmpty);
    if (newName.contains(QLatin1Char('/')))
        return refuseRename(folderName, oriImageSavePath, newImageSavePath, kNameCharacters);
    QDir dir;
    // A folder that no longer exists is not refused; only the row is renamed then.
    const bool exists = QFileInfo(oriImageSavePath).isDir();
    // Only the experiment folder's own name changes, and only below the library.
    const QString newFolder = QDir::cleanPath(newImageSavePath);
    const QString parent = QFileInfo(newFolder).path();
    // Compared after cleanPath: "/lib/a/" cleans to "/lib/a" with parent "/lib", and a new path of
    // "/lib/b" has the same parent.
    const bool sameParent = QFileInfo(QDir::cleanPath(oriImageSavePath)).path() == parent;
    if (exists && (!sameParent || !isLibraryFolder(oriImageSavePath, imageRoots())))
        return refuseRename(folderName, oriImageSavePath, newImageSavePath, kOutsideLibrary);
    if (exists) {
        // The new folder name is checked within the parent the two paths share.
        if (const char* refusal = placeRefusal(parent, QFileInfo(newFolder).fileName(), newFolder))
            return refuseRename(folderName, oriImageSavePath, newImageSavePath, refusal);
        if (!dir.rename(oriImageSavePath, newImageSavePath))
            return refuseRename(folderName, oriImageSavePath, newImageSavePath, kRenameFailed);
        logRename(folderName, oriImageSavePath, newImageSavePath, true);
    } else {
        qDebug().noquote() << folderName + oriImageSavePath + QStringLiteral("不存在。");
    }
    // When the row cannot be written, a folder renamed above is renamed back, and false is
    // returned with its reason.
    if (!table->updateNameAndImageSavePath(uuid, newName, newImageSavePath)) {
        if (exists)
            dir.rename(newImageSavePath, oriImageSavePath);
        qWarning() << "experiment rename undone: its row could not be written" << uuid;
        m_renameRefusal = QString::fromLatin1(kRowNotWritten);
        return false;
    }

    const QString copyRoot = userImageFolder();
    const QString copyOld = mirrorOf(copyRoot, oriImageSavePath);
    const QString copyNew = mirrorOf(copyRoot, newImageSavePath);
    // Without a mirror path for either side, the rename is already complete.
    if (copyOld.isEmpty() || copyNew.isEmpty())
        return true;
    if (!QFileInfo(copyOld).isDir()) {
        qDebug().noquote() << folderName + copyOld + QStringLiteral("不存在。");
        return true;
    }
    // Renamed only if the new mirror name is free. The outcome is only logged and does not change
    // the result.
    logRename(folderName, copyOld, copyNew, !QFileInfo::exists(copyNew) && dir.rename(copyOld, copyNew));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Report document

QString FilesFlow::reportPicturePath()
{
    // Two reports within one second must not share a picture.
    static QAtomicInt counter;
    // The counter starts at 0, and fetchAndAddRelaxed returns the old value, so the first name in
    // a run ends "-1_ForWPS.tif".
    return AppPaths::appDir() + QLatin1Char('/') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
           + QLatin1Char('-') + QString::number(counter.fetchAndAddRelaxed(1) + 1) + QStringLiteral("_ForWPS.tif");
}

void FilesFlow::reportNotStarted(const QString& document, const QString& reason)
{
    qWarning().noquote() << "report failed:" << reason;
    // Gives the pages the same exportFinished they get after a thread has run.
    emit exportFinished(false, document, reason);
}

void FilesFlow::exportReport(const QString& imageSaveFileName, const QString& curUserName, const QString& picturePath)
{
    // Created without a parent; its finished handler deletes it.
    auto* thread = new ExportWPSThread(m_ctx.userOpts());
    thread->setExportInfo(imageSaveFileName, curUserName, picturePath);
    if (!m_reportTemplate.isEmpty())
        thread->setTemplateFile(m_reportTemplate);
    // Derived here with the rule saveAndClose uses, so the pages get the document name even when
    // the report fails.
    const QString document = ExportWps::documentPath(imageSaveFileName);
    // Carries the reason from the reportFailed handler to the finished handler. Both are queued to
    // this object's thread, and reportFailed is emitted inside run, before finished.
    auto failure = std::make_shared<QString>();
    connect(thread, &ExportWPSThread::reportFailed, this, [failure](const QString& reason) {
        qWarning().noquote() << "report failed:" << reason;
        *failure = reason;
    });
    connect(thread, &QThread::finished, this, [this, thread, picturePath, document, failure]() {
        thread->deleteLater();
        // The picture file is removed in every outcome.
        QFile::remove(picturePath);
        // Success means that no reason was reported.
        emit exportFinished(failure->isEmpty(), document, *failure);
    });
    m_reportThread = thread;
    thread->start(QThread::InheritPriority);
}
