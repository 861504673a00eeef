// The camera option store: every key's file form, garbage values, group operations, and saves
// from several threads (autofocus threads save the lens position from their own thread).
#include "camopts.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

#include "filebytes.h"

namespace {

// Reads the file through a separate QSettings, not CamOpts, so tests see what was written rather
// than what the store holds. The keys are sorted so comparisons with expected lists do not depend
// on the order QSettings returns them.
QStringList rawKeys(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("CamOption"));
    QStringList keys = settings.childKeys();
    keys.sort();
    return keys;
}

// Returns the raw value as text. An absent key gives an empty string, so an empty result cannot
// tell a missing key from an empty one.
QString rawText(const QString& file, const QString& key)
{
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("CamOption/") + key).toString();
}

// Samples mix ints, doubles and text such as "4*4" or comma lists. They are compared through
// toString, so each key's written and read form is checked as text.
struct KeyCase {
    const char* key;
    QVariant sample;
};

// In index order 0 to 33.
const std::vector<KeyCase> kKeys = {
    {"WBTSDefBinning", 2},          {"WBTSDefExposurePre", "1,2,3"},  {"WBTSDefExposurePre6Para", "6,5,4"},
    {"WBTSDefGain", 99},            {"WBTSDefGainIndex", 2},          {"WBTSCurBinning", 3},
    {"WBTSCurExposurePre", 12.5},   {"WBTSCurGain", 77},              {"WBTSCurGainIndex", 1},
    {"WBQIDefBinning", "4*4"},      {"WBQIDefExposurePre", "9,8"},    {"WBQIDefGainIndex", 1},
    {"WBQICurBinning", "1*1"},      {"WBQICurExposurePre", 333},      {"WBQICurGainIndex", 2},
    {"GelTSDefBinning", 4},         {"GelTSDefExposurePre", "7,7"},   {"GelTSDefExposurePre6Para", "8"},
    {"GelTSDefGain", 12},           {"GelTSDefGainIndex", 3},         {"GelTSCurBinning", 5},
    {"GelTSCurExposurePre", 0.25},  {"GelTSCurGain", 255},            {"GelTSCurGainIndex", 2},
    {"MultTSDefBinning", 6},        {"MultTSDefExposurePre", "5"},    {"MultTSDefExposurePre6Para", "4,4"},
    {"MultTSDefGain", 1},           {"MultTSDefGainIndex", 0},        {"MultTSCurBinning", 7},
    {"MultTSCurExposurePre", 1e4},  {"MultTSCurGain", 200},           {"MultTSCurGainIndex", 3},
    {"AutoFocusPosition", 2750},
};

// Maps a file key to its property name by lowering the first letter: "WBTSDefGain" becomes
// "wBTSDefGain", which matches the accessor wBTSDefGain() used below. Only the first byte changes,
// so the key must start with an ASCII letter.
QByteArray propertyOf(const char* key)
{
    QByteArray name(key);
    name[0] = char(QChar::toLower(uint(name[0])));
    return name;
}

} // namespace

// QtTest calls init before every test function and before each data row, so each run works on a
// fresh folder and file.
class CamOptsTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can replace it; replacing it destroys the previous QTemporaryDir,
    // which removes that folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The Ini subfolder is not created here, so the first save in each test writes into a
        // folder that does not exist yet.
        m_file = m_dir->filePath(QStringLiteral("Ini/camOption.ini"));
    }

    // Ties kKeys to the enum: there are 34 enumerators, a few sit at fixed values, and each name
    // with its underscores removed equals the kKeys entry at its value. For example,
    // WBQI_CurGainIndex is 14 and kKeys[14] is "WBQICurGainIndex". The other tests rely on this
    // when they cast a row index to CamOptType.
    void indexesAndEnumeratorNames()
    {
        const QMetaEnum meta = QMetaEnum::fromType<CamOpts::CamOptType>();
        QCOMPARE(meta.keyCount(), 34);
        QCOMPARE(meta.keyToValue("WBTS_DefBinning"), 0);
        QCOMPARE(meta.keyToValue("WBQI_CurGainIndex"), 14);
        QCOMPARE(meta.keyToValue("GelTS_CurExposurePre"), 21);
        QCOMPARE(meta.keyToValue("MultTS_DefExposurePre6Para"), 26);
        QCOMPARE(meta.keyToValue("AutoFocusPosition"), 33);
        for (int i = 0; i < meta.keyCount(); ++i) {
            QString expected = QString::fromLatin1(meta.key(i)).remove(QLatin1Char('_'));
            QCOMPARE(QString::fromLatin1(kKeys[size_t(meta.value(i))].key), expected);
        }
    }

    void roundTripEveryKey_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("sample");
        for (size_t i = 0; i < kKeys.size(); ++i)
            QTest::newRow(kKeys[i].key) << int(i) << kKeys[i].sample;
    }

    // The writer is closed in its own scope before the file is read. Saving one option must leave
    // exactly that key in the file, and a fresh object must read back the same text;
    // WBTSCurExposurePre written as 12.5 loads as "12.5".
    void roundTripEveryKey()
    {
        QFETCH(int, index);
        QFETCH(QVariant, sample);
        const char* key = kKeys[size_t(index)].key;
        {
            CamOpts writer(m_file);
            QVERIFY(writer.setProperty(propertyOf(key), sample));
            writer.saveCamOptsByName(CamOpts::CamOptType(index));
        }
        QCOMPARE(rawKeys(m_file), QStringList{QString::fromLatin1(key)});
        CamOpts reader(m_file);
        reader.loadCamOptsByName(CamOpts::CamOptType(index));
        QCOMPARE(reader.property(propertyOf(key)).toString(), sample.toString());
    }

    // No event loop runs here and the file is read straight after the save, so the save has to
    // reach the file at once rather than on a later timer or event.
    void savedAtOnceWithoutAnEventLoop()
    {
        CamOpts store(m_file);
        store.setAutoFocusPosition(1234);
        store.saveCamOptsByName(CamOpts::AutoFocusPosition);
        QCOMPARE(rawText(m_file, QStringLiteral("AutoFocusPosition")), QStringLiteral("1234"));
    }

    void missingAndGarbageValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // A missing or empty number loads as "0" and missing text as empty. QSettings reads the
        // unquoted comma value as a string list, and the row expects the store to give it back as
        // the same comma text.
        QTest::newRow("missing int") << QByteArray("[CamOption]\n") << int(CamOpts::WBTS_DefGain) << "0";
        QTest::newRow("empty int") << QByteArray("[CamOption]\nWBTSDefGain=\n") << int(CamOpts::WBTS_DefGain)
                                   << "0";
        QTest::newRow("missing text") << QByteArray("[CamOption]\n") << int(CamOpts::WBQI_CurBinning) << "";
        QTest::newRow("unquoted list") << QByteArray("[CamOption]\nWBTSDefExposurePre=200,50,15\n")
                                       << int(CamOpts::WBTS_DefExposurePre) << "200,50,15";
        // The key counts only in the CamOption group, so a value under another group leaves the
        // option at 0.
        QTest::newRow("wrong section") << QByteArray("[UserOption]\nAutoFocusPosition=5\n")
                                       << int(CamOpts::AutoFocusPosition) << "0";
    }

    // The option is set to its sample first, so the expected value proves the load overwrote it:
    // WBTSDefGain holds 99 before and must read "0" after.
    void missingAndGarbageValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QVERIFY(writeFile(m_file, content));
        CamOpts store(m_file);
        store.setProperty(propertyOf(kKeys[size_t(index)].key), kKeys[size_t(index)].sample);
        store.loadCamOptsByName(CamOpts::CamOptType(index));
        QCOMPARE(store.property(propertyOf(kKeys[size_t(index)].key)).toString(), expected);
    }

    // A value a page cannot show (a binning of 999 left the gel page waiting for good) loads as
    // the option's default and is logged; the file keeps what it holds.
    void outOfRangeValuesFallBackToTheDefault_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("s20Mini");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // The fallback depends on the model flag passed to initGelTSDefaults: the same 999 falls
        // back to 1 normally and to 0 for S20Mini, the defaults that gelDefaultsFollowTheModel
        // checks.
        QTest::newRow("binning 999") << QByteArray("[CamOption]\nGelTSCurBinning=999\n") << false
                                     << int(CamOpts::GelTS_CurBinning) << "1";
        QTest::newRow("binning 999, S20Mini") << QByteArray("[CamOption]\nGelTSCurBinning=999\n") << true
                                              << int(CamOpts::GelTS_CurBinning) << "0";
        QTest::newRow("negative binning") << QByteArray("[CamOption]\nMultTSCurBinning=-1\n") << false
                                          << int(CamOpts::MultTS_CurBinning) << "1";
        QTest::newRow("binning past int") << QByteArray("[CamOption]\nWBTSDefBinning=99999999999\n") << false
                                          << int(CamOpts::WBTS_DefBinning) << "1";
        QTest::newRow("gain index 4") << QByteArray("[CamOption]\nWBQICurGainIndex=4\n") << false
                                      << int(CamOpts::WBQI_CurGainIndex) << "3";
        QTest::newRow("gain 256") << QByteArray("[CamOption]\nGelTSDefGain=256\n") << false
                                  << int(CamOpts::GelTS_DefGain) << "45";
        QTest::newRow("negative exposure") << QByteArray("[CamOption]\nGelTSCurExposurePre=-5\n") << true
                                           << int(CamOpts::GelTS_CurExposurePre) << "200";
        QTest::newRow("huge exposure") << QByteArray("[CamOption]\nWBTSCurExposurePre=1e300\n") << false
                                       << int(CamOpts::WBTS_CurExposurePre) << "50";
        // One bad element replaces the whole list with the default list, not just that element:
        // "200,1e12,15" loads as the eight-value default.
        QTest::newRow("list with a huge element")
            << QByteArray("[CamOption]\nMultTSDefExposurePre=\"200,1e12,15\"\n") << false
            << int(CamOpts::MultTS_DefExposurePre) << "200,50,15,6,3,1,1,1";
        QTest::newRow("list with a word") << QByteArray("[CamOption]\nGelTSDefExposurePre6Para=\"200,x\"\n")
                                          << false << int(CamOpts::GelTS_DefExposurePre6Para)
                                          << "200,50,22,12,6,3";
        QTest::newRow("lens far out") << QByteArray("[CamOption]\nAutoFocusPosition=-40\n") << false
                                      << int(CamOpts::AutoFocusPosition) << "0";
        // A binning of 7 is in range and is kept, as are the gel exposure of 7000 and the
        // multi-fluorescence 100000 below; these rows mark ends that must not be pulled in.
        QTest::newRow("edges stay") << QByteArray("[CamOption]\nGelTSCurBinning=7\n") << false
                                    << int(CamOpts::GelTS_CurBinning) << "7";
        // Exposures the camera refuses: it would keep the one it had while pages and rows show this.
        QTest::newRow("nan exposure") << QByteArray("[CamOption]\nGelTSCurExposurePre=nan\n") << false
                                      << int(CamOpts::GelTS_CurExposurePre) << "50";
        QTest::newRow("inf exposure") << QByteArray("[CamOption]\nWBTSCurExposurePre=inf\n") << false
                                      << int(CamOpts::WBTS_CurExposurePre) << "50";
        QTest::newRow("-inf exposure") << QByteArray("[CamOption]\nMultTSCurExposurePre=-inf\n") << false
                                       << int(CamOpts::MultTS_CurExposurePre) << "50";
        QTest::newRow("zero exposure") << QByteArray("[CamOption]\nMultTSCurExposurePre=0\n") << false
                                       << int(CamOpts::MultTS_CurExposurePre) << "50";
        QTest::newRow("word exposure") << QByteArray("[CamOption]\nGelTSCurExposurePre=fast\n") << false
                                       << int(CamOpts::GelTS_CurExposurePre) << "50";
        QTest::newRow("list with nan") << QByteArray("[CamOption]\nWBTSDefExposurePre=\"200,nan,15\"\n") << false
                                       << int(CamOpts::WBTS_DefExposurePre) << "200,50,15,6,3,1,1,1";
        QTest::newRow("list with a zero") << QByteArray("[CamOption]\nMultTSDefExposurePre=\"200,0,15\"\n") << false
                                          << int(CamOpts::MultTS_DefExposurePre) << "200,50,15,6,3,1,1,1";
        // No number of the option's type: loaded as 0, the camera refused it and kept its old
        // exposure while the capture was recorded with 0 ms, binning 1*1 and gain 0.
        QTest::newRow("text int") << QByteArray("[CamOption]\nWBTSCurGain=high\n") << false
                                  << int(CamOpts::WBTS_CurGain) << "45";
        QTest::newRow("word binning") << QByteArray("[CamOption]\nGelTSCurBinning=abc\n") << false
                                      << int(CamOpts::GelTS_CurBinning) << "1";
        QTest::newRow("word gain") << QByteArray("[CamOption]\nGelTSCurGain=xyz\n") << false
                                   << int(CamOpts::GelTS_CurGain) << "45";
        QTest::newRow("fraction gain level") << QByteArray("[CamOption]\nMultTSCurGainIndex=1.5\n") << false
                                             << int(CamOpts::MultTS_CurGainIndex) << "1";
        // QSettings' own @Variant and @Rect forms, whole or cut short, give no number and fall
        // back to the default like any other word.
        QTest::newRow("serialised exposure")
            << QByteArray("[CamOption]\nGelTSCurExposurePre=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QPoint)\n") << false
            << int(CamOpts::GelTS_CurExposurePre) << "50";
        QTest::newRow("truncated serialised exposure") << QByteArray("[CamOption]\nWBTSCurExposurePre=@Variant(ab)\n")
                                                       << false << int(CamOpts::WBTS_CurExposurePre) << "50";
        QTest::newRow("rectangle gain") << QByteArray("[CamOption]\nWBQICurGainIndex=@Rect(0 0 1 1)\n") << false
                                        << int(CamOpts::WBQI_CurGainIndex) << "3";
        // 1e400 does not fit a double and falls back like a word.
        QTest::newRow("exposure past double") << QByteArray("[CamOption]\nMultTSCurExposurePre=1e400\n") << false
                                              << int(CamOpts::MultTS_CurExposurePre) << "50";
        // One range per page: the box's. Past it, the box showed its end while the camera ran at
        // the stored value.
        QTest::newRow("gel exposure past its box") << QByteArray("[CamOption]\nGelTSCurExposurePre=100000\n") << false
                                                   << int(CamOpts::GelTS_CurExposurePre) << "50";
        QTest::newRow("WB exposure past its box") << QByteArray("[CamOption]\nWBTSCurExposurePre=250000.5\n") << false
                                                  << int(CamOpts::WBTS_CurExposurePre) << "50";
        QTest::newRow("Kestrix exposure past its box") << QByteArray("[CamOption]\nWBQICurExposurePre=2001\n") << false
                                                       << int(CamOpts::WBQI_CurExposurePre) << "50";
        QTest::newRow("binning default past the box")
            << QByteArray("[CamOption]\nGelTSDefExposurePre=\"200,50,8000\"\n") << false
            << int(CamOpts::GelTS_DefExposurePre) << "200,50,15,6,3,1,1,1";
        QTest::newRow("gel box's end stays") << QByteArray("[CamOption]\nGelTSCurExposurePre=7000\n") << false
                                             << int(CamOpts::GelTS_CurExposurePre) << "7000";
        // The multi-fluorescence page sets its preview in minutes, seconds and milliseconds.
        QTest::newRow("long multi-fluorescence exposure stays")
            << QByteArray("[CamOption]\nMultTSCurExposurePre=100000\n") << false << int(CamOpts::MultTS_CurExposurePre)
            << "100000";
        QTest::newRow("shortest exposure stays") << QByteArray("[CamOption]\nMultTSCurExposurePre=0.1\n") << false
                                                 << int(CamOpts::MultTS_CurExposurePre) << "0.1";
    }

    // initGelTSDefaults runs first and leaves present keys, so the bad value is still in the file
    // when stored is read. A warning is expected only when that raw text differs from the expected
    // result, because an expected message that never comes fails the test; "edges stay" loads
    // without one. The pattern needs the key followed by a space, so a warning about another key
    // does not match.
    void outOfRangeValuesFallBackToTheDefault()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, s20Mini);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QVERIFY(writeFile(m_file, content));
        CamOpts store(m_file);
        store.initGelTSDefaults(s20Mini);
        const QString key = QString::fromLatin1(kKeys[size_t(index)].key);
        const QString stored = rawText(m_file, key);
        if (stored != expected)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^设置值超出范围，使用默认值: CamOption/")
                                                                  + key + QStringLiteral(" ")));
        store.loadCamOptsByName(CamOpts::CamOptType(index));
        QCOMPARE(store.property(propertyOf(kKeys[size_t(index)].key)).toString(), expected);
        QCOMPARE(rawText(m_file, key), stored);
    }

    // A value the camera does not take (an exposure under its shortest, a gain of 0) is refused
    // as a save the file did not take: the file and the option keep the value before, and the
    // warning names the key. The ends of the range are taken.
    void valuesOutsideTheRangeAreNotSaved_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("taken");
        // Taken and refused neighbours mark the ends: the gel current exposure takes 0.1 and 7000
        // but not 0.05 or 7000.5, and gains take 1 to 255.
        QTest::newRow("gel exposure 0") << int(CamOpts::GelTS_CurExposurePre) << QVariant(0.0) << false;
        QTest::newRow("gel exposure 0.05") << int(CamOpts::GelTS_CurExposurePre) << QVariant(0.05) << false;
        QTest::newRow("gel exposure nan") << int(CamOpts::GelTS_CurExposurePre) << QVariant(qQNaN()) << false;
        QTest::newRow("gel exposure 0.1") << int(CamOpts::GelTS_CurExposurePre) << QVariant(0.1) << true;
        QTest::newRow("gel exposure 7000") << int(CamOpts::GelTS_CurExposurePre) << QVariant(7000.0) << true;
        QTest::newRow("gel exposure 7000.5") << int(CamOpts::GelTS_CurExposurePre) << QVariant(7000.5) << false;
        QTest::newRow("wb exposure 7001") << int(CamOpts::WBTS_CurExposurePre) << QVariant(7001.0) << false;
        QTest::newRow("Kestrix exposure 2001") << int(CamOpts::WBQI_CurExposurePre) << QVariant(2001) << false;
        QTest::newRow("wb exposure -5") << int(CamOpts::WBTS_CurExposurePre) << QVariant(-5.0) << false;
        QTest::newRow("mult exposure 0") << int(CamOpts::MultTS_CurExposurePre) << QVariant(0.0) << false;
        QTest::newRow("gel gain 0") << int(CamOpts::GelTS_CurGain) << QVariant(0) << false;
        QTest::newRow("gel gain 1") << int(CamOpts::GelTS_CurGain) << QVariant(1) << true;
        QTest::newRow("wb gain 0") << int(CamOpts::WBTS_CurGain) << QVariant(0) << false;
        QTest::newRow("mult gain 256") << int(CamOpts::MultTS_CurGain) << QVariant(256) << false;
        QTest::newRow("mult gain 255") << int(CamOpts::MultTS_CurGain) << QVariant(255) << true;
        QTest::newRow("default gain 0") << int(CamOpts::GelTS_DefGain) << QVariant(0) << false;
        QTest::newRow("defaults with a 0") << int(CamOpts::WBTS_DefExposurePre) << QVariant("200,0,15") << false;
    }

    // The writer first stores the sample, which must succeed and gives the value before.
    // setProperty still returns true for a value out of range, so the check happens at save. A
    // refusal returns false and leaves both the file and the property at the sample: for "gel gain
    // 0", 255 stays in both.
    void valuesOutsideTheRangeAreNotSaved()
    {
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(bool, taken);
        const char* key = kKeys[size_t(index)].key;
        const QVariant before = kKeys[size_t(index)].sample;
        {
            CamOpts writer(m_file);
            writer.setProperty(propertyOf(key), before);
            QVERIFY(writer.saveCamOptsByName(CamOpts::CamOptType(index)));
        }
        CamOpts store(m_file);
        store.loadCamOptsByName(CamOpts::CamOptType(index));
        QVERIFY(store.setProperty(propertyOf(key), value));
        if (!taken)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^设置值超出范围，不保存: CamOption/")
                                                                  + QLatin1String(key) + QStringLiteral(" ")));
        QCOMPARE(store.saveCamOptsByName(CamOpts::CamOptType(index)), taken);
        const QVariant expected = taken ? value : before;
        QCOMPARE(rawText(m_file, QLatin1String(key)), expected.toString());
        QCOMPARE(store.property(propertyOf(key)).toString(), expected.toString());
    }

    // Indexes past 33 or below 0 are cast to CamOptType unchecked, and save and load must then do
    // nothing. The property keeps 9 instead of reloading 5, and the file keeps its single key and
    // value.
    void indexesOutsideTheTableChangeNothing()
    {
        QVERIFY(writeFile(m_file, "[CamOption]\nAutoFocusPosition=5\n"));
        CamOpts store(m_file);
        store.setAutoFocusPosition(9);
        for (int index : {34, 40, -1, 1000}) {
            store.saveCamOptsByName(CamOpts::CamOptType(index));
            store.loadCamOptsByName(CamOpts::CamOptType(index));
        }
        QCOMPARE(store.autoFocusPosition(), 9);
        QCOMPARE(rawKeys(m_file), QStringList{QStringLiteral("AutoFocusPosition")});
        QCOMPARE(rawText(m_file, QStringLiteral("AutoFocusPosition")), QStringLiteral("5"));
    }

    // Each row name is also the middle of the save and load method names called below, so DefWBTS
    // gives saveDefWBTSCamOpts.
    void groupOperations_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("DefWBTS") << "DefWBTS"
                                 << QStringList{"WBTSDefBinning", "WBTSDefExposurePre", "WBTSDefExposurePre6Para",
                                                "WBTSDefGain", "WBTSDefGainIndex"};
        QTest::newRow("CurWBTS") << "CurWBTS"
                                 << QStringList{"WBTSCurBinning", "WBTSCurExposurePre", "WBTSCurGain",
                                                "WBTSCurGainIndex"};
        QTest::newRow("DefWBQI") << "DefWBQI"
                                 << QStringList{"WBQIDefBinning", "WBQIDefExposurePre", "WBQIDefGainIndex"};
        QTest::newRow("CurWBQI") << "CurWBQI"
                                 << QStringList{"WBQICurBinning", "WBQICurExposurePre", "WBQICurGainIndex"};
        QTest::newRow("DefGelTS") << "DefGelTS"
                                  << QStringList{"GelTSDefBinning", "GelTSDefExposurePre", "GelTSDefExposurePre6Para",
                                                 "GelTSDefGain", "GelTSDefGainIndex"};
        QTest::newRow("CurGelTS") << "CurGelTS"
                                  << QStringList{"GelTSCurBinning", "GelTSCurExposurePre", "GelTSCurGain",
                                                 "GelTSCurGainIndex"};
        QTest::newRow("DefMultTS") << "DefMultTS"
                                   << QStringList{"MultTSDefBinning", "MultTSDefExposurePre",
                                                  "MultTSDefExposurePre6Para", "MultTSDefGain",
                                                  "MultTSDefGainIndex"};
        QTest::newRow("CurMultTS") << "CurMultTS"
                                   << QStringList{"MultTSCurBinning", "MultTSCurExposurePre", "MultTSCurGain",
                                                  "MultTSCurGainIndex"};
    }

    // invokeMethod finds the group method by name at run time and returns false if nothing
    // invokable has that name. After saving with every option set, the file must hold exactly the
    // group's keys. A fresh reader that loads the group gets the samples for those keys and leaves
    // every other option empty or 0.
    void groupOperations()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, keys);
        CamOpts writer(m_file);
        for (const KeyCase& c : kKeys)
            writer.setProperty(propertyOf(c.key), c.sample);
        QVERIFY(QMetaObject::invokeMethod(&writer, ("save" + group + "CamOpts").toLatin1()));
        QStringList sortedKeys = keys;
        sortedKeys.sort();
        QCOMPARE(rawKeys(m_file), sortedKeys);
        CamOpts reader(m_file);
        QVERIFY(QMetaObject::invokeMethod(&reader, ("load" + group + "CamOpts").toLatin1()));
        for (const KeyCase& c : kKeys) {
            const bool inGroup = keys.contains(QLatin1String(c.key));
            const QString value = reader.property(propertyOf(c.key)).toString();
            if (inGroup)
                QCOMPARE(value, c.sample.toString());
            else
                QVERIFY2(value.isEmpty() || value == QLatin1String("0"), c.key);
        }
    }

    // Defaults are written only for keys the file lacks: the empty WBTSDefGain and the 80 stay,
    // the absent WBTSDefBinning becomes 1, and the file ends with the nine WBTS Def and Cur keys.
    // The empty gain then loads as 0, not its default.
    void defaultSetsLeavePresentKeys()
    {
        QVERIFY(writeFile(m_file, "[CamOption]\nWBTSDefGain=\nWBTSCurExposurePre=80\n"));
        CamOpts store(m_file);
        store.initWBTSDefaults();
        QCOMPARE(rawText(m_file, QStringLiteral("WBTSDefGain")), QString());
        QCOMPARE(rawText(m_file, QStringLiteral("WBTSCurExposurePre")), QStringLiteral("80"));
        QCOMPARE(rawText(m_file, QStringLiteral("WBTSDefBinning")), QStringLiteral("1"));
        QCOMPARE(rawKeys(m_file).size(), 9);
        store.loadCamOptsByName(CamOpts::WBTS_DefGain);
        QCOMPARE(store.wBTSDefGain(), 0);
    }

    // The model flag picks the gel current defaults: binning 0 and exposure 200 for true, 1 and 50
    // for false. The second object uses another file because defaults do not overwrite keys
    // already present, so reusing m_file would show the first set again.
    void gelDefaultsFollowTheModel()
    {
        {
            CamOpts mini(m_file);
            mini.initGelTSDefaults(true);
        }
        QCOMPARE(rawText(m_file, QStringLiteral("GelTSCurBinning")), QStringLiteral("0"));
        QCOMPARE(rawText(m_file, QStringLiteral("GelTSCurExposurePre")), QStringLiteral("200"));
        const QString other = m_dir->filePath(QStringLiteral("other.ini"));
        CamOpts normal(other);
        normal.initGelTSDefaults(false);
        QCOMPARE(rawText(other, QStringLiteral("GelTSCurBinning")), QStringLiteral("1"));
        QCOMPARE(rawText(other, QStringLiteral("GelTSCurExposurePre")), QStringLiteral("50"));
        QCOMPARE(rawKeys(other).size(), 9);
    }

    // Two threads share one object with no lock in the test. One saves and reloads the lens
    // position; the other saves the WBTS current group and loads the gel default group. Each
    // thread's last save writes round 80, so a file holding 80 for both keys shows that neither
    // save restored an older copy of the other's key. The wait is bounded at 60 seconds.
    void concurrentSavesLoseNothing()
    {
        CamOpts store(m_file);
        constexpr int kRounds = 80;
        std::unique_ptr<QThread> autofocus(QThread::create([&] {
            for (int round = 1; round <= kRounds; ++round) {
                store.setAutoFocusPosition(round);
                store.saveCamOptsByName(CamOpts::AutoFocusPosition);
                store.loadCamOptsByName(CamOpts::AutoFocusPosition);
            }
        }));
        autofocus->start();
        for (int round = 1; round <= kRounds; ++round) {
            store.setWBTSCurGain(round);
            store.saveCurWBTSCamOpts();
            store.loadDefGelTSCamOpts();
        }
        QVERIFY(autofocus->wait(60000));
        QCOMPARE(rawText(m_file, QStringLiteral("AutoFocusPosition")), QString::number(kRounds));
        QCOMPARE(rawText(m_file, QStringLiteral("WBTSCurGain")), QString::number(kRounds));
    }

    // The variable is set before this test's first getInstance call. Two calls must give the same
    // pointer, and its file must be Ini/camOption.ini under that folder. The paths are compared in
    // absolute form, so differently joined spellings still match.
    void getInstanceIsOneObjectOnTheApplicationDirectory()
    {
        QTemporaryDir appDir;
        qputenv("TAVRILL_APP_DIR", appDir.path().toLocal8Bit());
        CamOpts* first = CamOpts::getInstance();
        QCOMPARE(CamOpts::getInstance(), first);
        QCOMPARE(QFileInfo(first->filePath()).absoluteFilePath(),
                 QFileInfo(appDir.filePath(QStringLiteral("Ini/camOption.ini"))).absoluteFilePath());
        qunsetenv("TAVRILL_APP_DIR");
    }
};

// QTEST_GUILESS_MAIN runs the tests on a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(CamOptsTest)
#include "camopts_test.moc"
