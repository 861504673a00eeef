// A hand-edited camera settings file whose gel values are no numbers of their type (a serialised
// object for the exposure, words for gain and binning): the preview and the capture run with the
// options' defaults, which the log names, and the row records what the camera used. Loaded as
// 0 they reached the camera, which refused the exposure and kept its last one while the row
// said 0 ms, gain 0.
#include "controllertest.h"
#include "gelrig.h"

#include "apppaths.h"
#include "camopts.h"
#include "tucam_test.h"
#include "testappdir.h"
#include "useropts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

class GelGarbageOptionsTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;

private slots:
    void captureRecordsWhatTheCameraUsed()
    {
        appDir.writeMachine(QStringLiteral("S60"));
        // Written before the option store first reads it.
        QDir().mkpath(appDir.filePath(QStringLiteral("Ini")));
        QFile ini(appDir.filePath(QStringLiteral("Ini/camOption.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[CamOption]\n"
                  "GelTSCurExposurePre=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6QPoint\\0\\0\\0\\x1)\n"
                  "GelTSCurGain=xyz\n"
                  "GelTSCurBinning=abc\n");
        ini.close();
        tucamtest::reset();
        GelRig gel;
        IC_MainControl* ctrl = gel.ctrl;
        QVERIFY2(gel.bringUp(), qPrintable(gel.failure));
        UserOpts::getInstance()->setLastLoginUser(QStringLiteral("operator"));
        UserOpts::getInstance()->saveUserOptsByName(UserOpts::OPT_LastLoginUser);

        QVERIFY2(gel.startPreview(), qPrintable(gel.failure));
        CamOpts* opts = CamOpts::getInstance();
        QCOMPARE(opts->gelTSCurExposurePre(), 50.0);
        QCOMPARE(opts->gelTSCurGain(), 45);
        QCOMPARE(opts->gelTSCurBinning(), 1);
        for (const char* key : {"GelTSCurExposurePre", "GelTSCurGain", "GelTSCurBinning"}) {
            QVERIFY2(!logLines().filter(QStringLiteral("设置值超出范围，使用默认值: CamOption/") + QLatin1String(key)).isEmpty(),
                     key);
        }
        // The camera took them: no refused value left it on another.
        QTRY_COMPARE_WITH_TIMEOUT(tucamtest::state().exposureMs, 50.0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tucamtest::state().gain, 45.0, 10000);
        QVERIFY(tucamtest::state().binning > 1);

        ctrl->_GelTSUpdateExpInfo();
        const QString name = ctrl->curExpName();
        QSignalSpy finished(ctrl, &IC_MainControl::captureFinished);
        ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
        QVERIFY(finished.wait(60000));
        const tucamtest::DeviceState used = tucamtest::state();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("garbage"));
            db.setDatabaseName(AppPaths::appDir() + QStringLiteral("/Databases/Experiment.db"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.prepare(QStringLiteral("SELECT exposureTime, gain FROM GelExperiment WHERE name = ?")));
            query.addBindValue(name);
            QVERIFY(query.exec());
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QString::number(used.exposureMs, 'g', 6) + QLatin1Char(','));
            QCOMPARE(query.value(1).toString(), QString::number(int(used.gain)) + QLatin1Char(','));
            QCOMPARE(query.value(0).toString(), QStringLiteral("50,"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("garbage"));
        QVERIFY2(gel.finish(), qPrintable(gel.failure));
    }
};

QTEST_MAIN(GelGarbageOptionsTest)
#include "gelflow_garbageoptions_test.moc"
