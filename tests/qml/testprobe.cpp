/*
 * Gives the page tests one object, set on the QML engine as testProbe, through which they watch
 * the program's logging, steer the cabinet, board and camera test doubles, and measure pictures.
 * install() puts handler() in place before the application exists, so every message from start-up
 * on passes through record(): each line goes into m_log, and QML warnings nobody expected go into
 * m_warnings. setEngine() adds the errors the engine reports by signal, and takeWarnings() drains
 * both lists. The lists are shared with controller threads that log, so each access takes m_mutex.
 * The remaining methods mostly forward to the test doubles or read image files through OpenCV.
 */
#include "testprobe.h"

#include "boardtestcontrol.h"
#include "cabinetstate.h"
#include "devicecmd.h"
#include "h695icecamctrl.h"
#include "ic_maincontrol.h"
#include "kestrix64_test.h"
#include "imageexport.h"
#include "libraryfixture.h"
#include "libraryflow.h"
#include "modbusmaster.h"
#include "readonlyfolder.h"
#include "smbuslensctrl.h"
#include "startup.h"
#include "tucam_test.h"
#include "virtualboard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QColor>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QSemaphore>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {
// The handler that was installed before arm(); handler() forwards warnings to it, and it stays
// null if none was installed.
QtMessageHandler g_previous = nullptr;

// Warnings of the QML engine name their document ("qrc:/…" or "file:…") first or in the
// context; component and expression errors have prefixes of their own.
bool isQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Debug and info lines never count, so controller chatter that happens to start with "file:"
    // cannot fail a test.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    // A null file in the context is read as empty, so only the message itself can qualify it.
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    return message.startsWith(QLatin1String("qrc:")) || message.startsWith(QLatin1String("file:"))
        || file.startsWith(QLatin1String("qrc:")) || file.startsWith(QLatin1String("file:"))
        || message.startsWith(QLatin1String("QQmlComponent")) || message.startsWith(QLatin1String("QQmlExpression"))
        || message.contains(QLatin1String("Binding loop"));
}
} // namespace

// A function-local static is initialised once even when several threads call this first.
TestProbe* TestProbe::instance()
{
    // Never destroyed: threads of the controller still log while the process ends.
    static TestProbe* probe = new TestProbe;
    return probe;
}

void TestProbe::install()
{
    // The runner calls this from its setup constructor, before QApplication is built, so messages
    // logged during start-up are recorded too.
    instance()->arm();
}

// Walks the item tree depth first and stops at the first item with a polish scheduled; a null root
// reports false.
bool TestProbe::polishPending(QQuickItem* root) const
{
    if (!root)
        return false;
    if (QQuickTest::qIsPolishScheduled(root))
        return true;
    const QList<QQuickItem*> kids = root->childItems();
    return std::any_of(kids.begin(), kids.end(), [this](QQuickItem* kid) { return polishPending(kid); });
}

void TestProbe::arm()
{
    // qInstallMessageHandler hands back the handler it replaced; after a second arm() that is our
    // own, and keeping it would make handler() call itself, so only a foreign handler is stored.
    const QtMessageHandler previous = qInstallMessageHandler(&TestProbe::handler);
    if (previous != &TestProbe::handler)
        g_previous = previous;
}

void TestProbe::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Recording comes before the type filter, so debug lines reach m_log and logCount and
    // boardFrames can find them.
    instance()->record(type, context, message);
    // The controller's debug lines would drown the test output; warnings still show.
    if (type != QtDebugMsg && type != QtInfoMsg && g_previous)
        g_previous(type, context, message);
}

void TestProbe::record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Any thread may log, so the log, the expectations and the warnings are only touched under
    // this lock.
    QMutexLocker locker(&m_mutex);
    // Every message of every type is kept until clearLog().
    m_log << message;
    if (!isQmlWarning(type, context, message))
        return;
    // An expectation is consumed by the first warning it matches, so two identical warnings need
    // two expectWarning() calls.
    for (int i = 0; i < m_expected.size(); ++i) {
        if (message.contains(m_expected[i])) {
            m_expected.removeAt(i);
            return;
        }
    }
    QString where = QString::fromUtf8(context.file ? context.file : "");
    if (!where.isEmpty() && !message.startsWith(where))
        where = where + QLatin1Char(':') + QString::number(context.line) + QLatin1String(": ");
    else
        where.clear();
    m_warnings << where + message;
}

void TestProbe::setEngine(QQmlEngine* engine)
{
    // Kept so setScaleRatio() can reach the root context; it stays null until the runner calls
    // this.
    m_engine = engine;
    // Errors the engine reports without printing them (its own output may be switched off).
    connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        // The signal may come while another thread logs, hence the same lock as record().
        QMutexLocker locker(&m_mutex);
        for (const QQmlError& error : errors)
            m_engineErrors << error.toString();
    });
}

// Returns the unexpected warnings since the last call and leaves both lists empty.
QStringList TestProbe::takeWarnings()
{
    QMutexLocker locker(&m_mutex);
    QStringList taken;
    // Swapping under the lock empties m_warnings at once, so a warning logged meanwhile lands in
    // the next call.
    taken.swap(m_warnings);
    // An engine error that also reached the message handler is listed once.
    for (const QString& error : qAsConst(m_engineErrors)) {
        bool known = false;
        for (const QString& warning : qAsConst(taken))
            known = known || warning.contains(error) || error.contains(warning);
        bool expected = false;
        // At most one expectation is consumed per engine error, and only the errors are compared,
        // not the other taken warnings.
        for (int i = 0; i < m_expected.size() && !expected; ++i) {
            if (error.contains(m_expected[i])) {
                m_expected.removeAt(i);
                expected = true;
            }
        }
        if (!known && !expected)
            taken << error;
    }
    m_engineErrors.clear();
    return taken;
}

// The text is a substring; it stays pending until a warning or engine error containing it arrives.
void TestProbe::expectWarning(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    m_expected << text;
}

// Counts matching lines across all messages since the last clearLog(), debug lines included.
int TestProbe::logCount(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    int count = 0;
    for (const QString& line : qAsConst(m_log))
        if (line.contains(text))
            ++count;
    return count;
}

void TestProbe::clearLog()
{
    QMutexLocker locker(&m_mutex);
    m_log.clear();
}

int TestProbe::doorReleaseFrames()
{
    // How often the board was sent the gel-light command with the door-eject value.
    return boardFrames(CmdGelLight, DoorEject);
}

int TestProbe::boardFrames(int command, int value)
{
    // Builds the same frame the controller would send, with 1 as the middle argument, and searches
    // for its lower-case hex text.
    const QString frame = QString::fromLatin1(
        ModbusMaster::packFrame(static_cast<Ctrl_Bits>(command), 1, static_cast<Data_Bits>(value)).toHex());
    QMutexLocker locker(&m_mutex);
    int count = 0;
    for (const QString& line : qAsConst(m_log))
        if (line.startsWith(QStringLiteral("发送数据:")) && line.contains(frame))
            ++count;
    return count;
}

// Finds the first matching line at or after from, with a negative from read as 0, and -1 when
// none; a test can check order by searching for B from the index of A.
int TestProbe::logIndexOf(const QString& text, int from)
{
    QMutexLocker locker(&m_mutex);
    for (int i = qMax(0, from); i < m_log.size(); ++i)
        if (m_log.at(i).contains(text))
            return i;
    return -1;
}

// Same search as logIndexOf, but for the sent frame of command and value, so frame order can be
// checked against log lines.
int TestProbe::boardFrameIndex(int command, int value, int from)
{
    const QString frame = QString::fromLatin1(
        ModbusMaster::packFrame(static_cast<Ctrl_Bits>(command), 1, static_cast<Data_Bits>(value)).toHex());
    QMutexLocker locker(&m_mutex);
    for (int i = qMax(0, from); i < m_log.size(); ++i)
        if (m_log.at(i).startsWith(QStringLiteral("发送数据:")) && m_log.at(i).contains(frame))
            return i;
    return -1;
}

void TestProbe::ignoreBoardRequests(int command, int count)
{
    // The command is narrowed to a byte, so only values 0 to 255 name a command as meant.
    vboard::BoardTestControl(vboard::VirtualBoard::processBoard()).ignoreRequests(quint8(command), count);
}

void TestProbe::delayBoardRequests(int command, int delayMs, int count)
{
    vboard::BoardTestControl(vboard::VirtualBoard::processBoard()).delayRequests(quint8(command), delayMs, count);
}

void TestProbe::delayBoardAnswers(int command, int firstByte, int delayMs, int afterRequests, int count)
{
    vboard::AnswerRule rule;
    // With anyCode off, only answers to this command code whose data starts with firstByte are
    // delayed.
    rule.anyCode = false;
    rule.code = quint8(command);
    rule.dataPrefix = QByteArray(1, char(firstByte));
    rule.delayMs = delayMs;
    rule.afterRequests = afterRequests;
    rule.count = count;
    vboard::BoardTestControl(vboard::VirtualBoard::processBoard()).addAnswerRule(rule);
}

void TestProbe::clearBoardAnswerRules()
{
    vboard::BoardTestControl(vboard::VirtualBoard::processBoard()).clearAnswerRules();
}

// Runs action on the board before the matching request and counts each run in m_boardActions.
void TestProbe::beforeBoardRequest(int command, int firstByte, std::function<void()> action)
{
    // The counter is shared by pointer, so the callback the board keeps still has it however long
    // the board holds it.
    std::shared_ptr<std::atomic<int>> runs = m_boardActions;
    vboard::BoardTestControl(vboard::VirtualBoard::processBoard())
        .beforeRequest(quint8(command), quint8(firstByte), [runs, action] {
            action();
            // The count rises only after the action returns, so a test that sees it rise knows the
            // action finished.
            ++*runs;
        });
}

void TestProbe::writeBeforeBoardRequest(int command, int firstByte, const QString& path, const QString& text)
{
    beforeBoardRequest(command, firstByte, [path, text] {
        QFile file(path);
        // A failed open or a short write is only reported on stderr; the size is compared in UTF-8
        // bytes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) != text.toUtf8().size())
            std::fprintf(stderr, "board action: cannot write %s\n", qPrintable(path));
    });
}

void TestProbe::pullBeforeBoardRequest(int command, int firstByte, const QString& share, const QString& stick)
{
    // Before the matching request, deletes the share folder and leaves the stick folder readable
    // but not writable.
    beforeBoardRequest(command, firstByte, [share, stick] {
        QDir(share).removeRecursively();
        QFile::setPermissions(stick, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // Permission bits do not stop root, so as root the stick folder is also made immutable.
        if (::geteuid() == 0)
            setFolderImmutable(stick, true);
    });
}

int TestProbe::cabinetLamps()
{
    return int(vcab::CabinetState::instance().snapshot().lamps);
}

int TestProbe::cabinetFilter()
{
    return vcab::CabinetState::instance().snapshot().filterPos;
}

void TestProbe::setCabinetDoor(bool open, bool coverPlaced)
{
    // Door and cover are set in one update of the shared cabinet state.
    vcab::CabinetState::instance().update([open, coverPlaced](vcab::CabinetSnapshot& s) {
        s.doorOpen = open;
        s.coverPlaced = coverPlaced;
    });
}

void TestProbe::setCabinetSample(bool inPlace)
{
    vcab::CabinetState::instance().update([inPlace](vcab::CabinetSnapshot& s) { s.sampleInPlace = inPlace; });
}

bool TestProbe::cabinetSampleInPlace()
{
    return vcab::CabinetState::instance().snapshot().sampleInPlace;
}

void TestProbe::setCabinetFocus(int bestFocus, int lensPosition)
{
    // Clearing fixedLens makes the cabinet use a movable lens that the given positions apply to.
    vcab::CabinetState::instance().update([bestFocus, lensPosition](vcab::CabinetSnapshot& s) {
        s.bestFocus = bestFocus;
        s.serialFocus = lensPosition;
        s.fixedLens = false;
    });
}

int TestProbe::cabinetSmbusFocus()
{
    return vcab::CabinetState::instance().snapshot().smbusFocus;
}

namespace {
// The lens is held by a thread of its own: a driver hold belongs to the thread that took it.
struct LensHold {
    // Holds the lens session for as long as the hold lasts.
    std::thread thread;
    // Released once the thread knows whether it owns the lens.
    QSemaphore taken;
    // The thread waits on this; releasing it ends the session on the thread that opened it.
    QSemaphore release;
    // Written before taken is released, so the caller reads it only after acquire.
    bool owns = false;
};
LensHold* g_lensHold = nullptr;
} // namespace

bool TestProbe::holdLens(bool hold)
{
    // Asking for the current state does nothing: a second hold returns whether the first hold owns
    // the lens, and releasing when nothing is held returns true.
    if (hold == (g_lensHold != nullptr))
        return !hold || g_lensHold->owns;
    if (hold) {
        LensHold* h = g_lensHold = new LensHold;
        h->thread = std::thread([h] {
            SmbusLensCtrl::Session session;
            h->owns = session.owns();
            h->taken.release();
            h->release.acquire();
        });
        // Waits until the session exists, so owns is settled before it is returned.
        h->taken.acquire();
        return h->owns;
    }
    g_lensHold->release.release();
    // Joining before delete keeps the thread from using a freed LensHold.
    g_lensHold->thread.join();
    delete g_lensHold;
    g_lensHold = nullptr;
    return true;
}

void TestProbe::scriptKestrixTemperature(int hundredths, int count)
{
    // A count of zero or less gives an empty script, passed as a null pointer with size 0.
    const std::vector<int16_t> values(size_t(qMax(0, count)), int16_t(hundredths));
    kxtest_script_temperatures(values.empty() ? nullptr : values.data(), int32_t(values.size()));
}

void TestProbe::warmCamera(double celsius)
{
    tucamtest::setSensorTemperature(celsius);
}

double TestProbe::longestCameraExposure()
{
    // The longest exposure the camera double has seen since clearLongestCameraExposure().
    return tucamtest::state().longestExposureMs;
}

void TestProbe::clearLongestCameraExposure()
{
    tucamtest::clearLongestExposure();
}

QVariantList TestProbe::cameraExposuresSet()
{
    QVariantList out;
    // Second argument of each successful set of the exposure property, in call order; failed calls
    // are left out.
    for (const auto& c : tucamtest::calls("TUCAM_Prop_SetValue", TUIDP_EXPOSURETM))
        if (c.status == TUCAMRET_SUCCESS && c.args.size() > 1)
            out.append(c.args[1]);
    return out;
}

int TestProbe::cameraFramesHandedOver()
{
    return int(tucamtest::state().framesDelivered);
}

void TestProbe::holdCameraFrames(bool held)
{
    tucamtest::holdFrames(held);
}

bool TestProbe::cameraSettingsPending()
{
    H695ICECamCtrl* cam = H695ICECamCtrl::getInstance();
    // True while the camera controller still has a changed exposure or gain flagged.
    return cam->isExposureChanged || cam->isGainChanged;
}

void TestProbe::setCameraGain(double gain)
{
    H695ICECamCtrl::getInstance()->setGain(gain);
}

void TestProbe::setCameraFrameDelays(double readoutMs, double transferMs, double jitterMs, int seed)
{
    vcab::FrameDelays delays;
    delays.readoutMs = readoutMs;
    delays.transferMs = transferMs;
    delays.jitterMs = jitterMs;
    delays.seed = uint64_t(seed);
    // The same delays go to both camera doubles; a negative seed wraps when converted to 64 bits.
    tucamtest::setFrameDelays(delays);
    kxtest_set_frame_delays(readoutMs, transferMs, jitterMs, delays.seed);
}

QString TestProbe::iniValue(const QString& file, const QString& key)
{
    // Paths are relative to the application folder; a missing key gives an empty string.
    QSettings settings(QDir(appDir()).filePath(file), QSettings::IniFormat);
    return settings.value(key).toString();
}

void TestProbe::setIniValue(const QString& file, const QString& key, const QString& value)
{
    QSettings settings(QDir(appDir()).filePath(file), QSettings::IniFormat);
    settings.setValue(key, value);
    // Synced at once, so the program reads the new value through its own QSettings.
    settings.sync();
}

QString TestProbe::appDir() const
{
    return qEnvironmentVariable("TAVRILL_APP_DIR");
}

QString TestProbe::screensDir() const
{
    // Made on every call, so a test can write screenshots there straight away.
    QDir().mkpath(QStringLiteral(TAVRILL_SCREENS_DIR));
    return QStringLiteral(TAVRILL_SCREENS_DIR);
}

void TestProbe::setScaleRatio(double ratio)
{
    // Does nothing until setEngine() has run.
    if (m_engine)
        m_engine->rootContext()->setContextProperty(QStringLiteral("scaleRatio"), ratio);
}


QString TestProbe::sqlite(const QString& databaseName, const QString& sql)
{
    // Local storage keeps a database in Databases/<md5 of its name>.sqlite below the engine's
    // offline storage path, which the runner sets to the application folder.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(databaseName.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString file = QDir(appDir()).filePath(QStringLiteral("Databases/") + hash + QStringLiteral(".sqlite"));
    // Gives the trimmed standard output, or an empty string when sqlite3 fails.
    return run(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql}).trimmed();
}

QString TestProbe::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 30 s; a timeout, crash or non-zero exit all give an empty string, and stderr
    // is never read.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestProbe::holdControllerSignals(bool hold)
{
    // While held, the controller's signals are dropped, not queued, so nothing reaches the pages
    // until release.
    IC_MainControl::getInstance()->blockSignals(hold);
}

void TestProbe::setReportTemplate(const QString& templateFile)
{
    IC_MainControl::getInstance()->setReportTemplate(templateFile);
}

bool TestProbe::isTiffAt(const QString& path, int dpi)
{
    return isPlainTiffAt(path, dpi);
}

QString TestProbe::pictureSize(const QString& path)
{
    // Returns "widthxheight", e.g. "640x480", or an empty string when the file cannot be read.
    const cv::Mat picture = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    return picture.empty() ? QString() : QStringLiteral("%1x%2").arg(picture.cols).arg(picture.rows);
}

QVariantMap TestProbe::filePictureStats(const QString& path, int x, int fromBottom, int width, int height)
{
    // Only 8-bit grey or 3-channel BGR pictures are measured; 16-bit ones are first scaled by
    // 1/256, e.g. 51200 becomes 200.
    cv::Mat picture = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    if (picture.empty())
        return {};
    if (picture.depth() == CV_16U)
        picture.convertTo(picture, CV_8U, 1.0 / 256.0);
    QImage image;
    if (picture.type() == CV_8UC1)
        image = QImage(picture.data, picture.cols, picture.rows, int(picture.step), QImage::Format_Grayscale8).copy();
    else if (picture.type() == CV_8UC3)
        image = QImage(picture.data, picture.cols, picture.rows, int(picture.step), QImage::Format_BGR888).copy();
    if (image.isNull())
        return {};
    // The area is placed from the bottom: in a 480-row picture, fromBottom 100 and height 50 cover
    // rows 380 to 429, clipped to the picture.
    const QRect area = QRect(x, image.height() - fromBottom, width, height).intersected(image.rect());
    QVariantMap stats = pictureStats(image, area.x(), area.y(), area.width(), area.height());
    qint64 bright = 0, dark = 0;
    for (int py = area.top(); py <= area.bottom(); ++py) {
        for (int px = area.left(); px <= area.right(); ++px) {
            const int grey = qGray(image.pixel(px, py));
            // A pixel is bright at grey 200 or more and dark at 50 or less.
            bright += grey >= 200;
            dark += grey <= 50;
        }
    }
    stats.insert(QStringLiteral("bright"), bright);
    stats.insert(QStringLiteral("dark"), dark);
    return stats;
}

QVariantMap TestProbe::pictureLevels(const QString& path)
{
    const cv::Mat picture = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    // Only 16-bit single-channel pictures are measured; any other kind gives an empty map.
    if (picture.empty() || picture.type() != CV_16UC1)
        return {};
    std::vector<uint16_t> sorted(picture.begin<uint16_t>(), picture.end<uint16_t>());
    double sum = 0;
    for (const uint16_t v : sorted)
        sum += v;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // In sorted values, every sample from the first 65535 on is saturated.
    const auto full = std::lower_bound(sorted.begin(), sorted.end(), uint16_t(65535));
    const auto share = [](double v) { return v / 65535.0; };
    return {{QStringLiteral("mean"), share(sum / double(n))},
            {QStringLiteral("saturated"), double(sorted.end() - full) / double(n)},
            {QStringLiteral("low"), share(sorted[n / 1000])},
            {QStringLiteral("median"), share(sorted[n / 2])},
            {QStringLiteral("high"), share(sorted[n - 1 - n / 1000])}};
}

QVariantMap TestProbe::darkestPlace(const QString& path, int box)
{
    const cv::Mat picture = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    // Only single-channel pictures with a box of at least 1 are searched.
    if (picture.empty() || picture.channels() != 1 || box < 1)
        return {};
    cv::Mat means;
    picture.convertTo(means, CV_32F, picture.depth() == CV_16U ? 1.0 / 65535.0 : 1.0 / 255.0);
    // Each pixel becomes the mean of the box centred on it, e.g. box 5 averages x-2 to x+2 and y-2
    // to y+2, with edges repeated.
    cv::blur(means, means, cv::Size(box, box), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    double lowest = 0;
    cv::Point at;
    // minMaxLoc gives the first place holding the lowest mean, in the same 0 to 1 scale.
    cv::minMaxLoc(means, &lowest, nullptr, &at, nullptr);
    return {{QStringLiteral("x"), at.x}, {QStringLiteral("y"), at.y}, {QStringLiteral("mean"), lowest}};
}

QVariantMap TestProbe::addExperiment(int expMode, const QString& date, const QString& name, int count, int width,
                                     int height)
{
    // The scope prefix calls the free function, not this method.
    const PreparedExperiment prepared = ::addExperiment(expMode, date, name, count, width, height);
    return {{QStringLiteral("uuid"), prepared.uuid},
            {QStringLiteral("folder"), prepared.folder},
            {QStringLiteral("files"), prepared.files}};
}

QVariantMap TestProbe::pictureStats(const QVariant& image, int x, int y, int width, int height)
{
    const QImage picture = image.value<QImage>().convertToFormat(QImage::Format_ARGB32);
    // A width of zero or less measures the whole picture.
    const QRect area = width > 0 ? QRect(x, y, width, height).intersected(picture.rect()) : picture.rect();
    qint64 painted = 0;
    double sum = 0, red = 0, green = 0, blue = 0;
    // Pixels where one channel stands out: red over both others, blue over both others, any.
    qint64 reddish = 0, bluish = 0, coloured = 0;
    // Tells two pictures apart: FNV-1a over the painted pixels and their places.
    quint64 digest = 1469598103934665603ull;
    int left = -1, top = -1, right = -1, bottom = -1;
    for (int py = area.top(); py <= area.bottom(); ++py) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(py));
        for (int px = area.left(); px <= area.right(); ++px) {
            // Fully transparent pixels are skipped in every count, the mean and the bounds.
            if (qAlpha(line[px]) == 0)
                continue;
            ++painted;
            sum += qGray(line[px]);
            red += qRed(line[px]);
            green += qGreen(line[px]);
            blue += qBlue(line[px]);
            const int r = qRed(line[px]), g = qGreen(line[px]), b = qBlue(line[px]);
            // A channel must lead by more than 24, e.g. r=100, g=70, b=60 is reddish and also
            // coloured, as 100-60 exceeds 24.
            reddish += r > g + 24 && r > b + 24;
            bluish += b > r + 24 && b > g + 24;
            coloured += std::max({r, g, b}) - std::min({r, g, b}) > 24;
            for (const quint64 v : {quint64(line[px]), quint64(px), quint64(py)})
                digest = (digest ^ v) * 1099511628211ull;
            left = left < 0 ? px : std::min(left, px);
            right = std::max(right, px);
            // Rows are scanned top down, so the first painted row is the top and the last is the
            // bottom; all bounds stay -1 when nothing is painted.
            top = top < 0 ? py : top;
            bottom = py;
        }
    }
    return {{QStringLiteral("painted"), painted},
            {QStringLiteral("mean"), painted > 0 ? sum / double(painted) : 0.0},
            {QStringLiteral("red"), painted > 0 ? red / double(painted) : 0.0},
            {QStringLiteral("green"), painted > 0 ? green / double(painted) : 0.0},
            {QStringLiteral("blue"), painted > 0 ? blue / double(painted) : 0.0},
            {QStringLiteral("digest"), QString::number(digest, 16)},
            {QStringLiteral("reddish"), reddish},
            {QStringLiteral("bluish"), bluish},
            {QStringLiteral("coloured"), coloured},
            {QStringLiteral("left"), left},
            {QStringLiteral("top"), top},
            {QStringLiteral("right"), right},
            {QStringLiteral("bottom"), bottom},
            {QStringLiteral("width"), picture.width()},
            {QStringLiteral("height"), picture.height()}};
}

void TestProbe::answerColourChoice(const QString& colour)
{
    const QColor answer(colour);
    // The chooser ignores what it is asked and always returns the given colour.
    IC_MainControl::getInstance()->images->setColorChooser([answer](const QColor&, const QString&) { return answer; });
}

void TestProbe::answerOverwrite(const QVariantList& answers)
{
    // Questions asked earlier are forgotten, so the count starts again from this call.
    m_asked->clear();
    auto asked = m_asked;
    IC_MainControl::getInstance()->library()->setOverwriteQuestion([asked, answers](const QString& fileName) {
        asked->append(fileName);
        // The n-th question gets answers[n-1] and the last answer repeats after that, e.g. answers
        // [1, 0] give 1, 0, 0, …; with no answers, every question gets 0.
        return answers.value(std::min(asked->size(), answers.size()) - 1).toInt();
    });
}

bool TestProbe::workersRunning() const
{
    // True while the controller still lists any worker thread.
    return !IC_MainControl::getInstance()->workerThreads().isEmpty();
}

void TestProbe::closeOnTermination(QObject* window)
{
    closeWindowOnTermination(window);
}

QStringList TestProbe::pendingTimers(QObject* root) const
{
    QStringList out;
    if (!root)
        return out;
    // QML's Timer is a private class: it is known by its name and its properties.
    const auto timers = root->findChildren<QObject*>();
    for (QObject* object : timers) {
        if (qstrcmp(object->metaObject()->className(), "QQmlTimer") != 0)
            continue;
        // Only running single-shot timers are listed, as "OwnerClass/interval ms"; repeating ones
        // never finish and are left out.
        if (object->property("running").toBool() && !object->property("repeat").toBool()) {
            const QObject* owner = object->parent();
            out << QStringLiteral("%1/%2 ms").arg(owner ? owner->metaObject()->className() : "?")
                                           .arg(object->property("interval").toInt());
        }
    }
    return out;
}

void TestProbe::postClicks(const QVariantList& items)
{
    for (const QVariant& entry : items) {
        auto* item = qobject_cast<QQuickItem*>(entry.value<QObject*>());
        // Items that are gone or have no window are skipped.
        if (!item || !item->window())
            continue;
        QQuickWindow* window = item->window();
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const QPointF global = window->mapToGlobal(at.toPoint());
        // Posted, not sent, so the press and the release are delivered in order once the event
        // loop runs.
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        // The release carries no held buttons, as none remains pressed after it.
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    }
}

void TestProbe::scriptCamera(const QString& call, const QVariantList& statuses)
{
    std::vector<uint32_t> values;
    // Each status becomes an unsigned value, in the order the camera double is to return them for
    // that call.
    for (const QVariant& status : statuses)
        values.push_back(status.toUInt());
    tucamtest::scriptResults(call.toStdString(), values);
}
