// The user option store: every key's file form, the load rules for missing, empty and
// garbage values, the signals, and saves and loads from several threads at once.
#include "useropts.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "filebytes.h"
#include "plantedobject.h"

namespace {

// One persisted option: its enum index, INI key name, a value that differs from the store's
// initial value, and the text expected in the file. A null text means the expected text is the
// sample's own toString().
struct KeyCase {
    UserOpts::UserOptType index;
    const char* key;
    QVariant sample;   // differs from the initial value
    const char* text;  // the sample as the file holds it
};

// Holds a slash, comma, equals sign, semicolon, quotes, a space and non-ASCII letters, all
// characters with meaning in the INI form, so the round trip proves they are escaped on save and
// restored on load.
const QString kAwkwardText = QStringLiteral("D:/图像/a,b=c;\"q\" 1");

// Has one case per persisted index except histLevelPercent; everyIndexHasAKeyCase requires the
// count to be the enum's key count minus one, so a new option needs a case here.
std::vector<KeyCase> keyCases()
{
    using U = UserOpts;
    return {
        {U::OPT_Language, "language", int(U::English), "1"},
        {U::OPT_ImageSavePath, "imageSavePath", kAwkwardText, nullptr},
        {U::OPT_ImageShowMode, "imageShowMode", 1, "1"},
        {U::OPT_ImageClean, "imageClean", true, "true"},
        {U::OPT_ImageCleanTime, "imageCleanTime", 30, "30"},
        {U::OPT_LightAutoShutDownTime, "lightAutoShutDownTime", 2, "2"},
        {U::OPT_ExportPath, "exportPath", QStringLiteral("file:///home/u/导出"), nullptr},
        {U::OPT_F535nmSelected, "f535nmSelected", true, "true"},
        {U::OPT_F590nmSelected, "f590nmSelected", true, "true"},
        {U::OPT_F605nmSelected, "f605nmSelected", true, "true"},
        {U::OPT_F700nmSelected, "f700nmSelected", true, "true"},
        {U::OPT_F840nmSelected, "f840nmSelected", true, "true"},
        {U::OPT_AutoMatchFilter, "autoMatchFilter", true, "true"},
        {U::OPT_WhiteLightFilterPos, "whiteLightFilterPos", 1, "1"},
        {U::OPT_UV302nmFilterPos, "uv302nmFilterPos", 2, "2"},
        {U::OPT_R625nmFilterPos, "r625nmFilterPos", 3, "3"},
        {U::OPT_G520nmFilterPos, "g520nmFilterPos", 4, "4"},
        {U::OPT_B470nmFilterPos, "b470nmFilterPos", 5, "5"},
        {U::OPT_IR660nmFilterPos, "ir660nmFilterPos", 6, "6"},
        {U::OPT_IR740nmFilterPos, "ir740nmFilterPos", 6, "6"},
        {U::OPT_UV254nmFilterPos, "uv254nmFilterPos", 1, "1"},
        {U::OPT_UV365nmFilterPos, "uv365nmFilterPos", 2, "2"},
        {U::OPT_BlueFilterPos, "blueFilterPos", 3, "3"},
        {U::OPT_UV254nmSelected, "uv254nmSelected", true, "true"},
        {U::OPT_UV365nmSelected, "uv365nmSelected", true, "true"},
        {U::OPT_MainTitle, "mainTitle", QStringLiteral("实验报告"), nullptr},
        {U::OPT_SubTitle, "subTitle", QStringLiteral("sub, title"), nullptr},
        {U::OPT_CameraCooling, "cameraCooling", true, "true"},
        {U::OPT_MarkerCapture, "markerCapture", true, "true"},
        {U::OPT_SampleImageBkColor, "sampleImageBkColor", int(U::Black), "1"},
        {U::OPT_IntelligentAnalysis, "intelligentAnalysis", int(U::OpenSensitivity), "1"},
        {U::OPT_SingleCapExpTime, "singleCapExpTime", 3600000, "3600000"},
        {U::OPT_MultiCapCount, "multiCapCount", 5, "5"},
        {U::OPT_MultiCapFirstTime, "multiCapFirstTime", 12, "12"},
        {U::OPT_MultiCapDeltaTime, "multiCapDeltaTime", 7, "7"},
        {U::OPT_MultiCapFirstTimeUnit, "multiCapFirstTimeUnit", int(U::Minute), "2"},
        {U::OPT_MultiCapDeltaTimeUnit, "multiCapDeltaTimeUnit", int(U::Millisecond) + 2, "2"},
        {U::OPT_MultiCapExpTimes, "multiCapExpTimes", QStringLiteral("100,200,400"), nullptr},
        {U::OPT_MultiCapExpTimesChanged, "multiCapExpTimesChanged", true, "true"},
        {U::OPT_IntegralAccumulate, "integralAccumulate", true, "true"},
        {U::OPT_AlreadyEnterUM, "alreadyEnterUM", true, "true"},
        {U::OPT_AlreadyEnterRM, "alreadyEnterRM", true, "true"},
        {U::OPT_AlreadyEnterGM, "alreadyEnterGM", true, "true"},
        {U::OPT_LastLoginUser, "lastLoginUser", QStringLiteral("管理员"), nullptr},
        {U::OPT_FocusCurrentAddr, "focusCurrentAddr", 2345, "2345"},
        {U::OPT_FocusMin, "focusMin", -20, "-20"},
        {U::OPT_FocusMax, "focusMax", 4000, "4000"},
        {U::OPT_AutoCapture, "autoCapture", true, "true"},
        {U::OPT_BluePercent, "bluePercent", 80, "80"},
        {U::OPT_CurFocusValue, "curFocusValue", 1999, "1999"},
        {U::OPT_IsSignature, "isSignature", true, "true"},
        {U::OPT_IsExposure, "isExposure", true, "true"},
        {U::OPT_IsAutoStretch, "isAutoStretch", false, "false"},
        {U::OPT_IsAutoKeyboard, "isAutoKeyboard", false, "false"},
        {U::OPT_AfOffset, "afOffset", -15, "-15"},
        {U::OPT_IsExportWatermark, "isExportWatermark", false, "false"},
        {U::OPT_IsFFCOpen, "isFFCOpen", true, "true"},
        {U::OPT_ColorMarker, "colorMarker", true, "true"},
        {U::OPT_ColorMarkerVisible, "colorMarkerVisible", true, "true"},
        {U::OPT_IsBeautifyPictures, "isBeautifyPictures", true, "true"},
        {U::OPT_GelX, "gelX", 11, "11"},
        {U::OPT_GelY, "gelY", 12, "12"},
        {U::OPT_GelW, "gelW", 13, "13"},
        {U::OPT_GelH, "gelH", 14, "14"},
        {U::OPT_IsChangPathEveryTime, "isChangPathEveryTime", true, "true"},
        {U::OPT_LastFocusGel, "lastFocusGel", 1501, "1501"},
        {U::OPT_LastFocusUpWb, "lastFocusUpWb", 1701, "1701"},
        {U::OPT_LastFocusDownWb, "lastFocusDownWb", 1502, "1502"},
        {U::OPT_LastFocusFul, "lastFocusFul", 1503, "1503"},
        {U::OPT_WBX, "wbX", 21, "21"},
        {U::OPT_WBY, "wbY", 22, "22"},
        {U::OPT_WBW, "wbW", 23, "23"},
        {U::OPT_WBH, "wbH", 24, "24"},
        {U::OPT_FluX, "fluX", 31, "31"},
        {U::OPT_FluY, "fluY", 32, "32"},
        {U::OPT_FluW, "fluW", 33, "33"},
        {U::OPT_FluH, "fluH", 34, "34"},
        {U::OPT_FocusPosition, "focusPosition", 1, "1"},
        {U::OPT_SharpenLevel, "sharpenLevel", 3, "3"},
        {U::OPT_StrengthMarker, "strengthMarker", true, "true"},
        {U::OPT_CurFocusGel, "curFocusGel", 1600, "1600"},
        {U::OPT_CurFocusWB, "curFocusWB", 1601, "1601"},
        {U::OPT_CurFocusFul, "curFocusFul", 1602, "1602"},
        {U::OPT_GrayTarget, "grayTarget", 180, "180"},
        {U::OPT_AverageGrayThd, "averageGrayThd", 9, "9"},
    };
}

// Reads one key straight from the file, apart from any store, to see exactly what is on disk.
QVariant rawValue(const QString& file, const QString& key)
{
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("UserOption/") + key);
}

// Lists the keys present in the file's UserOption group in file order; tests that need an order
// sort the list first.
QStringList rawKeys(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("UserOption"));
    return settings.childKeys();
}

} // namespace

// Runs the same store against a fresh temporary file per test function. Its slot stands in for a
// page control, so refused saves can be checked for what the controls read back.
class UserOptsTest : public QObject {
    Q_OBJECT

public slots:
    // What a control bound to the watched option reads when told of a change.
    void watchedChanged() { m_seen.append(m_watched->property(m_watchedKey)); }

private:
    // Replaced in init before each test function, so the previous temporary folder is deleted and
    // every test starts with no file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies under an Ini subfolder that does not exist at first, so some tests can take that name
    // with a file or folder of their own.
    QString m_file;
    // The store whose notify signal is connected to watchedChanged; it is set to nullptr again
    // when the test ends.
    QObject* m_watched = nullptr;
    // Name of the property that watchedChanged reads at each notice.
    QByteArray m_watchedKey;
    // Values read at each notice, in order, so the test can compare both how many notices came and
    // what each one showed.
    QVariantList m_seen;

private slots:
    // QtTest calls init before every test function, which gives each its own folder and file path.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = m_dir->filePath(QStringLiteral("Ini/userOption.ini"));
    }

    // The enum must have 86 keys running from 3 to 88. The indexes 0, 2 and 89 used later
    // therefore lie outside it, and a renumbering fails here first.
    void everyIndexHasAKeyCase()
    {
        const QMetaEnum meta = QMetaEnum::fromType<UserOpts::UserOptType>();
        QCOMPARE(meta.keyCount(), 86);
        QCOMPARE(meta.value(0), 3);
        QCOMPARE(meta.value(meta.keyCount() - 1), 88);
        QCOMPARE(meta.keyToValue("OPT_HISTLEVELPERCENT"), 58);
        QCOMPARE(meta.keyToValue("OPT_WBX"), 73);
        QCOMPARE(int(keyCases().size()), meta.keyCount() - 1); // histLevelPercent has its own test
        // Each case's index must be a named enum value, so a mistyped index is caught.
        for (const KeyCase& c : keyCases())
            QVERIFY2(meta.valueToKey(c.index) != nullptr, c.key);
    }

    // Makes one data row per case. When a case gives no text, the expected file text is the
    // sample's toString(); for example, the mainTitle sample is stored as itself.
    void roundTripEveryKey_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("sample");
        QTest::addColumn<QString>("text");
        for (const KeyCase& c : keyCases())
            QTest::newRow(c.key) << int(c.index) << QString::fromLatin1(c.key) << c.sample
                                 << (c.text ? QString::fromLatin1(c.text) : c.sample.toString());
    }

    // Writes one option with one store, then reads it with a second store on the same file, so the
    // value has to pass through the file.
    void roundTripEveryKey()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QVariant, sample);
        QFETCH(QString, text);
        {
            UserOpts writer(m_file);
            // setProperty returns true only for a declared property, so a wrong key name fails
            // here rather than later.
            QVERIFY(writer.setProperty(key.toLatin1(), sample));
            writer.saveUserOptsByName(UserOpts::UserOptType(index));
        }
        // The save alone is on disk, under the key, in the plain text form of its type.
        QCOMPARE(rawKeys(m_file), QStringList{key});
        QCOMPARE(rawValue(m_file, key).toString(), text);

        UserOpts reader(m_file);
        reader.loadUserOptsByName(UserOpts::UserOptType(index));
        // Compares both the int and the string form, so numbers, bools and texts must each come
        // back exactly.
        QCOMPARE(reader.property(key.toLatin1()).toInt(), sample.toInt());
        QCOMPARE(reader.property(key.toLatin1()).toString(), sample.toString());
    }

    // In the line column, an empty array means the key is left out and "=" means the key is
    // written with an empty value; expected values are compared as strings.
    void loadRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("line"); // empty: the key is missing
        QTest::addColumn<QVariant>("expected");
        // Keys marked keep: missing or empty leaves the initial value.
        QTest::newRow("isAutoKeyboard missing") << "isAutoKeyboard" << QByteArray() << QVariant(true);
        QTest::newRow("isAutoKeyboard false") << "isAutoKeyboard" << QByteArray("false") << QVariant(false);
        QTest::newRow("isAutoKeyboard empty") << "isAutoKeyboard" << QByteArray("=") << QVariant(true);
        QTest::newRow("isExportWatermark empty") << "isExportWatermark" << QByteArray("=") << QVariant(true);
        QTest::newRow("lastFocusGel empty") << "lastFocusGel" << QByteArray("=") << QVariant(1500);
        QTest::newRow("lastFocusUpWb missing") << "lastFocusUpWb" << QByteArray() << QVariant(1700);
        QTest::newRow("grayTarget missing") << "grayTarget" << QByteArray() << QVariant(100);
        QTest::newRow("averageGrayThd missing") << "averageGrayThd" << QByteArray() << QVariant(5);
        QTest::newRow("curFocusWB empty") << "curFocusWB" << QByteArray("=") << QVariant(1500);
        // Keep applies to empty values only: garbage is no number and loads the default.
        QTest::newRow("lastFocusGel garbage") << "lastFocusGel" << QByteArray("abc") << QVariant(1500);
        // Plain keys: missing or empty is the empty value of the type.
        QTest::newRow("colorMarkerVisible missing") << "colorMarkerVisible" << QByteArray() << QVariant(false);
        QTest::newRow("colorMarkerVisible empty") << "colorMarkerVisible" << QByteArray("=") << QVariant(false);
        // bluePercent is a plain key, so empty loads as 0 and not as its default 100.
        QTest::newRow("bluePercent empty") << "bluePercent" << QByteArray("=") << QVariant(0);
        QTest::newRow("imageSavePath missing") << "imageSavePath" << QByteArray() << QVariant(QString());
        // Garbage gives defined values: the option's default, as a number out of range does.
        QTest::newRow("int text") << "imageCleanTime" << QByteArray("abc") << QVariant(7);
        QTest::newRow("int with unit") << "imageCleanTime" << QByteArray("30days") << QVariant(7);
        QTest::newRow("int fraction") << "singleCapExpTime" << QByteArray("1.5") << QVariant(1000);
        QTest::newRow("int overflow") << "singleCapExpTime" << QByteArray("99999999999") << QVariant(1000);
        // Unquoted commas make the INI reader return a list, which is not a number, so the default
        // 2 loads.
        QTest::newRow("int as list") << "multiCapCount" << QByteArray("1,2") << QVariant(2);
        // The quotes are removed by the INI reader, so the value loads as the number 4.
        QTest::newRow("int quoted") << "multiCapCount" << QByteArray("\"4\"") << QVariant(4);
        QTest::newRow("bool 0") << "isSignature" << QByteArray("0") << QVariant(false);
        QTest::newRow("bool FALSE") << "isSignature" << QByteArray("FALSE") << QVariant(false);
        QTest::newRow("bool 1") << "isSignature" << QByteArray("1") << QVariant(true);
        // Out of range loads as the default (the file keeps it).
        QTest::newRow("language out of range") << "language" << QByteArray("7") << QVariant(0);
        // Out of range means below as well as above: -3 loads the default 0.
        QTest::newRow("negative position") << "whiteLightFilterPos" << QByteArray("-3") << QVariant(0);
        // An unquoted list reads back as the text it was.
        QTest::newRow("unquoted list text") << "multiCapExpTimes" << QByteArray("100,200,400")
                                           << QVariant(QStringLiteral("100,200,400"));
    }

    // Writes a file with at most the one key, then loads only that key's index, so the result
    // depends only on the rule for that key.
    void loadRules()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, line);
        QFETCH(QVariant, expected);
        QByteArray content = "[UserOption]\n";
        // An empty value is written as "key=" with nothing after it, which differs from leaving
        // the key out.
        if (line == "=")
            content += key.toLatin1() + "=\n";
        else if (!line.isEmpty())
            content += key.toLatin1() + "=" + line + "\n";
        QVERIFY(writeFile(m_file, content));
        UserOpts store(m_file);
        // Finds the index by its key name so only this key is loaded.
        for (const KeyCase& c : keyCases()) {
            if (key == QLatin1String(c.key))
                store.loadUserOptsByName(c.index);
        }
        // The comparison is between strings, so an int 0, a bool false and an empty string each
        // need their own expected form.
        QCOMPARE(store.property(key.toLatin1()).toString(), expected.toString());
    }

    // A number no control offers (hand-edited, another version's, nan) loads as the option's
    // default and is logged; the file keeps it. A capture would otherwise run and be recorded
    // with it ("Exposure: -1000ms").
    void outOfRangeNumbersLoadTheirDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        // A stored value that is out of range loads the default, for example -1 loading as 1 and 0
        // ms for the step loading as 1.
        QTest::newRow("negative first time") << "multiCapFirstTime" << QByteArray("-1") << "1";
        QTest::newRow("zero step") << "multiCapDeltaTime" << QByteArray("0") << "1";
        QTest::newRow("unknown first unit") << "multiCapFirstTimeUnit" << QByteArray("7") << "1";
        QTest::newRow("negative step unit") << "multiCapDeltaTimeUnit" << QByteArray("-2") << "1";
        QTest::newRow("one frame") << "multiCapCount" << QByteArray("1") << "2";
        QTest::newRow("nan exposure") << "singleCapExpTime" << QByteArray("nan") << "1000";
        QTest::newRow("inf exposure") << "singleCapExpTime" << QByteArray("inf") << "1000";
        QTest::newRow("-inf first time") << "multiCapFirstTime" << QByteArray("-inf") << "1";
        QTest::newRow("nan focus") << "lastFocusGel" << QByteArray("nan") << "1500";
        QTest::newRow("focus past the lens") << "curFocusFul" << QByteArray("70000") << "1500";
        QTest::newRow("grey target") << "grayTarget" << QByteArray("1000") << "100";
        QTest::newRow("grey threshold") << "averageGrayThd" << QByteArray("0") << "5";
        QTest::newRow("blue above 100") << "bluePercent" << QByteArray("150") << "100";
        QTest::newRow("af offset") << "afOffset" << QByteArray("-500") << "0";
        QTest::newRow("filter button") << "ir740nmFilterPos" << QByteArray("8") << "0";
        QTest::newRow("clean-up days") << "imageCleanTime" << QByteArray("0") << "7";
        QTest::newRow("region offset") << "wbW" << QByteArray("99999") << "0";
        // List options default to empty text, so a list with one bad member loads as "" as a
        // whole.
        QTest::newRow("list with nan") << "multiCapExpTimes" << QByteArray("\"1000,nan\"") << "";
        QTest::newRow("list with a negative") << "multiCapExpTimes" << QByteArray("\"1000,-5\"") << "";
        // No number of the option's type: it would load as 0 without a word (a 0 ms single
        // capture shown as "0 min 0 s 0 ms", binning 1*1 and gain 0 reaching the camera).
        QTest::newRow("exposure past double") << "singleCapExpTime" << QByteArray("1e400") << "1000";
        QTest::newRow("word count") << "multiCapCount" << QByteArray("abc") << "2";
        QTest::newRow("fraction count") << "multiCapCount" << QByteArray("2.5") << "2";
        // Texts in the INI's serialised forms read back as other variant types, which are not
        // numbers of the option's type, so each loads the default.
        QTest::newRow("serialised object") << "singleCapExpTime" << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0)") << "1000";
        QTest::newRow("rectangle") << "multiCapFirstTime" << QByteArray("@Rect(1 2 3 4)") << "1";
        QTest::newRow("invalid variant") << "grayTarget" << QByteArray("@Invalid()") << "100";
        // The edges of the ranges stay.
        QTest::newRow("preview exposure") << "singleCapExpTime" << QByteArray("0") << "0";
        QTest::newRow("longest first time") << "multiCapFirstTime" << QByteArray("999") << "999";
        QTest::newRow("minutes") << "multiCapFirstTimeUnit" << QByteArray("2") << "2";
        QTest::newRow("negative offset") << "afOffset" << QByteArray("-200") << "-200";
        QTest::newRow("region moved left") << "wbX" << QByteArray("-300") << "-300";
        QTest::newRow("list") << "multiCapExpTimes" << QByteArray("\"1000,2000\"") << "1000,2000";
    }

    // Loads a value that may be out of range, then checks both what the store holds and that the
    // file still has the stored text.
    void outOfRangeNumbersLoadTheirDefault()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        QVERIFY(writeFile(m_file, "[UserOption]\n" + key.toLatin1() + "=" + stored + "\n"));
        UserOpts store(m_file);
        // Read before the load so the file can be compared afterwards; the load must never rewrite
        // it.
        const QString before = rawValue(m_file, key).toString();
        // The warning is demanded only when the value changes. For example, "1000,2000" reads back
        // as the expected text with no warning, while "1000,nan" becomes "" and must be logged; an
        // announced message that never comes fails the test.
        if (before != expected)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^设置值超出范围，使用默认值: UserOption/")
                                                                  + key + QStringLiteral(" ")));
        for (const KeyCase& c : keyCases()) {
            if (key == QLatin1String(c.key))
                store.loadUserOptsByName(c.index);
        }
        QCOMPARE(store.property(key.toLatin1()).toString(), expected);
        QCOMPARE(rawValue(m_file, key).toString(), before);
    }

    // Every number has its range: nan, which no range holds, loads as the default everywhere.
    void everyNumberHasARange_data()
    {
        // Only cases whose sample is an int give a row, so bool and text options are left out.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        for (const KeyCase& c : keyCases()) {
            if (c.sample.type() == QVariant::Int)
                QTest::newRow(c.key) << int(c.index) << QString::fromLatin1(c.key);
        }
    }

    // Loads "nan" into each integer option and demands the out-of-range warning for it. A key with
    // no range check logs nothing, and the missing message then fails the test.
    void everyNumberHasARange()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QVERIFY(writeFile(m_file, "[UserOption]\n" + key.toLatin1() + "=nan\n"));
        UserOpts store(m_file);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^设置值超出范围，使用默认值: UserOption/")
                                                              + key + QStringLiteral(" ")));
        store.loadUserOptsByName(UserOpts::UserOptType(index));
    }

    // The keep rule keeps the value the store last loaded, not its initial one.
    void keepRuleKeepsTheLastLoadedValue()
    {
        QVERIFY(writeFile(m_file, "[UserOption]\nlastFocusGel=1800\n"));
        UserOpts store(m_file);
        // Right after construction the file's value 1800 is already held, so the constructor loads
        // this key.
        QCOMPARE(store.lastFocusGel(), 1800);
        QVERIFY(writeFile(m_file, "[UserOption]\nlastFocusGel=\n"));
        store.loadUserOptsByName(UserOpts::OPT_LastFocusGel);
        // The empty value left 1800 in place, while a new store on the same file starts from its
        // initial value 1500.
        QCOMPARE(store.lastFocusGel(), 1800);
        UserOpts fresh(m_file);
        QCOMPARE(fresh.lastFocusGel(), 1500);
    }

    // A missing or empty value puts the default 0.001 both in memory and in the file. Garbage, 5
    // and -0.1 load 0.001 but leave their text in the file.
    void histLevelPercent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("fileAfter");
        QTest::newRow("missing") << QByteArray("[UserOption]\n") << 0.001 << "0.001";
        QTest::newRow("empty") << QByteArray("[UserOption]\nhistLevelPercent=\n") << 0.001 << "0.001";
        QTest::newRow("usable fraction") << QByteArray("[UserOption]\nhistLevelPercent=0.005\n") << 0.005
                                         << "0.005";
        QTest::newRow("garbage") << QByteArray("[UserOption]\nhistLevelPercent=abc\n") << 0.001 << "abc";
        QTest::newRow("not a fraction") << QByteArray("[UserOption]\nhistLevelPercent=5\n") << 0.001 << "5";
        QTest::newRow("negative") << QByteArray("[UserOption]\nhistLevelPercent=-0.1\n") << 0.001 << "-0.1";
    }

    void histLevelPercent()
    {
        QFETCH(QByteArray, content);
        QFETCH(double, expected);
        QFETCH(QString, fileAfter);
        QVERIFY(writeFile(m_file, content));
        UserOpts store(m_file);
        store.loadUserOptsByName(UserOpts::OPT_HISTLEVELPERCENT);
        QCOMPARE(store.histLevelPercent(), expected);
        QCOMPARE(rawValue(m_file, QStringLiteral("histLevelPercent")).toString(), fileAfter);
    }

    // Indexes outside 3..88 must neither save nor load: the file keeps 9 and memory keeps 4, so
    // neither direction was carried out.
    void indexesOutsideTheTableChangeNothing()
    {
        QVERIFY(writeFile(m_file, "[UserOption]\nimageCleanTime=9\n"));
        UserOpts store(m_file);
        store.setImageCleanTime(4);
        for (int index : {0, 2, 89, 200, -1}) {
            store.saveUserOptsByName(UserOpts::UserOptType(index));
            store.loadUserOptsByName(UserOpts::UserOptType(index));
        }
        QCOMPARE(rawKeys(m_file), QStringList{QStringLiteral("imageCleanTime")});
        QCOMPARE(rawValue(m_file, QStringLiteral("imageCleanTime")).toInt(), 9);
        QCOMPARE(store.imageCleanTime(), 4);
    }

    // Saving every enum index must give 86 keys, one per index. None of them may be a memory-only
    // property, and those keep their values in memory.
    void memoryOnlyPropertiesAreNeverWritten()
    {
        UserOpts store(m_file);
        QCOMPARE(store.curDetailSharpenLevel(), 50);
        QCOMPARE(store.isDetailSharpend(), true);
        QCOMPARE(store.curDetailMinInten(), 0);
        QCOMPARE(store.curDetailMaxInten(), 65535);
        QCOMPARE(store.isDetailStretch(), true);
        QCOMPARE(store.lastPassword(), QString());
        store.setLastPassword(QStringLiteral("secret"));
        store.setIsDetailStretch(false);
        const QMetaEnum meta = QMetaEnum::fromType<UserOpts::UserOptType>();
        for (int i = 0; i < meta.keyCount(); ++i)
            store.saveUserOptsByName(UserOpts::UserOptType(meta.value(i)));
        const QStringList keys = rawKeys(m_file);
        QCOMPARE(keys.size(), 86);
        for (const char* memoryOnly : {"lastPassword", "lastAuthorityId", "lastGroupId", "curDetailSharpenLevel",
                                       "isDetailSharpend", "curDetailMinInten", "curDetailMaxInten",
                                       "isDetailStretch"})
            QVERIFY2(!keys.contains(QLatin1String(memoryOnly)), memoryOnly);
        QCOMPARE(store.lastPassword(), QStringLiteral("secret"));
    }

    // A group save writes exactly the five multi-capture keys. A later focus save adds to the file
    // without removing them, so the reader gets both groups back.
    void groupOperationsTouchTheirKeysOnly()
    {
        UserOpts store(m_file);
        store.setMultiCapCount(3);
        store.setMultiCapFirstTimeUnit(UserOpts::Minute);
        store.saveMultiCapOpts();
        QStringList keys = rawKeys(m_file);
        keys.sort();
        QCOMPARE(keys, (QStringList{"multiCapCount", "multiCapDeltaTime", "multiCapDeltaTimeUnit",
                                    "multiCapFirstTime", "multiCapFirstTimeUnit"}));
        store.setFocusCurrentAddr(100);
        store.setFocusMin(10);
        store.setFocusMax(4000);
        store.saveFocusOpts();
        UserOpts reader(m_file);
        reader.loadFocusOpts();
        reader.loadMultiCapOpts();
        QCOMPARE(reader.focusCurrentAddr(), 100);
        QCOMPARE(reader.focusMin(), 10);
        QCOMPARE(reader.focusMax(), 4000);
        QCOMPARE(reader.multiCapCount(), 3);
        QCOMPARE(reader.multiCapFirstTimeUnit(), UserOpts::Minute);
    }

    // Three of the options emit their change signal on every set, and the others emit only when
    // the value differs. Loads emit nothing, except isFFCOpen, which emits when the loaded state
    // differs from the one held.
    void changeSignals()
    {
        UserOpts store(m_file);
        QSignalSpy colorMarkerVisible(&store, &UserOpts::colorMarkerVisibleChanged);
        QSignalSpy isFFCOpen(&store, &UserOpts::isFFCOpenChanged);
        QSignalSpy expTimesChanged(&store, &UserOpts::multiCapExpTimesChangedChanged);
        QSignalSpy markerCapture(&store, &UserOpts::markerCaptureChanged);
        QSignalSpy multiCapCount(&store, &UserOpts::multiCapCountChanged);
        // These three announce every write, also of the same value.
        store.setColorMarkerVisible(false);
        store.setColorMarkerVisible(false);
        store.setIsFFCOpen(false);
        store.setMultiCapExpTimesChanged(true);
        store.setMultiCapExpTimesChanged(true);
        QCOMPARE(colorMarkerVisible.count(), 2);
        QCOMPARE(isFFCOpen.count(), 1);
        QCOMPARE(expTimesChanged.count(), 2);
        // The others announce a change only.
        store.setMarkerCapture(false);
        store.setMarkerCapture(true);
        store.setMultiCapCount(2);
        store.setMultiCapCount(2);
        QCOMPARE(markerCapture.count(), 1);
        QCOMPARE(multiCapCount.count(), 1);
        // A load announces nothing.
        QVERIFY(writeFile(m_file, "[UserOption]\ncolorMarkerVisible=true\nmultiCapCount=9\n"));
        UserOpts loaded(m_file);
        QSignalSpy loadedSpy(&loaded, &UserOpts::colorMarkerVisibleChanged);
        loaded.loadUserOptsByName(UserOpts::OPT_ColorMarkerVisible);
        loaded.loadUserOptsByName(UserOpts::OPT_MultiCapCount);
        QCOMPARE(loaded.colorMarkerVisible(), true);
        QCOMPARE(loadedSpy.count(), 0);
        // But the correction switch follows a stored state that differs from the one held.
        QVERIFY(writeFile(m_file, "[UserOption]\nisFFCOpen=true\n"));
        UserOpts restarted(m_file);
        QSignalSpy ffcSpy(&restarted, &UserOpts::isFFCOpenChanged);
        restarted.loadUserOptsByName(UserOpts::OPT_IsFFCOpen);
        QCOMPARE(restarted.isFFCOpen(), true);
        QCOMPARE(ffcSpy.count(), 1);
        // The second load finds the same state as before, so no second notice comes.
        restarted.loadUserOptsByName(UserOpts::OPT_IsFFCOpen);
        QCOMPARE(ffcSpy.count(), 1);
    }

    // initFocusDefaults writes only the keys that are missing: the empty bluePercent and the
    // stored 8 stay. After initExtraDefaults the file still has 4 keys, so that call added none
    // here.
    void defaultSetWritesMissingKeysOnly()
    {
        QVERIFY(writeFile(m_file, "[UserOption]\nbluePercent=\nlightAutoShutDownTime=8\n"));
        UserOpts store(m_file);
        store.initFocusDefaults();
        QCOMPARE(rawValue(m_file, "focusCurrentAddr").toString(), QStringLiteral("10"));
        QCOMPARE(rawValue(m_file, "imageCleanTime").toString(), QStringLiteral("7"));
        QCOMPARE(rawValue(m_file, "bluePercent").toString(), QString());
        QCOMPARE(rawValue(m_file, "lightAutoShutDownTime").toString(), QStringLiteral("8"));
        store.initExtraDefaults();
        QCOMPARE(rawKeys(m_file).size(), 4);
    }

    // A file named Ini takes the place of the folder, so the store cannot create its file. Each
    // refused save returns false, logs a warning and puts back the value from before the set.
    void failedWriteIsLoggedAndTheValueInForceStays()
    {
        // The folder the file belongs in is taken by a plain file: nothing can be written.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("Ini")), "not a folder"));
        UserOpts store(m_file);
        store.setLastLoginUser(QStringLiteral("admin"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("保存设置失败")));
        QVERIFY(!store.saveUserOptsByName(UserOpts::OPT_LastLoginUser));
        QCOMPARE(store.lastLoginUser(), QString());
        // A default the file did not take is the value in force, and stays so after a refusal.
        store.initFocusDefaults();
        // The default is in force even though it could not be written.
        QCOMPARE(store.imageCleanTime(), 7);
        store.setImageCleanTime(30);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("保存设置失败")));
        QVERIFY(!store.saveUserOptsByName(UserOpts::OPT_ImageCleanTime));
        // The refused 30 is undone, so 7 is in force again.
        QCOMPARE(store.imageCleanTime(), 7);
    }

    // A save the file does not take says so, and leaves nothing behind that a later save would
    // write: the next start finds the value the file had, and saves work again once the file can
    // be written.
    void failedSaveReportsAndLeavesTheFileAsItWas()
    {
        // The file is renamed away and a folder is made in its place for two refused saves, and
        // the file is then put back. The later successful save must not also write the refused
        // titles.
        QVERIFY(writeFile(m_file, "[UserOption]\nmainTitle=Old\nisSignature=false\n"));
        UserOpts store(m_file);
        // The file's place is taken by a folder: the toolkit cannot put its new file there.
        const QString kept = m_file + QStringLiteral(".kept");
        // Keeps the real file aside so it can be put back after the refused saves.
        QVERIFY(QFile::rename(m_file, kept));
        QVERIFY(QDir().mkdir(m_file));
        store.setMainTitle(QStringLiteral("New"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("保存设置失败")));
        QVERIFY(!store.saveUserOptsByName(UserOpts::OPT_MainTitle));
        store.setSubTitle(QStringLiteral("Sub"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("保存设置失败")));
        QVERIFY(!store.saveUserOptsByName(UserOpts::OPT_SubTitle));
        QVERIFY(QDir().rmdir(m_file));
        QVERIFY(QFile::rename(kept, m_file));

        store.setIsSignature(true);
        QVERIFY(store.saveUserOptsByName(UserOpts::OPT_IsSignature));
        // Only the option saved now reaches the file; mainTitle still reads "Old", not the refused
        // "New".
        QCOMPARE(rawValue(m_file, QStringLiteral("isSignature")).toString(), QStringLiteral("true"));
        QCOMPARE(rawValue(m_file, QStringLiteral("mainTitle")).toString(), QStringLiteral("Old"));
        store.loadUserOptsByName(UserOpts::OPT_MainTitle);
        QCOMPARE(store.mainTitle(), QStringLiteral("Old"));
        // A key the file did not have stays away.
        QVERIFY(!rawKeys(m_file).contains(QStringLiteral("subTitle")));
    }

    // A pipe, a folder or a link in the file's place is no settings file of the program: it is
    // not opened (a pipe would block the start in its open), never replaced or written through,
    // the defaults are in force and said, and saves are refused like those of a file that
    // cannot be written.
    void objectInTheFilesPlaceIsRefused_data()
    {
        // Each row puts a different kind of object where the settings file should be.
        QTest::addColumn<Planted>("kind");
        QTest::newRow("named pipe") << Planted::Pipe;
        QTest::newRow("folder") << Planted::Folder;
        QTest::newRow("link") << Planted::Link;
    }
    void objectInTheFilesPlaceIsRefused()
    {
        QFETCH(Planted, kind);
        // The content the object leads to; for a link it ends up in m_file + ".target" and must be
        // left unchanged.
        const QByteArray target = "[UserOption]\nmainTitle=Linked\nlastFocusGel=1777\n";
        QVERIFY(plant(m_file, kind, target));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^settings file refused, its defaults are in force: ")
                                                + QRegularExpression::escape(m_file) + QStringLiteral(" not a regular file$")));
        // The store is built on another thread so that an open blocking on a pipe cannot hang the
        // test thread. That thread still owns the object, so it moves it to the application thread
        // before handing it back for use.
        auto made = std::async(std::launch::async, [this] {
            auto store = std::make_unique<UserOpts>(m_file);
            store->moveToThread(QCoreApplication::instance()->thread());
            return store;
        });
        // If construction has not finished after ten seconds, releasePipe is called and
        // construction is waited for before failing, so no thread is left running past the test.
        if (made.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            releasePipe(m_file);
            made.wait();
            QFAIL("the store blocked in the open of what stands in the file's place");
        }
        std::unique_ptr<UserOpts> store = made.get();

        store->loadUserOptsByName(UserOpts::OPT_MainTitle);
        store->loadUserOptsByName(UserOpts::OPT_LastFocusGel);
        QCOMPARE(store->mainTitle(), QString());
        // Neither the linked content "Linked" nor 1777 is read: the defaults are in force.
        QCOMPARE(store->lastFocusGel(), 1500);
        store->initFocusDefaults();
        QCOMPARE(store->imageCleanTime(), 7);
        store->setMainTitle(QStringLiteral("New"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^保存设置失败: .* not a regular file$")));
        QVERIFY(!store->saveUserOptsByName(UserOpts::OPT_MainTitle));
        // A refused save puts the earlier value back, here the empty title.
        QCOMPARE(store->mainTitle(), QString());
        store->loadUserOptsByName(UserOpts::OPT_ImageCleanTime);
        QCOMPARE(store->imageCleanTime(), 7);

        QVERIFY(stillPlanted(m_file, kind));
        if (kind == Planted::Link)
            QCOMPARE(readAll(m_file + QStringLiteral(".target")), target);
        // Nothing written beside it either.
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // Only the planted object is left in the folder, with its target for a link, so no
        // temporary or backup file was made.
        QCOMPARE(QDir(QFileInfo(m_file).absolutePath()).entryList(all).size(), kind == Planted::Link ? 2 : 1);
    }

    // A save refused by an immutable folder (the toolkit cannot put its new file there; root
    // passes the permission bits) leaves the value in force that was before it, as a load gives
    // it: the file's value, or a keep option's initial value when the file has none.
    void refusedSaveIsNotInForce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("refused");
        QTest::addColumn<QVariant>("inForce");
        QTest::newRow("keep option without a value") << QByteArray("[UserOption]\nmainTitle=T\n")
                                                     << int(UserOpts::OPT_IsExportWatermark) << "isExportWatermark"
                                                     << QVariant(false) << QVariant(true);
        QTest::newRow("keep option asked at login") << QByteArray("[UserOption]\nmainTitle=T\n")
                                                    << int(UserOpts::OPT_IsChangPathEveryTime) << "isChangPathEveryTime"
                                                    << QVariant(true) << QVariant(false);
        QTest::newRow("keep option with a value") << QByteArray("[UserOption]\nisExportWatermark=false\n")
                                                  << int(UserOpts::OPT_IsExportWatermark) << "isExportWatermark"
                                                  << QVariant(true) << QVariant(false);
        QTest::newRow("keep number never loaded") << QByteArray("[UserOption]\nmainTitle=T\n")
                                                  << int(UserOpts::OPT_CurFocusGel) << "curFocusGel"
                                                  << QVariant(2000) << QVariant(1500);
        QTest::newRow("plain option without a value") << QByteArray("[UserOption]\nmainTitle=T\n")
                                                      << int(UserOpts::OPT_IsSignature) << "isSignature"
                                                      << QVariant(true) << QVariant(false);
        QTest::newRow("plain option with a value") << QByteArray("[UserOption]\nlightAutoShutDownTime=3\n")
                                                   << int(UserOpts::OPT_LightAutoShutDownTime)
                                                   << "lightAutoShutDownTime" << QVariant(9) << QVariant(3);
    }

    void refusedSaveIsNotInForce()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QVariant, refused);
        QFETCH(QVariant, inForce);
        QVERIFY(writeFile(m_file, content));
        UserOpts store(m_file);
        const QString folder = QFileInfo(m_file).absolutePath();
        // chattr +i needs root on a file system that supports it; anywhere else the test is
        // skipped.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
            QSKIP("no immutable folder here (chattr +i needs root on a file system that has it)");
        // Clears the immutable flag on every way out, including a failed QVERIFY return, so the
        // temporary folder can be deleted.
        const auto writable = qScopeGuard([&] { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder}); });
        QVERIFY(store.setProperty(key.toLatin1(), refused));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("保存设置失败")));
        QVERIFY(!store.saveUserOptsByName(UserOpts::UserOptType(index)));
        QCOMPARE(store.property(key.toLatin1()), inForce);
        // What the pages do after a refusal, and what the next use reads: still the value in force.
        store.loadUserOptsByName(UserOpts::UserOptType(index));
        QCOMPARE(store.property(key.toLatin1()), inForce);
        // A new store on the same file loads the value in force too, so the refused value was not
        // written anywhere.
        UserOpts next(m_file);
        next.loadUserOptsByName(UserOpts::UserOptType(index));
        QCOMPARE(next.property(key.toLatin1()), inForce);

        // Once the folder can be written the same change is saved and in force.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        QVERIFY(store.setProperty(key.toLatin1(), refused));
        QVERIFY(store.saveUserOptsByName(UserOpts::UserOptType(index)));
        store.loadUserOptsByName(UserOpts::UserOptType(index));
        QCOMPARE(store.property(key.toLatin1()), refused);
    }

    // The options that pages bind to: a refused save that puts another value back tells its
    // controls, which then read the value in force (and not the refused one the click showed).
    void refusedSaveSignalsTheValuePutBack_data()
    {
        // notices is the number of change signals a refused save must send: 1 when the value put
        // back differs from the refused one, and 0 when both are the same.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QVariant>("refused");
        QTest::addColumn<QVariant>("inForce");
        QTest::addColumn<int>("notices");
        using U = UserOpts;
        QTest::newRow("correction switched on") << QByteArray("isFFCOpen=false") << int(U::OPT_IsFFCOpen)
                                                << QByteArray("isFFCOpen") << QVariant(true) << QVariant(false) << 1;
        QTest::newRow("correction switched off") << QByteArray("isFFCOpen=true") << int(U::OPT_IsFFCOpen)
                                                 << QByteArray("isFFCOpen") << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("colour marker shown") << QByteArray("colorMarkerVisible=true") << int(U::OPT_ColorMarkerVisible)
                                             << QByteArray("colorMarkerVisible") << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("marker capture") << QByteArray("markerCapture=false") << int(U::OPT_MarkerCapture)
                                        << QByteArray("markerCapture") << QVariant(true) << QVariant(false) << 1;
        QTest::newRow("keep option beautify") << QByteArray("isBeautifyPictures=true") << int(U::OPT_IsBeautifyPictures)
                                              << QByteArray("isBeautifyPictures") << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("keep option strength marker") << QByteArray("mainTitle=T") << int(U::OPT_StrengthMarker)
                                                     << QByteArray("strengthMarker") << QVariant(true) << QVariant(false) << 1;
        QTest::newRow("capture count") << QByteArray("multiCapCount=5") << int(U::OPT_MultiCapCount)
                                       << QByteArray("multiCapCount") << QVariant(7) << QVariant(5) << 1;
        QTest::newRow("own exposure times") << QByteArray("multiCapExpTimesChanged=true")
                                            << int(U::OPT_MultiCapExpTimesChanged) << QByteArray("multiCapExpTimesChanged")
                                            << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("refused value already in force") << QByteArray("isFFCOpen=true") << int(U::OPT_IsFFCOpen)
                                                        << QByteArray("isFFCOpen") << QVariant(true) << QVariant(true) << 0;
    }

    void refusedSaveSignalsTheValuePutBack()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, index);
        QFETCH(QByteArray, key);
        QFETCH(QVariant, refused);
        QFETCH(QVariant, inForce);
        QFETCH(int, notices);
        // Each row gives one option line, which is put under the UserOption group here.
        QVERIFY(writeFile(m_file, "[UserOption]\n" + content + "\n"));
        UserOpts store(m_file);
        store.loadUserOptsByName(UserOpts::UserOptType(index));
        QCOMPARE(store.property(key), inForce);
        const QMetaProperty property = store.metaObject()->property(store.metaObject()->indexOfProperty(key));
        QVERIFY(property.hasNotifySignal());
        // The set happens before the connect, so its own signal is not recorded and only the
        // notices from the refused save are counted.
        QVERIFY(store.setProperty(key, refused));

        // The file's place is taken by a folder: the toolkit cannot put its new file there.
        const QString kept = m_file + QStringLiteral(".kept");
        QVERIFY(QFile::rename(m_file, kept));
        QVERIFY(QDir().mkdir(m_file));
        m_watched = &store;
        m_watchedKey = key;
        m_seen.clear();
        // Connects the property's own notify signal through its QMetaMethod, so each row checks
        // the signal that page bindings use.
        QVERIFY(connect(&store, property.notifySignal(), this,
                        metaObject()->method(metaObject()->indexOfSlot("watchedChanged()"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("保存设置失败")));
        QVERIFY(!store.saveUserOptsByName(UserOpts::UserOptType(index)));
        QCOMPARE(store.property(key), inForce);
        QVariantList told;
        for (int i = 0; i < notices; ++i)
            told.append(inForce);
        // Every notice must find the value in force already held: the put-back value is stored
        // before the signal is sent, so a control never reads the refused value.
        QCOMPARE(m_seen, told);
        m_watched = nullptr;
    }

    void garbageFileLoadsDefaultsAndStillSaves()
    {
        // The length is given so the data does not stop at its leading zero byte. The bytes form
        // no valid group, so each key loads as if missing.
        QVERIFY(writeFile(m_file, QByteArray("\x00\x01\xfe\xff[[[UserOption\nisAutoKeyboard\n=\n\xe4\xb8", 30)));
        UserOpts store(m_file);
        // isAutoKeyboard is a keep option, so the garbage leaves its initial true.
        QCOMPARE(store.isAutoKeyboard(), true);
        QCOMPARE(store.lastFocusGel(), 1500);
        store.setLastLoginUser(QStringLiteral("operator"));
        // Saving into the garbage file must still give a file the next store can read.
        store.saveUserOptsByName(UserOpts::OPT_LastLoginUser);
        UserOpts reader(m_file);
        reader.loadUserOptsByName(UserOpts::OPT_LastLoginUser);
        QCOMPARE(reader.lastLoginUser(), QStringLiteral("operator"));
    }

    // Capture threads save and reload their keys while the GUI thread uses the store: no save
    // may be lost, and every reload sees what its own thread saved last.
    void concurrentSavesAndLoadsLoseNothing()
    {
        // Six threads each save and reload their own lens key fifty times while this thread saves
        // lastLoginUser and loads another key. A lost or crossed write shows up as a mismatch or
        // as a wrong final value.
        UserOpts store(m_file);
        // Lens positions: their range holds every value the threads write.
        const UserOpts::UserOptType threadKeys[] = {
            UserOpts::OPT_CurFocusGel,   UserOpts::OPT_CurFocusWB,      UserOpts::OPT_CurFocusFul,
            UserOpts::OPT_LastFocusGel,  UserOpts::OPT_LastFocusUpWb,   UserOpts::OPT_LastFocusDownWb};
        const char* propertyOf[] = {"curFocusGel",  "curFocusWB",    "curFocusFul",
                                    "lastFocusGel", "lastFocusUpWb", "lastFocusDownWb"};
        constexpr int kRounds = 50;
        // Atomic because the worker threads increment it at the same time.
        std::atomic<int> mismatches{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                for (int round = 1; round <= kRounds; ++round) {
                    // The values of each thread are distinct: thread 2 writes 2001 up to 2050, so
                    // a value from another thread or round cannot pass the check.
                    const int value = t * 1000 + round;
                    // Each thread owns one key, so what it reads back must be its own value.
                    store.setProperty(propertyOf[t], value);
                    store.saveUserOptsByName(threadKeys[t]);
                    store.loadUserOptsByName(threadKeys[t]);
                    if (store.property(propertyOf[t]).toInt() != value)
                        ++mismatches;
                }
            }));
        }
        for (auto& thread : threads)
            thread->start();
        // Runs at the same time as the workers to load the store from the GUI thread too.
        for (int round = 0; round < kRounds; ++round) {
            store.setLastLoginUser(QString::number(round));
            store.saveUserOptsByName(UserOpts::OPT_LastLoginUser);
            store.loadUserOptsByName(UserOpts::OPT_ImageCleanTime);
            (void)store.isAutoKeyboard();
        }
        // Each thread is given up to a minute; a thread that is still running fails the test.
        for (auto& thread : threads)
            QVERIFY(thread->wait(60000));
        QCOMPARE(mismatches.load(), 0);
        UserOpts reader(m_file);
        for (int t = 0; t < 6; ++t) {
            reader.loadUserOptsByName(threadKeys[t]);
            // Each key must hold its thread's last value, t * 1000 + 50.
            QCOMPARE(reader.property(propertyOf[t]).toInt(), t * 1000 + kRounds);
        }
        reader.loadUserOptsByName(UserOpts::OPT_LastLoginUser);
        // Rounds run from 0 to 49, so the last login user saved is "49".
        QCOMPARE(reader.lastLoginUser(), QString::number(kRounds - 1));
    }

    // TAVRILL_APP_DIR chooses the application directory, and the shared store's file must be
    // Ini/userOption.ini under it.
    void getInstanceIsOneObjectOnTheApplicationDirectory()
    {
        QTemporaryDir appDir;
        qputenv("TAVRILL_APP_DIR", appDir.path().toLocal8Bit());
        UserOpts* first = UserOpts::getInstance();
        QCOMPARE(UserOpts::getInstance(), first);
        QCOMPARE(QFileInfo(first->filePath()).absoluteFilePath(),
                 QFileInfo(appDir.filePath(QStringLiteral("Ini/userOption.ini"))).absoluteFilePath());
        // Unset so later tests do not pick up this folder, which is deleted at the end of the
        // function.
        qunsetenv("TAVRILL_APP_DIR");
    }
};

// Makes a QCoreApplication without a GUI, which the store needs for
// QCoreApplication::instance()->thread() when it is moved off the construction thread.
QTEST_GUILESS_MAIN(UserOptsTest)
#include "useropts_test.moc"
