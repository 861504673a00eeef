#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQmlError>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;

// What the page tests look at beside the pages: QML warnings (each one fails the test that
// raised it), the process log, the option files and the engine's scale factor. One per process,
// seen by QML as the context property "testProbe".
class TestProbe : public QObject {
    Q_OBJECT
public:
    static TestProbe* instance();
    // Puts the probe's message handler on top of whatever handler is installed now.
    static void install();
    void setEngine(QQmlEngine* engine);

    // True while root or an item below it waits for its layout. Walked natively: a walk in
    // script meets delegates that are being destroyed while the view rebuilds them.
    Q_INVOKABLE bool polishPending(QQuickItem* root) const;
    // False once the object behind a script's reference has been destroyed.
    Q_INVOKABLE bool alive(QObject* object) const { return object != nullptr; }

    // Re-installs the handler on top (the test library installs its own when logging starts).
    Q_INVOKABLE void arm();
    // QML warnings since the last call; an expected one (see expectWarning) is not listed.
    Q_INVOKABLE QStringList takeWarnings();
    // The next warning containing text is expected and not counted.
    Q_INVOKABLE void expectWarning(const QString& text);
    // Messages of the process log that contain text, since the last clearLog().
    Q_INVOKABLE int logCount(const QString& text);
    Q_INVOKABLE void clearLog();
    // How often the door-release frame was written to the controller board.
    Q_INVOKABLE int doorReleaseFrames();
    // How often the one-byte frame of command with that value was written to the board.
    Q_INVOKABLE int boardFrames(int command, int value);
    // The place in the process log (since clearLog()) of the first message from `from` on that
    // contains text, or of the first written one-byte frame of command with that value; -1 for none.
    Q_INVOKABLE int logIndexOf(const QString& text, int from = 0);
    Q_INVOKABLE int boardFrameIndex(int command, int value, int from = 0);
    // The board misses the next count requests of that command: read, not answered, not done.
    Q_INVOKABLE void ignoreBoardRequests(int command, int count);
    // The board carries out and answers the next count requests of that command delayMs late.
    Q_INVOKABLE void delayBoardRequests(int command, int delayMs, int count);
    // The board carries out the next count requests of that command whose first data byte is
    // firstByte at once and echoes them late: delayMs after they arrive, or (afterRequests > 0)
    // once that many more requests have arrived. What it sends after waits behind.
    Q_INVOKABLE void delayBoardAnswers(int command, int firstByte, int delayMs, int afterRequests, int count);
    Q_INVOKABLE void clearBoardAnswerRules();
    // Before the board carries out (and answers) the next request of that command whose first
    // data byte is firstByte: writeBefore writes text to path; pullBefore removes share and
    // leaves stick read-only (immutable too for root), as a pulled stick's mount point.
    // Done in this process, in milliseconds: a process started there would take, on a loaded
    // machine, longer than the program waits for the answer. boardActionsRun counts the runs.
    Q_INVOKABLE void writeBeforeBoardRequest(int command, int firstByte, const QString& path, const QString& text);
    Q_INVOKABLE void pullBeforeBoardRequest(int command, int firstByte, const QString& share, const QString& stick);
    Q_INVOKABLE int boardActionsRun() const { return m_boardActions->load(); }
    // The virtual cabinet as its board left it: the lamp bits that are lit and the filter-wheel
    // position; the door and the gel-cutting cover as the board will report them.
    Q_INVOKABLE int cabinetLamps();
    Q_INVOKABLE int cabinetFilter();
    Q_INVOKABLE void setCabinetDoor(bool open, bool coverPlaced);
    // The sample in the cabinet, or (false) an empty cabinet with the plate alone.
    Q_INVOKABLE void setCabinetSample(bool inPlace);
    Q_INVOKABLE bool cabinetSampleInPlace();
    // Where the scene is sharp for the board-driven lens, and where that lens stands.
    Q_INVOKABLE void setCabinetFocus(int bestFocus, int lensPosition);
    // Where the SMBus lens stands.
    Q_INVOKABLE int cabinetSmbusFocus();
    // Another thread has the SMBus lens (hold true) until it lets go (hold false), as a move or
    // the bring-up in flight has it; false when the lens could not be taken.
    Q_INVOKABLE bool holdLens(bool hold);
    // The next calls of the Tucsen driver's `call` answer these statuses (tucamtest::scriptResults).
    Q_INVOKABLE void scriptCamera(const QString& call, const QVariantList& statuses);
    // Clicks each item's centre, the presses and releases all posted to the window at once: the
    // later clicks arrive before anything the earlier ones set off reaches the event loop (an
    // operator's clicks while the program is busy, or a thread's end still on its way).
    Q_INVOKABLE void postClicks(const QVariantList& items);
    // Whether a worker thread of the controller (a preview, capture, search, bring-up) still exists.
    Q_INVOKABLE bool workersRunning() const;
    // A termination signal closes window, as the program's start arranges it.
    Q_INVOKABLE void closeOnTermination(QObject* window);
    // The single-shot Timers below root that run now (a step the page has still to take: a pause
    // before the wheel's next move, a poll's next reading), each as its parent's class and its
    // interval; empty when none.
    Q_INVOKABLE QStringList pendingTimers(QObject* root) const;
    // The next count temperature readings of the Kestrix camera, in hundredths of a degree
    // (count 0 returns it to its cooling curve).
    Q_INVOKABLE void scriptKestrixTemperature(int hundredths, int count);
    // The Tucsen camera's sensor is at this temperature now; its cooler goes on from there.
    Q_INVOKABLE void warmCamera(double celsius);
    // The longest exposure of a frame the Tucsen camera delivered since the last clear.
    Q_INVOKABLE double longestCameraExposure();
    Q_INVOKABLE void clearLongestCameraExposure();
    // Every exposure (ms) the Tucsen camera took, in order; a test compares the ones after a mark
    // (the length before).
    Q_INVOKABLE QVariantList cameraExposuresSet();
    // Frames the virtual Tucsen camera has handed over so far, and whether an exposure or gain
    // change still waits for the preview to set it.
    Q_INVOKABLE int cameraFramesHandedOver();
    Q_INVOKABLE bool cameraSettingsPending();
    // Built with AddressSanitizer (several times slower than the release build).
    Q_INVOKABLE bool sanitized() const
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }
    // The virtual Tucsen camera hands no frame over while held (see tucamtest::holdFrames).
    Q_INVOKABLE void holdCameraFrames(bool held);
    // Both cameras hand their frames over this late (cabinet milliseconds; see framedelays.h).
    // Sets the Tucsen camera's gain behind the program's back, as the camera's own automatic
    // gain would: the next reading of the gain sees it.
    Q_INVOKABLE void setCameraGain(double gain);
    Q_INVOKABLE void setCameraFrameDelays(double readoutMs, double transferMs, double jitterMs, int seed);
    // One value of an option file below the application folder ("" when missing).
    Q_INVOKABLE QString iniValue(const QString& file, const QString& key);
    Q_INVOKABLE void setIniValue(const QString& file, const QString& key, const QString& value);
    Q_INVOKABLE QString appDir() const;
    // Made when missing.
    Q_INVOKABLE QString screensDir() const;
    Q_INVOKABLE void setScaleRatio(double ratio);
    // The output of the sqlite3 command-line program running sql on a local-storage database of
    // the application folder (by its QML name); "" when the program cannot run.
    Q_INVOKABLE QString sqlite(const QString& databaseName, const QString& sql);
    // Standard output of a program (pdfinfo, pdftotext, ...); "" when it fails.
    Q_INVOKABLE QString run(const QString& program, const QStringList& arguments);
    // A stored experiment of the image library: count TIFF pictures under Images/<date>/<name>/
    // and its row in the mode's table; answers uuid, folder and files.
    Q_INVOKABLE QVariantMap addExperiment(int expMode, const QString& date, const QString& name, int count,
                                          int width = 64, int height = 48);
    // While held, the controller's signals reach no page: a controller that never answers.
    Q_INVOKABLE void holdControllerSignals(bool hold);
    // The painted pixels of a grabbed item (ItemGrabResult.image) inside x, y, width, height
    // (the whole image when width is 0): painted = how many are not transparent, mean = their
    // mean grey level and red, green, blue their mean channels (0..255), digest = a checksum of
    // them, reddish, bluish and coloured = how many have red, blue or any channel standing out
    // (by more than 24 levels), and the bounding box of the painted ones (left, top, right, bottom; -1 when none).
    // The colour the next colour question of the image operations answers (the system's own
    // dialog would wait for an operator).
    Q_INVOKABLE void answerColourChoice(const QString& colour);
    Q_INVOKABLE QVariantMap pictureStats(const QVariant& image, int x = 0, int y = 0, int width = 0, int height = 0);
    // The template the controller's reports fill ("" for the one beside the program).
    Q_INVOKABLE void setReportTemplate(const QString& templateFile);
    // An uncompressed TIFF tagged with dpi in both directions, and its size ("WxH", "" when unreadable).
    Q_INVOKABLE bool isTiffAt(const QString& path, int dpi);
    Q_INVOKABLE QString pictureSize(const QString& path);
    // The batch export's overwrite question answers in turn (LibraryFlow::Answer values, the
    // last one repeated) instead of the message box; overwriteAsked() lists the names asked.
    Q_INVOKABLE void answerOverwrite(const QVariantList& answers);
    Q_INVOKABLE QStringList overwriteAsked() const { return *m_asked; }
    // pictureStats of a picture file (16-bit grey by its high byte) in the area counted from its
    // bottom-left corner (x from the left, y up from the bottom edge), plus bright and dark:
    // how many pixels have a grey level of at least 200, at most 50.
    Q_INVOKABLE QVariantMap filePictureStats(const QString& path, int x, int fromBottom, int width, int height);
    // The grey levels of a 16-bit picture file as shares of full scale: mean, saturated (the share
    // of pixels at 65535), low, median and high (the 0.1 %, 50 % and 99.9 % points); empty when
    // the file cannot be read.
    Q_INVOKABLE QVariantMap pictureLevels(const QString& path);
    // The darkest box x box square of a grey picture file: its centre x, y (from the top-left
    // corner) and its mean as a share of full scale; empty when the file cannot be read.
    Q_INVOKABLE QVariantMap darkestPlace(const QString& path, int box);

private:
    void beforeBoardRequest(int command, int firstByte, std::function<void()> action);
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void record(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QMutex m_mutex;
    QStringList m_warnings;
    QStringList m_expected;
    QStringList m_engineErrors;
    QStringList m_log;
    std::shared_ptr<QStringList> m_asked = std::make_shared<QStringList>();
    // Shared with the board thread's action, which may outlive the probe.
    std::shared_ptr<std::atomic<int>> m_boardActions = std::make_shared<std::atomic<int>>(0);
    QPointer<QQmlEngine> m_engine;
};
