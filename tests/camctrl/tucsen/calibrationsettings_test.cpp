// The operator's camera settings noted before a flat-field calibration and put back by the next
// start: the note is read back from the disk and may hold anything. A value the settings file's
// own load would refuse never reaches the settings file; the operator's stored value stays.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "calibrationsettings.h"
#include "camopts.h"
#include "filebytes.h"

namespace {

const char* const kKeys[] = {"GelTSCurBinning", "GelTSCurExposurePre", "GelTSCurGain", "GelTSCurGainIndex"};

// Binning, exposure, gain and gain level as the settings file holds them, numbers as numbers.
QList<double> stored(const QString& ini)
{
    QSettings file(ini, QSettings::IniFormat);
    QList<double> values;
    for (const char* key : kKeys) {
        bool ok = false;
        const double value = file.value(QStringLiteral("CamOption/") + key).toString().toDouble(&ok);
        values << (ok ? value : std::nan(""));
    }
    return values;
}

} // namespace

class CalibrationSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString ini() const { return m_dir.path() + QStringLiteral("/camOption.ini"); }
    QString note() const { return m_dir.path() + QStringLiteral("/beforeCalibration.ini"); }

    // The operator's settings stored: binning 2, exposure 120 ms, gain 45, gain level 1.
    void storeOperatorsSettings(CamOpts& opts)
    {
        opts.setGelTSCurBinning(2);
        opts.setGelTSCurExposurePre(120);
        opts.setGelTSCurGain(45);
        opts.setGelTSCurGainIndex(1);
        for (CamOpts::CamOptType type : {CamOpts::GelTS_CurBinning, CamOpts::GelTS_CurExposurePre,
                                         CamOpts::GelTS_CurGain, CamOpts::GelTS_CurGainIndex})
            QVERIFY(opts.saveCamOptsByName(type));
    }

private slots:
    void init()
    {
        QFile::remove(ini());
        QFile::remove(note());
    }

    void noteValuesOutOfRangeLeaveTheStoredOnes_data()
    {
        QTest::addColumn<QByteArray>("noted");
        QTest::addColumn<QList<double>>("expected");
        // The put-back line names the values put back, none of the stored ones that stay.
        QTest::addColumn<QString>("logged");
        QTest::newRow("all in range") << QByteArray("binning=0\nexposure=80.5\ngain=30\ngainIndex=2\n")
                                      << QList<double>{0, 80.5, 30, 2} << QString("binning=0 exposure=80.5 gain=30 gainIndex=2");
        QTest::newRow("binning 99") << QByteArray("binning=99\nexposure=80\ngain=30\ngainIndex=2\n")
                                    << QList<double>{2, 80, 30, 2} << QString("exposure=80 gain=30 gainIndex=2");
        QTest::newRow("exposure -5") << QByteArray("binning=1\nexposure=-5\ngain=30\ngainIndex=2\n")
                                     << QList<double>{1, 120, 30, 2} << QString("binning=1 gain=30 gainIndex=2");
        QTest::newRow("exposure nan") << QByteArray("binning=1\nexposure=nan\ngain=30\ngainIndex=2\n")
                                      << QList<double>{1, 120, 30, 2} << QString("binning=1 gain=30 gainIndex=2");
        QTest::newRow("exposure inf") << QByteArray("binning=1\nexposure=inf\ngain=30\ngainIndex=2\n")
                                      << QList<double>{1, 120, 30, 2} << QString("binning=1 gain=30 gainIndex=2");
        QTest::newRow("exposure 1e12") << QByteArray("binning=1\nexposure=1e12\ngain=30\ngainIndex=2\n")
                                       << QList<double>{1, 120, 30, 2} << QString("binning=1 gain=30 gainIndex=2");
        // Within an hour, but past the gel box's 7 s: the box would show another value than the
        // camera takes.
        QTest::newRow("exposure past the box") << QByteArray("binning=1\nexposure=100000\ngain=30\ngainIndex=2\n")
                                               << QList<double>{1, 120, 30, 2} << QString("binning=1 gain=30 gainIndex=2");
        QTest::newRow("gain 4500000") << QByteArray("binning=1\nexposure=80\ngain=4500000\ngainIndex=2\n")
                                      << QList<double>{1, 80, 45, 2} << QString("binning=1 exposure=80 gainIndex=2");
        QTest::newRow("gain level 9, a fraction for binning")
            << QByteArray("binning=1.5\nexposure=80\ngain=30\ngainIndex=9\n") << QList<double>{2, 80, 30, 1} << QString("exposure=80 gain=30");
        QTest::newRow("every value hostile") << QByteArray("binning=99\nexposure=nan\ngain=4500000\ngainIndex=-1\n")
                                             << QList<double>{2, 120, 45, 1} << QString("");
        QTest::newRow("words") << QByteArray("binning=two\nexposure=\ngain=0x10\n") << QList<double>{2, 120, 45, 1} << QString("");
    }
    void noteValuesOutOfRangeLeaveTheStoredOnes()
    {
        QFETCH(QByteArray, noted);
        QFETCH(QList<double>, expected);
        QFETCH(QString, logged);
        {
            CamOpts opts(ini());
            storeOperatorsSettings(opts);
        }
        QVERIFY(writeFile(note(), noted));
        // As at start: the store loaded from its file, then the note put back.
        CamOpts opts(ini());
        opts.loadCurGelTSCamOpts();
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
                "flat-field calibration did not end: the camera settings of before are put back: ") + logged));
        calibrationsettings::putBack(opts, note());
        QCOMPARE(stored(ini()), expected);
        const QList<double> inMemory{double(opts.gelTSCurBinning()), opts.gelTSCurExposurePre(),
                                     double(opts.gelTSCurGain()), double(opts.gelTSCurGainIndex())};
        QCOMPARE(inMemory, expected);
        QVERIFY2(!QFile::exists(note()), "a note read once goes");
    }

    // A link in the note's place was never written by the program: nothing it leads to is put
    // back, and the file it leads to stays as it is.
    void aNoteThatIsALinkIsNotRead()
    {
        {
            CamOpts opts(ini());
            storeOperatorsSettings(opts);
        }
        const QString outside = m_dir.path() + QStringLiteral("/outside.ini");
        const QByteArray outsideBytes("binning=0\nexposure=80\ngain=30\ngainIndex=2\n");
        QVERIFY(writeFile(outside, outsideBytes));
        QVERIFY(QFile::link(outside, note()));
        CamOpts opts(ini());
        opts.loadCurGelTSCamOpts();
        QVERIFY(!calibrationsettings::putBack(opts, note()));
        QCOMPARE(stored(ini()), (QList<double>{2, 120, 45, 1}));
        QFile file(outside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), outsideBytes);
        QVERIFY(!QFileInfo(note()).isSymLink());
    }
};

QTEST_GUILESS_MAIN(CalibrationSettingsTest)
#include "calibrationsettings_test.moc"
