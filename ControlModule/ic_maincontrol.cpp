/*
 * Builds the controller's shared FlowContext and the mode flows, relays what they tell the pages
 * as its own signals, reads the instrument model at start-up and stops the worker threads at exit.
 * The constructor makes the context first, then the auto-exposure that three flows take by
 * reference, then the other flows, and only then wires their signals. The capture mutex is created
 * here and handed through the context's devices to every flow, so it must outlive them. At exit,
 * beginExit latches the lamps out, stop flags and semaphores wake the workers, one deadline bounds
 * the waits, and the all-off frames are written last.
 */
#include "ic_maincontrol.h"

#include "apppaths.h"
#include "folderfault.h"
#include "asyncserialportthread.h"
#include "boardechoes.h"
#include "camopts.h"
#include "flowcontext.h"
#include "gelexperimentdb.h"
#include "gelflow.h"
#include "geltscapturethread.h"
#include "h695icecamctrl.h"
#include "filesflow.h"
#include "housekeepingflow.h"
#include "kestrix64.h"
#include "kestrixctrl.h"
#include "lamptable.h"
#include "lensflow.h"
#include "libraryflow.h"
#include "lightctrl.h"
#include "machinemodel.h"
#include "modbusmaster.h"
#include "optionsio.h"
#include "multexperimentdb.h"
#include "multflow.h"
#include "multtscapturethread.h"
#include "tucsenautoexposure.h"
#include "useropts.h"
#include "wbqicapturethread.h"
#include "wbqiestimatethread.h"
#include "wbqiflow.h"
#include "wbtscapturethread.h"
#include "wbtsestimatethread.h"
#include "wbtsflow.h"
#include "westernblotexperimentdb.h"

#include <QAtomicPointer>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

#include <algorithm>

// Double-checked creation: the acquire load pairs with the release store, so a thread that sees
// the pointer also sees the finished object, and the mutex lets only one thread construct it.
IC_MainControl* IC_MainControl::getInstance()
{
    static QAtomicPointer<IC_MainControl> instance;
    static QMutex mutex;
    // Fast path without the lock, taken on every call after the first.
    IC_MainControl* current = instance.loadAcquire();
    if (!current) {
        QMutexLocker locker(&mutex);
        // Loaded again under the lock, since another thread may have stored the instance between
        // the first check and the lock; without this two controllers could be made.
        current = instance.loadAcquire();
        if (!current) {
            current = new IC_MainControl(nullptr);
            instance.storeRelease(current);
        }
    }
    return current;
}

// Members are initialised in declaration order, and serialPortThread is declared before lightCtrl,
// so the light controller receives the link already chosen (the given one, or the process-wide one
// when link is nullptr).
IC_MainControl::IC_MainControl(QObject* parent, ASyncSerialPortThread* link)
    : QObject(parent)
    , camOpt(CamOpts::getInstance())
    , userOpt(UserOpts::getInstance())
    , kestrixCtrl(KestrixCtrl::getInstance())
    , serialPortThread(link ? link : ASyncSerialPortThread::getInstance())
    , modbusMaster(new ModbusMaster(this))
    , lightCtrl(new LightCtrl(serialPortThread, this))
    , wbExpDB(WesternBlotExperimentDB::getInstance())
    , h695ICECamCtrl(H695ICECamCtrl::getInstance())
    , gelExpDB(GelExperimentDB::getInstance())
    , multExpDB(MultExperimentDB::getInstance())
    , captureMutex(new QMutex)
{
    // Registered so rgn_type values can travel through queued connections between the worker
    // threads and the GUI thread.
    qRegisterMetaType<rgn_type>("rgn_type");

    FlowContext::Devices devices;
    devices.tucsen = h695ICECamCtrl;
    devices.kestrix = kestrixCtrl;
    devices.link = serialPortThread;
    devices.lightCtrl = lightCtrl;
    devices.camOpts = camOpt;
    devices.userOpts = userOpt;
    devices.wbExpDB = wbExpDB;
    devices.gelExpDB = gelExpDB;
    devices.multExpDB = multExpDB;
    devices.captureMutex = captureMutex;
    // Every flow below keeps a reference to this context, and WBTS, gel and mult also keep one to
    // the auto-exposure, so both are made before the flows that use them.
    m_context = std::make_unique<FlowContext>(devices);
    m_autoExposure = std::make_unique<TucsenAutoExposure>(*m_context);
    m_lens = std::make_unique<LensFlow>(*m_context);
    m_wbTS = std::make_unique<WBTSFlow>(*m_context, *m_autoExposure);
    m_wbQI = std::make_unique<WBQIFlow>(*m_context);
    m_gel = std::make_unique<GelFlow>(*m_context, *m_autoExposure);
    m_mult = std::make_unique<MultFlow>(*m_context, *m_autoExposure);
    m_housekeeping = std::make_unique<HousekeepingFlow>(*m_context);
    m_library = std::make_unique<LibraryFlow>(*m_context);
    m_files = std::make_unique<FilesFlow>(*m_context);
    // Wiring runs only after every flow exists, because it connects to their signals.
    wireLibrary();
    wireFiles();
    wireRefusedExposure();

    // What the flows tell the pages, passed on as the controller's own signals.
    FlowContext* ctx = m_context.get();
    connect(ctx, &FlowContext::errorCodeChanged, this, &IC_MainControl::errorCodeChanged);
    connect(ctx, &FlowContext::imageChanged, this, &IC_MainControl::imageChanged);
    connect(ctx, &FlowContext::estimateStart, this, &IC_MainControl::estimateStart);
    connect(ctx, &FlowContext::captureStart, this, &IC_MainControl::captureStart);
    connect(ctx, &FlowContext::captureFinished, this, &IC_MainControl::captureFinished);
    connect(ctx, &FlowContext::imageCopyFailed, this, &IC_MainControl::imageCopyFailed);
    connect(images, &ExperimentImages::pictureNotWritten, this, &IC_MainControl::imageWriteFailed);
    // Each image operation is told on its own: the captures' once-per-capture rule is not theirs.
    connect(images, &ExperimentImages::pictureNotCopied, this, &IC_MainControl::imageCopyFailed);
    connect(ctx, &FlowContext::changeAxisYMaxAndSliderValue, this, &IC_MainControl::changeAxisYMaxAndSliderValue);
    connect(ctx, &FlowContext::lightStatusChange, this, &IC_MainControl::lightStatusChange);
    connect(ctx, &FlowContext::lightCommandUnanswered, this, &IC_MainControl::lightCommandUnanswered);
    connect(ctx, &FlowContext::singleImageCaped, this, &IC_MainControl::singleImageCaped);
    connect(ctx, &FlowContext::colorMarkerCaped, this, &IC_MainControl::colorMarkerCaped);
    connect(ctx, &FlowContext::updateEstimateTime, this, &IC_MainControl::updateEstimateTime);
    connect(ctx, &FlowContext::previewStoped, this, &IC_MainControl::previewStoped);
    connect(ctx, &FlowContext::setAEFinished, this, &IC_MainControl::setAEFinished);
    connect(ctx, &FlowContext::setAFFinished, this, &IC_MainControl::setAFFinished);
    connect(ctx, &FlowContext::aFFinished, this, &IC_MainControl::aFFinished);
    connect(ctx, &FlowContext::focusMoved, this, &IC_MainControl::focusMoved);
    connect(ctx, &FlowContext::sig_FocusMove, this, &IC_MainControl::sig_FocusMove);
    connect(ctx, &FlowContext::lensRefused, this, &IC_MainControl::lensRefused);
    connect(ctx, &FlowContext::autofocusTooSlow, this, &IC_MainControl::autofocusTooSlow);
    connect(ctx, &FlowContext::cameraNotAnswering, this, &IC_MainControl::cameraNotAnswering);
    connect(ctx, &FlowContext::autofocusFoundNothing, this, &IC_MainControl::autofocusFoundNothing);
    connect(ctx, &FlowContext::autofocusRefused, this, &IC_MainControl::autofocusRefused);
    BoardEchoes* echoes = &ctx->echoes();
    connect(echoes, &BoardEchoes::filterCommandUnanswered, this, &IC_MainControl::filterCommandUnanswered);
    connect(echoes, &BoardEchoes::doorCommandUnanswered, this, &IC_MainControl::doorCommandUnanswered);
    connect(echoes, &BoardEchoes::confirmedLate, this, &IC_MainControl::boardConfirmedLate);
    connect(echoes, &BoardEchoes::answeredLate, this, &IC_MainControl::boardAnsweredLate);
    connect(ctx, &FlowContext::captureHeldBack, this, &IC_MainControl::captureHeldBack);
    connect(echoes, &BoardEchoes::lightCommandAnswered, this, &IC_MainControl::boardLightAnswered);
    // A negative position means the board has confirmed no lens position yet, so curFocusValue is
    // only written back and saved when there is a confirmed position; the signal goes out in
    // either case.
    connect(echoes, &BoardEchoes::lensCommandUnanswered, this, [this](int position) {
        // The stored lens position must not claim a move the board never made.
        if (position >= 0) {
            userOpt->setCurFocusValue(position);
            userOpt->saveUserOptsByName(UserOpts::OPT_CurFocusValue);
        }
        emit lensCommandUnanswered(position);
    });
    // The door state the dispatcher reports is fed to the echoes, so a pending door command can be
    // settled by it.
    connect(this, &IC_MainControl::doorStatusChange, echoes, &BoardEchoes::doorReported);

    connect(serialPortThread, &ASyncSerialPortThread::readData, this, &IC_MainControl::readDataHandle);
    connect(serialPortThread, &ASyncSerialPortThread::sig_SerialPortErrorOccur, this,
            &IC_MainControl::slot_SerialPortErrorOccur);
    // An acquisition error of the kestrix64 camera: the camera stays open for the next try.
    connect(kestrixCtrl, &KestrixCtrl::sig_CamErrorOccur, this, [this] { reportError(EnumOBJ::CameraErr); });
}

IC_MainControl::~IC_MainControl()
{
    // The flows go first: they hold the context, which holds the capture mutex.
    m_library.reset();
    m_housekeeping.reset();
    m_mult.reset();
    m_gel.reset();
    m_wbQI.reset();
    m_wbTS.reset();
    m_lens.reset();
    m_autoExposure.reset();
    m_context.reset();
    // captureMutex is a plain pointer made with new in the constructor, so the controller deletes
    // it itself, after the context that hands it out has gone.
    delete captureMutex;
}

EnumOBJ::MachineName IC_MainControl::machineName() const
{
    return m_machineName;
}

EnumOBJ::ErrorCode IC_MainControl::errorCode() const
{
    return m_context->errorCode();
}

QString IC_MainControl::errorDetail() const
{
    return m_context->errorDetail();
}

void IC_MainControl::setErrorCode(EnumOBJ::ErrorCode errorCode)
{
    m_context->setErrorCode(errorCode);
}

EnumOBJ::AuthorityType IC_MainControl::authorityType() const
{
    return m_context->authorityType();
}

// The guard keeps authorityTypeChanged to real changes; every configuration-fact property
// (isKestrix, hasDoor, …) notifies on that signal, so each emission makes the pages read them all
// again.
void IC_MainControl::setAuthorityType(EnumOBJ::AuthorityType authorityType)
{
    if (m_context->authorityType() == authorityType)
        return;
    m_context->setAuthorityType(authorityType);
    emit authorityTypeChanged();
}

EnumOBJ::ExpMode IC_MainControl::expMode() const
{
    return m_expMode;
}

void IC_MainControl::setExpMode(EnumOBJ::ExpMode expMode)
{
    // Bindings on expMode must see the head bar's writes.
    if (m_expMode == expMode)
        return;
    m_expMode = expMode;
    emit expModeChanged();
}

bool IC_MainControl::singleCaptureVisible() const
{
    return m_context->singleCaptureVisible();
}

void IC_MainControl::setSingleCaptureVisible(bool visible)
{
    m_context->setSingleCaptureVisible(visible);
}

QString IC_MainControl::curExpName() const
{
    return m_context->curExpName();
}

void IC_MainControl::setCurExpName(const QString& name)
{
    m_context->setCurExpName(name);
}

int IC_MainControl::sum2BinIndex() const
{
    return m_sum2BinIndex;
}

// Emits only on a change, so bindings are not re-evaluated when the same index is written again.
void IC_MainControl::setSum2BinIndex(int index)
{
    if (m_sum2BinIndex == index)
        return;
    m_sum2BinIndex = index;
    emit sum2BinIndexChanged();
}

void IC_MainControl::reportError(EnumOBJ::ErrorCode errorCode)
{
    m_context->reportError(errorCode);
}

// When the file is refused, stored stays an invalid QVariant, so text and m_machineText come out
// empty and no QSettings object ever opens the path.
EnumOBJ::MachineName IC_MainControl::readMachineName()
{
    const QString file = AppPaths::path(QStringLiteral("machine.ini"));
    // A pipe in the file's place would block the start: no model is read from what is no file.
    const QString refused = OptionsIo::notSettingsFile(file);
    if (!refused.isEmpty())
        qWarning().noquote() << QStringLiteral("settings file refused, no model is read:") << file << refused;
    const QVariant stored = refused.isEmpty()
        ? QSettings(file, QSettings::IniFormat).value(QStringLiteral("Machine/MachineName"))
        : QVariant();
    // An unquoted value with a comma reads as a list; it is no model text either way.
    const QString text = stored.type() == QVariant::StringList ? stored.toStringList().join(QLatin1Char(','))
                                                               : stored.toString();
    qDebug() << "仪器名:" << text;
    m_machineText = text;
    // m_machineText is kept before the lookup so the unknown-model message can show the raw value
    // even when no model matches it.
    return MachineModel::machineNameFromText(text);
}

// The application folder and the experiment store as start-up finds them: one line per fault.
static QString startupProblems(const ExperimentStore* store)
{
    QStringList problems;
    const QString appDir = AppPaths::appDir();
    for (const QString& folder : {appDir, appDir + QStringLiteral("/Databases")}) {
        const FolderFault fault = folderFault(folder);
        if (fault != FolderFault::None) {
            problems << folderFaultText(QDir::cleanPath(folder), fault);
            break; // a folder that cannot be written holds one that cannot either
        }
    }
    if (store) {
        const QString text = store->startupText();
        if (!text.isEmpty())
            problems << text;
    }
    return problems.join(QLatin1Char('\n'));
}

// The machine name and the start-up problems are set and signalled before the model lookup, so an
// unknown model still publishes both; only the authority type and the option defaults depend on a
// known row.
void IC_MainControl::initMachine()
{
    const EnumOBJ::MachineName name = readMachineName();
    if (name != m_machineName) {
        m_machineName = name;
        emit machineNameChanged();
    }
    // The stores share one file: its faults are told once the window is up, not only logged
    // (no page exists yet to show an error raised now).
    const QString problems = startupProblems(gelExpDB);
    // Compared first, so startupErrorChanged is emitted only when the text actually differs.
    if (problems != m_startupError) {
        m_startupError = problems;
        emit startupErrorChanged();
    }
    const MachineModel::Row* row = MachineModel::rowOf(m_machineName);
    if (!row)
        return;
    setAuthorityType(row->authorityType);
    MachineModel::applyDefaults(m_machineName, *userOpt, *camOpt);
}

// Two messages: the file is missing, or it exists but its value (m_machineText, kept by
// readMachineName) names no known model. %1 is the native path, %2 that value.
QString IC_MainControl::unknownModelText() const
{
    const QString file = QDir::toNativeSeparators(AppPaths::path(QStringLiteral("machine.ini")));
    if (!QFileInfo::exists(AppPaths::path(QStringLiteral("machine.ini"))))
        return QStringLiteral("未找到仪器型号文件：%1 / The model file is missing: %1").arg(file);
    return QStringLiteral("仪器型号未知：\"%2\"（%1） / Unknown instrument model \"%2\" in %1").arg(file, m_machineText);
}

void IC_MainControl::limitLightAutoShutDownTime()
{
    MachineModel::capLightAutoShutDownTime(*userOpt);
}

// The three stores are cleaned before the old-image pass starts, so rows left without pictures are
// gone before any page can list them.
void IC_MainControl::startRegularRemove()
{
    // Before any page can begin an experiment: a row without a picture now is one a capture
    // begun and never finished left (cancelled, or the window closed during it).
    for (ExperimentStore* store : {static_cast<ExperimentStore*>(gelExpDB), static_cast<ExperimentStore*>(wbExpDB),
                                   static_cast<ExperimentStore*>(multExpDB)})
        store->deleteExperimentsWithoutPictures();
    m_files->startRegularRemove();
}

void IC_MainControl::removeDirFiles(const QString& dir)
{
    HousekeepingFlow::removeDirFiles(dir);
}

void IC_MainControl::runWhenFinished(QThread* thread, std::function<void()> continuation)
{
    FlowContext::runWhenFinished(thread, this, std::move(continuation));
}

// Entries whose threads have already deleted themselves have become null QPointers and are removed
// first, so the list does not grow with every bring-up.
void IC_MainControl::keepBringUpThread(QThread* thread)
{
    m_bringUpThreads.removeAll(QPointer<QThread>());
    m_bringUpThreads.append(thread);
}

// Flows that are not running hold null thread pointers, and bring-up threads that have ended are
// null too. Removing nullptr leaves only threads that exist now, so the caller can wait on each
// one without checking.
QList<QThread*> IC_MainControl::workerThreads() const
{
    QList<QThread*> threads {m_gel->preview.thread(), m_gel->captureThread, m_gel->atFocusThread,
                             m_mult->preview.thread(), m_mult->captureThread, m_wbTS->preview.thread(),
                             m_wbTS->estimateThread, m_wbTS->captureThread, m_wbQI->preview.thread(),
                             m_wbQI->estimateThread, m_wbQI->captureThread, m_lens->atFocusThread,
                             m_lens->focusMoveThread, m_autoExposure->thread()};
    for (const QPointer<QThread>& thread : m_bringUpThreads)
        threads << thread.data();
    threads.removeAll(nullptr);
    return threads;
}

void IC_MainControl::beginExit()
{
    serialPortThread->latchLampsOut();
}

bool IC_MainControl::stopWorkersForExit(int waitMs)
{
    beginExit();
    // A search waiting for its turn sees the stop at once, whichever preview it pairs with.
    if (m_gel->atFocusThread || m_lens->atFocusThread) {
        h695ICECamCtrl->isFocusStop = true;
        h695ICECamCtrl->sem1.release(1);
        h695ICECamCtrl->sem2.release(1);
    }
    // Their continuations need the event loop, which has ended: only the threads are stopped.
    const auto nothing = [] {};
    m_gel->preview.stop(nothing);
    m_mult->preview.stop(nothing);
    m_wbTS->preview.stop(nothing);
    m_wbQI->preview.stop(nothing);
    // The Tucsen abort is raised only when one of its capture or estimate threads exists, so a
    // camera with nothing running is left alone.
    const QList<QThread*> tucsenRuns {m_gel->captureThread, m_mult->captureThread, m_wbTS->captureThread,
                                      m_wbTS->estimateThread};
    if (std::any_of(tucsenRuns.begin(), tucsenRuns.end(), [](QThread* thread) { return thread != nullptr; })) {
        h695ICECamCtrl->isAbort = true;
        h695ICECamCtrl->abortWait();
    }
    // The kestrix64 estimate and capture are aborted separately, each only when its own thread
    // exists.
    if (m_wbQI->estimateThread)
        kestrixCtrl->abortEstimate();
    if (m_wbQI->captureThread)
        kestrixCtrl->abortCapture();

    const QList<QThread*> threads = workerThreads();
    // All waits share one deadline, so the total wait stays within waitMs rather than waitMs per
    // thread. For example, with 3000 ms and a first thread that takes 2500 ms, the remaining
    // threads share the last 500 ms.
    const QDeadlineTimer deadline(waitMs);
    bool ended = true;
    for (QThread* thread : threads) {
        // A thread that has already finished returns true at once, even after the deadline has
        // passed.
        if (!thread->wait(deadline)) {
            qWarning() << "worker thread still running at exit:" << thread->metaObject()->className();
            ended = false;
        }
    }
    // The last light command of the run puts every lamp out, written before the link closes
    // (whatever a page or a thread sent before it).
    for (const QByteArray& frame : lamps::allOffFrames(authorityType())) {
        qDebug() << "exit: all lamps off" << frame.toHex();
        serialPortThread->setCurCmd(frame);
        serialPortThread->exchange(frame);
    }
    return ended;
}

void IC_MainControl::slot_SerialPortErrorOccur()
{
    reportError(EnumOBJ::SerialPortErr);
}

// The camera failure is handed to the context's cameraError, which decides what the pages are
// told.
void IC_MainControl::slot_CamErrorOccur()
{
    m_context->cameraError();
}

void IC_MainControl::updateImageHandle()
{
    emit imageChanged();
}

void IC_MainControl::finishHandle()
{
    m_wbQI->finishHandle();
}

// Only the pointer is stored, in the context where the flows read it; the page that handed the
// series over still owns it.
void IC_MainControl::setLineSeries(QtCharts::QLineSeries* series)
{
    m_context->wbLineSeries = series;
}

void IC_MainControl::setMultLineSeries(QtCharts::QLineSeries* series)
{
    m_context->multLineSeries = series;
}

void IC_MainControl::setGelLineSeries(QtCharts::QLineSeries* series)
{
    m_context->gelLineSeries = series;
}

