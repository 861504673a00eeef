// The image library's detail item: pictures opened from files and data files, the stretch and
// the histogram with its chart line, the generated copy, the merge, the exports, and painting.
#include "detailimageitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

#include <cmath>

#include <sys/stat.h>

#include "folderfault.h"
#include "h695icecamctrl.h"
#include "logcapture.h"
#include "mutatedinputs.h"
#include "paramimagefile.h"
#include "readonlyfolder.h"
#include "testappdir.h"
#include "useropts.h"

namespace {

// Flattens a picture into ints, reading 16-bit elements when the depth is 16-bit and bytes
// otherwise; used on single-row pictures and on one-channel files read back.
std::vector<int> valuesOf(const cv::Mat& m)
{
    std::vector<int> out;
    for (int i = 0; i < int(m.total()); ++i)
        out.push_back(m.depth() == CV_16U ? m.at<uint16_t>(i) : m.at<uint8_t>(i));
    return out;
}

// A one-row 16-bit picture with the given values in order, e.g. row16({1, 2, 3}) is 1 x 3.
cv::Mat row16(std::initializer_list<int> values)
{
    cv::Mat m(1, int(values.size()), CV_16UC1);
    int i = 0;
    for (int v : values)
        m.at<uint16_t>(i++) = uint16_t(v);
    return m;
}

} // namespace

// Each slot gets a new camera and item from init, with a fixed clock, a recording warning
// presenter and a 60 x 40 box; pictures are written into an experiment folder under the test's app
// folder.
class DetailImageItemTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;
    UserOpts* opts = nullptr;
    std::unique_ptr<H695ICECamCtrl> cam;
    std::unique_ptr<DetailImageItem> item;
    QStringList warnings;
    // The dots check that derived names keep the folder; its last two parts, date and experiment,
    // are what the user copy repeats.
    QString folder; // an experiment folder with dots in its path

    // Writes the picture into the experiment folder with OpenCV, the extension choosing the
    // format, and returns the plain path.
    QString write(const QString& name, const cv::Mat& picture)
    {
        const QString path = folder + name;
        cv::imwrite(path.toStdString(), picture);
        return path;
    }
    // The user copy root that init stores as the image save path.
    QString copies() const { return appDir.filePath("copies"); }

private slots:
    void init()
    {
        opts = UserOpts::getInstance();
        // Set and stored, so each new item takes copies() as the user's copy folder.
        opts->setImageSavePath(copies());
        opts->saveUserOptsByName(UserOpts::OPT_ImageSavePath);
        // Both detail intensities are zeroed in every slot, so no value set by one test reaches
        // the next.
        opts->setCurDetailMinInten(0);
        opts->setCurDetailMaxInten(0);
        cam = std::make_unique<H695ICECamCtrl>();
        item = std::make_unique<DetailImageItem>(cam.get(), opts);
        // Every derived name takes this fixed time, 08:09:10.011, giving 08-09-10-011_Gen.tif and
        // 08-09-10-011_Merge.tif.
        item->setClock([] { return QDateTime(QDate(2024, 1, 2), QTime(8, 9, 10, 11)); });
        warnings.clear();
        // Warnings are recorded as title|text instead of being shown, e.g. Error|Incorrect picture
        // type.
        item->setWarningPresenter([this](const QString& title, const QString& text) { warnings << title + "|" + text; });
        item->setMWidth(60);
        item->setMHeight(40);
        folder = appDir.filePath("Images.v2/2024-01-02/WBS20240102-080000/");
        QDir().mkpath(folder);
    }
    // The item goes before the camera it was given; the folder is removed, and also the plain file
    // of the same name that the generate test leaves in its place.
    void cleanup()
    {
        item.reset();
        cam.reset();
        QDir(folder).removeRecursively();
        QFile::remove(QDir::cleanPath(folder));
    }

    void openingTellsWhetherThePictureIsGrey_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("grey");
        QTest::newRow("16-bit grey") << CV_16UC1 << true;
        QTest::newRow("8-bit grey") << CV_8UC1 << true;
        QTest::newRow("8-bit colour") << CV_8UC3 << false;
    }
    // Each open emits isGrayImage once, true for one-channel 8- and 16-bit pictures and false for
    // colour; the display keeps the stored type, stretching is off and the item takes the box
    // width, 60.
    void openingTellsWhetherThePictureIsGrey()
    {
        QFETCH(int, type);
        QFETCH(bool, grey);
        const QString path = write("p.tif", cv::Mat(4, 6, type, cv::Scalar::all(100)));
        QSignalSpy spy(item.get(), &DetailImageItem::isGrayImage);
        item->setDetailImage("file://" + path);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toBool(), grey);
        QCOMPARE(item->displayMat().type(), type);
        QVERIFY(!opts->isDetailStretch());
        QCOMPARE(item->width(), 60.0);
    }

    // Opened unchanged and shown 1:1 when fitted: grey levels and colours as stored.
    void paintShowsThePictureFitted()
    {
        // A 40 x 20 picture in the 60 x 40 box fits at 1.5, the smaller of 60 / 40 and 40 / 20;
        // stored BGR (30, 20, 10) paints as RGB (10, 20, 30) at the centre.
        cv::Mat colour(20, 40, CV_8UC3, cv::Scalar(30, 20, 10));
        item->setDetailImage(write("c.tif", colour));
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            item->paint(&painter);
        }
        QCOMPARE(item->mScale(), 1.5);
        QCOMPARE(image.pixel(30, 20), qRgb(10, 20, 30));
        QVERIFY(!item->mAdapt());

        // 128 * 257 = 32896 in 16 bits paints as grey 128; with setMOrigin the 60 x 40 picture is
        // drawn at scale 1 and fills the box to its last pixel (59, 39).
        item->setDetailImage(write("g.tif", cv::Mat(40, 60, CV_16UC1, cv::Scalar(128 * 257))));
        item->setMOrigin(true);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            item->paint(&painter);
        }
        QCOMPARE(item->mScale(), 1.0);
        QCOMPARE(qGray(image.pixel(59, 39)), 128);
    }

    // Each refusal (no picture, a 32-bit float picture, a null painter) logs its own message, and
    // the image stays transparent.
    void paintRefusesWhatItCannotShow()
    {
        LogCapture log;
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item->paint(&painter);
        QVERIFY(log.contains("m_detailMat is empty"));
        item->setDetailMat(cv::Mat(3, 3, CV_32FC1, cv::Scalar(1)));
        item->paint(&painter);
        QVERIFY(log.contains("Error: Unsupport image format"));
        item->paint(nullptr);
        QVERIFY(log.contains("painter is nullptr"));
        QCOMPARE(image.pixel(5, 5), qRgba(0, 0, 0, 0));
    }

    // Whatever lies in the folder, opening it leaves an empty picture with the message and
    // painting logs it; nothing is decoded from a header that claims more than any sensor.
    void unreadablePicturesGiveAnEmptyPicture_data()
    {
        // Rows cover no file, bytes that are no picture, an empty file, TIFF headers from
        // tiffHeaderClaiming, a FIFO, a folder at the picture's path, and a data file beside it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QByteArray() << "missing";
        QTest::newRow("garbage") << QByteArray("not a picture at all, just words") << "file";
        QTest::newRow("empty file") << QByteArray() << "file";
        QTest::newRow("TIFF claiming 60000 x 60000") << tiffHeaderClaiming(60000, 60000) << "file";
        QTest::newRow("TIFF one column past the sensor") << tiffHeaderClaiming(4657, 10) << "file";
        QTest::newRow("TIFF within the sensor, pixels missing") << tiffHeaderClaiming(4656, 3136) << "file";
        QTest::newRow("FIFO") << QByteArray() << "fifo";
        QTest::newRow("folder") << QByteArray() << "folder";
        // The data file beside the picture claims 40000 x 40000 and backs it (sparse).
        QTest::newRow("giant data file") << QByteArray() << "data";
    }
    void unreadablePicturesGiveAnEmptyPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        const QString path = folder + "u.tif";
        // For the data row the picture file is itself a 40000 x 40000 header, so both sources
        // claim the giant size.
        if (kind == "file" || kind == "data") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kind == "data" ? tiffHeaderClaiming(40000, 40000) : bytes);
        } else if (kind == "fifo") {
            // Opening a FIFO for reading blocks until a writer appears, so the test only finishes
            // if the item does not read it as a file.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        }
        if (kind == "data") {
            QFile data(folder + "u.data");
            QVERIFY(data.open(QIODevice::WriteOnly));
            // Three 32-bit ints, the two sizes and the OpenCV type, before the pixels.
            const int32_t header[3] = {40000, 40000, CV_16UC1};
            data.write(reinterpret_cast<const char*>(header), sizeof header);
            // Grown to 12 + 40000 * 40000 * 2 = 3,200,000,012 bytes so the header is backed by
            // data; the qint64 keeps the product from overflowing int, whose limit is
            // 2,147,483,647.
            QVERIFY(data.resize(12 + qint64(40000) * 40000 * 2));
        }
        // A readable picture first, so the unreadable flag goes from false to true once and the
        // spies count only the failing open.
        item->setDetailImage(write("good.tif", row16({1, 2, 3})));
        QVERIFY(!item->unreadable());
        LogCapture log;
        QSignalSpy unreadable(item.get(), &DetailImageItem::unreadableChanged);
        QSignalSpy grey(item.get(), &DetailImageItem::isGrayImage);
        QSignalSpy range(item.get(), &DetailImageItem::changeAxisYMaxAndSliderValueDetail);
        item->setDetailImage(QUrl::fromLocalFile(path).toString());
        item->updateHistogramInfo();
        QVERIFY(item->detailMat().empty());
        QVERIFY(item->displayMat().empty());
        // The failed open empties both pictures, sets unreadable with one signal, emits grey as
        // false and sends no histogram range.
        QVERIFY(item->unreadable());
        QCOMPARE(unreadable.count(), 1);
        QCOMPARE(grey.count(), 1);
        QCOMPARE(grey.first().first().toBool(), false);
        QCOMPARE(range.count(), 0);
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            item->paint(&painter);
        }
        QVERIFY(log.contains("m_detailMat is empty"));
        QCOMPARE(image.pixel(10, 10), qRgba(0, 0, 0, 0));
        // Nothing to derive from it either.
        QVERIFY(!item->_WBTSGenerateImage());
        QVERIFY(!item->exportImage(appDir.filePath("u.png"), 4));
        QVERIFY(!item->mergeImage({path, path}));
        // The next readable picture clears the message.
        item->setDetailImage(folder + "good.tif");
        QVERIFY(!item->unreadable());
        QCOMPARE(unreadable.count(), 2);
    }

    void stretchMapsTheRange_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<std::vector<int>>("want");
        // Each value maps to (v - low) * 65535 / (high - low), clamped: 1500 gives 500 * 65535 /
        // 1000 = 32767.5, stored as 32768; below low gives 0, above high 65535.
        QTest::newRow("1000..2000") << 1000 << 2000 << std::vector<int> {0, 0, 32768, 65535, 65535};
        QTest::newRow("full range") << 0 << 65535 << std::vector<int> {999, 1000, 1500, 2000, 2001};
        // With low equal to high, values up to 1500 go to 0 and those above to 65535.
        QTest::newRow("low = high") << 1500 << 1500 << std::vector<int> {0, 0, 0, 65535, 65535};
    }
    void stretchMapsTheRange()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(std::vector<int>, want);
        item->setDetailImage(write("s.tif", row16({999, 1000, 1500, 2000, 2001})));
        item->updateDetailImageShow(low, high);
        QCOMPARE(valuesOf(item->displayMat()), want);
        // Only the display picture changes; the stored pixels stay as opened and detailInfo
        // records the low end.
        QCOMPARE(valuesOf(item->detailMat()), (std::vector<int> {999, 1000, 1500, 2000, 2001}));
        QCOMPARE(item->detailInfo().low, low);
    }

    // The chart gets all 65536 values (every hundredth non-empty bin at 0); the full scale's top
    // value has its own bin.
    void histogramOfAPlainPictureUsesTheFullRange()
    {
        // Bin 65535 holds two pixels, plotted as log10(2 + 1.1) = log10(3.1), which is also the Y
        // maximum sent as the second argument; bin 7 holds one, empty bin 99 is 0 and bin 100 is
        // log10(1.1).
        item->setDetailImage(write("h.tif", row16({0, 65535, 65535, 7})));
        QtCharts::QLineSeries series;
        item->setDetaiLineSeries(&series);
        QSignalSpy spy(item.get(), &DetailImageItem::changeAxisYMaxAndSliderValueDetail);
        item->updateHistogramInfo();
        QCOMPARE(spy.count(), 1);
        const QList<QVariant> args = spy.first();
        // False for this plain picture; the data-file picture below sends true.
        QCOMPARE(args.at(0).toBool(), false);
        QCOMPARE(args.at(1).toDouble(), std::log10(3.1));
        QCOMPARE(args.at(2).toInt(), 0);
        QCOMPARE(args.at(3).toInt(), 65535);
        QCOMPARE(series.count(), 65536);
        QCOMPARE(series.at(65535).y(), std::log10(3.1));
        QCOMPARE(series.at(99).y(), 0.0);
        QCOMPARE(series.at(100).y(), std::log10(1.1));
        QCOMPARE(series.pen().color(), QColor(Qt::black));
    }

    // A data file carries the raw pixels and the display settings; without a stored range the
    // automatic one comes from the cumulative counts.
    void dataFilePicturesGetTheirStoredOrAutomaticRange_data()
    {
        QTest::addColumn<int>("storedLow");
        QTest::addColumn<int>("storedHigh");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("stored range") << 1000 << 3000 << 1000 << 3000;
        QTest::newRow("automatic: 100 and 1000 become 100 and 2535") << 0 << 0 << 100 << 2535;
    }
    void dataFilePicturesGetTheirStoredOrAutomaticRange()
    {
        QFETCH(int, storedLow);
        QFETCH(int, storedHigh);
        QFETCH(int, low);
        QFETCH(int, high);
        // 1000 raw pixels: 100 of value 100, 800 of 500 and 100 of 1000; the picture file holds
        // only 7s, so a first pixel of 100 shows the data file was read.
        cv::Mat raw(1, 1000, CV_16UC1, cv::Scalar(500));
        raw.colRange(0, 100).setTo(100);
        raw.colRange(900, 1000).setTo(1000);
        const QString picture = write("10-00-00-000.tif", cv::Mat(1, 1000, CV_16UC1, cv::Scalar(7)));
        // The last two arguments are the stored range; 0 and 0 is the row with none stored.
        QVERIFY(writeDataFile(folder + "10-00-00-000.data", raw, 0, false, true, storedLow, storedHigh));
        // Set before the open, because the automatic row's expected 100..2535 depends on this
        // level.
        cam->histLevelPercent = 0.001;
        QSignalSpy grey(item.get(), &DetailImageItem::isGrayImage);
        item->setDetailImage(picture);
        QCOMPARE(grey.first().first().toBool(), true);
        QCOMPARE(item->detailMat().at<uint16_t>(0), uint16_t(100)); // from the data file
        QSignalSpy spy(item.get(), &DetailImageItem::changeAxisYMaxAndSliderValueDetail);
        item->updateHistogramInfo();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toBool(), true);
        QCOMPARE(spy.first().at(2).toInt(), low);
        QCOMPARE(spy.first().at(3).toInt(), high);
        // The stored stretch switch is on: the picture is shown over that range.
        QVERIFY(opts->isDetailStretch());
        // Pixel 0 is 100, at or below the low end in both rows (1000 and 100), so the stretched
        // display shows it as 0.
        QCOMPARE(int(item->displayMat().at<uint16_t>(0)), 0);
    }

    // Colour pictures have no histogram: nothing is emitted and the picture stays as stored.
    void colourPicturesKeepTheirColours()
    {
        item->setDetailImage(write("c.tif", cv::Mat(2, 2, CV_8UC3, cv::Scalar(1, 2, 3))));
        QSignalSpy spy(item.get(), &DetailImageItem::changeAxisYMaxAndSliderValueDetail);
        item->updateHistogramInfo();
        // A stretch request on colour is ignored, so the pixel keeps (1, 2, 3).
        item->updateDetailImageShow(10, 20);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(item->displayMat().at<cv::Vec3b>(1, 1), cv::Vec3b(1, 2, 3));
    }

    void generateWritesBesideThePictureAndIntoTheUsersFolder()
    {
        // The generated file holds the stretched display, not the stored pixels: 1000, 1500 and
        // 2000 over 1000..2000 become 0, 32768 and 65535.
        item->setDetailImage(write("10-00-00-000.tif", row16({1000, 1500, 2000})));
        item->updateDetailImageShow(1000, 2000);
        QVERIFY(item->_WBTSGenerateImage());
        QVERIFY(item->isGenerate());
        const QString made = folder + "08-09-10-011_Gen.tif";
        QCOMPARE(valuesOf(cv::imread(made.toStdString(), cv::IMREAD_UNCHANGED)), (std::vector<int> {0, 32768, 65535}));
        // The copy goes under the user's folder, inside the picture's date and experiment folders.
        QVERIFY(QFileInfo::exists(copies() + "/2024-01-02/WBS20240102-080000/08-09-10-011_Gen.tif"));
        // Opening a picture clears the flag; a copy that cannot be written is not reported as made.
        item->setDetailImage(made);
        QVERIFY(!item->isGenerate());
        QDir(folder).removeRecursively();
        // cleanPath drops the trailing slash, so this creates a plain file where the folder was,
        // and the next write cannot make the folder.
        QFile blocker(QDir::cleanPath(folder));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QVERIFY(!item->_WBTSGenerateImage());
        QVERIFY(!item->isGenerate());
    }

    void mergeMultipliesTwoPictures_data()
    {
        QTest::addColumn<int>("typeA");
        QTest::addColumn<int>("valueA");
        QTest::addColumn<int>("typeB");
        QTest::addColumn<int>("valueB");
        QTest::addColumn<int>("want");
        // The merge is the product scaled back to the range: 65535 * 65535 / 65535 = 65535, and
        // 32768 * 32768 / 65535 = 16384.25, stored as 16384.
        QTest::newRow("white grey pictures") << CV_16UC1 << 65535 << CV_16UC1 << 65535 << 65535;
        QTest::newRow("mid grey pictures") << CV_16UC1 << 32768 << CV_16UC1 << 32768 << 16384;
        // 128 x 200: a 16-bit picture joins a colour one at 8 bits.
        QTest::newRow("colour merge") << CV_16UC1 << 128 * 256 << CV_8UC3 << 200 << int((200 / 255.0) * (128 / 255.0) * 255);
    }
    void mergeMultipliesTwoPictures()
    {
        QFETCH(int, typeA);
        QFETCH(int, valueA);
        QFETCH(int, typeB);
        QFETCH(int, valueB);
        QFETCH(int, want);
        const QString a = write("a.tif", cv::Mat(2, 3, typeA, cv::Scalar::all(valueA)));
        const QString b = write("b.tif", cv::Mat(2, 3, typeB, cv::Scalar::all(valueB)));
        QSignalSpy spy(item.get(), &DetailImageItem::mergeNewImage);
        // The first picture is given as a file URL and the second as a plain path; both are
        // accepted.
        QVERIFY(item->mergeImage({"file://" + a, b}));
        QCOMPARE(spy.count(), 1);
        const cv::Mat merged = cv::imread((folder + "08-09-10-011_Merge.tif").toStdString(), cv::IMREAD_UNCHANGED);
        // Colour if either input is, else 16-bit grey; for colour the green channel of pixel (1,
        // 2) is checked: (200 / 255) * (128 / 255) * 255 = 100.4, so 100.
        QCOMPARE(merged.type(), typeA == CV_8UC3 || typeB == CV_8UC3 ? CV_8UC3 : CV_16UC1);
        QCOMPARE(merged.depth() == CV_16U ? int(merged.at<uint16_t>(1, 2)) : int(merged.at<cv::Vec3b>(1, 2)[1]), want);
        QVERIFY(QFileInfo::exists(copies() + "/2024-01-02/WBS20240102-080000/08-09-10-011_Merge.tif"));
        QVERIFY(warnings.isEmpty());
    }

    void mergeRefusesWithAWarning_data()
    {
        QTest::addColumn<int>("typeB");
        QTest::addColumn<int>("rowsB");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("warning");
        // An 8-bit grey second picture, 3 rows against 2, and a missing file each refuse; the
        // missing file gives the type warning.
        QTest::newRow("8-bit grey") << CV_8UC1 << 2 << false << "Error|Incorrect picture type";
        QTest::newRow("other size") << CV_16UC1 << 3 << false << "Error|Inconsistent picture size";
        QTest::newRow("unreadable") << -1 << 2 << false << "Error|Incorrect picture type";
        QTest::newRow("8-bit grey, Chinese") << CV_8UC1 << 2 << true << QStringLiteral("错误|图片类型不正确");
        QTest::newRow("other size, Chinese") << CV_16UC1 << 3 << true << QStringLiteral("错误|图片尺寸不一致");
    }
    void mergeRefusesWithAWarning()
    {
        QFETCH(int, typeB);
        QFETCH(int, rowsB);
        QFETCH(bool, chinese);
        QFETCH(QString, warning);
        // The interface's translation, as the language switch installs it.
        QTranslator translator;
        if (chinese) {
            QVERIFY(translator.load(QStringLiteral(":/zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        // The guard removes the translator on every exit, including an early return from a failed
        // check, so the Chinese texts never reach later rows.
        const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        const QString a = write("a.tif", cv::Mat(2, 3, CV_16UC1, cv::Scalar(5)));
        // A negative typeB makes b a path that is never written.
        const QString b = typeB < 0 ? folder + "missing.tif" : write("b.tif", cv::Mat(rowsB, 3, typeB, cv::Scalar::all(5)));
        QSignalSpy spy(item.get(), &DetailImageItem::mergeNewImage);
        QVERIFY(!item->mergeImage({a, b}));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(warnings, QStringList {warning});
        QVERIFY(!QFileInfo::exists(folder + "08-09-10-011_Merge.tif"));
        // A single picture is refused as well.
        QVERIFY(!item->mergeImage({a}));
    }

    // A generated or merged picture whose folder takes nothing (a read-only share) is no
    // picture: the caller learns the file and the cause, the merge warns with them, and nothing
    // is announced or left.
    void derivedPicturesNotWrittenSayWhy_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::newRow("generate") << false;
        QTest::newRow("merge") << true;
    }
    void derivedPicturesNotWrittenSayWhy()
    {
        QFETCH(bool, merge);
        // No copy folder is left over from another slot.
        QDir(copies()).removeRecursively();
        const QString a = write("a.tif", cv::Mat(2, 3, CV_16UC1, cv::Scalar(1000)));
        const QString b = write("b.tif", cv::Mat(2, 3, CV_16UC1, cv::Scalar(2000)));
        item->setDetailImage(a);
        // Made read-only only after a is opened, so the open works and only the derived write
        // meets the refusal.
        ReadOnlyFolder readOnly(QDir::cleanPath(folder));
        if (!readOnly.ok())
            QSKIP("no read-only folder can be made here");
        QSignalSpy merged(item.get(), &DetailImageItem::mergeNewImage);
        QVERIFY(!(merge ? item->mergeImage({a, b}) : item->_WBTSGenerateImage()));
        // The retry below is expected to succeed, so after release() the folder must take files
        // again.
        readOnly.release();
        const QString target = folder + (merge ? "08-09-10-011_Merge.tif" : "08-09-10-011_Gen.tif");
        const QString cause = QStringLiteral("The folder is read-only: ") + QDir::cleanPath(folder);
        // writeError starts with the target file and a line break, then holds the English cause
        // naming the experiment folder without its trailing slash.
        QVERIFY2(item->writeError().startsWith(target + '\n'), qPrintable(item->writeError()));
        QVERIFY2(item->writeError().contains(cause), qPrintable(item->writeError()));
        // Only the merge warns, with writeError under a fixed first line; generate returns false
        // without a warning.
        QCOMPARE(warnings, merge ? QStringList {"Error|The merged picture could not be written.\n" + item->writeError()}
                                 : QStringList());
        QCOMPARE(merged.count(), 0);
        QVERIFY(!item->isGenerate());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(copies() + "/2024-01-02/WBS20240102-080000/" + QFileInfo(target).fileName()));
        // Written again, the error is gone.
        QVERIFY(merge ? item->mergeImage({a, b}) : item->_WBTSGenerateImage());
        QCOMPARE(item->writeError(), QString());
    }

    // A generated or merged picture whose copy the image folder refuses (a read-only share) is
    // kept and announced as made; the caller learns the folder and the cause, and no error.
    void derivedPicturesNotCopiedSayWhy_data() { derivedPicturesNotWrittenSayWhy_data(); }
    void derivedPicturesNotCopiedSayWhy()
    {
        QFETCH(bool, merge);
        const QString share = copies() + "/2024-01-02";
        QDir(copies()).removeRecursively();
        // Only the share's date folder exists and is made read-only, so the experiment folder
        // inside it cannot be created.
        QDir().mkpath(share);
        const QString a = write("a.tif", cv::Mat(2, 3, CV_16UC1, cv::Scalar(1000)));
        const QString b = write("b.tif", cv::Mat(2, 3, CV_16UC1, cv::Scalar(2000)));
        item->setDetailImage(a);
        const QString target = folder + (merge ? "08-09-10-011_Merge.tif" : "08-09-10-011_Gen.tif");
        const QString copy = share + "/WBS20240102-080000/" + QFileInfo(target).fileName();
        QSignalSpy merged(item.get(), &DetailImageItem::mergeNewImage);
        {
            // The read-only folder lasts only for this block, so it is over before the checks and
            // the second run.
            ReadOnlyFolder readOnly(share);
            if (!readOnly.ok())
                QSKIP("no read-only folder can be made here");
            QVERIFY(merge ? item->mergeImage({a, b}) : item->_WBTSGenerateImage());
        }
        // The copy fault is the share's read-only text, and the first file counts as made: no
        // write error, no warning, one merge signal, and the generate flag set.
        QCOMPARE(item->copyFault(), folderFaultText(share, FolderFault::ReadOnly));
        QCOMPARE(item->writeError(), QString());
        QCOMPARE(warnings, QStringList());
        QCOMPARE(merged.count(), merge ? 1 : 0);
        QCOMPARE(item->isGenerate(), !merge);
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(copy));
        // Copied the next time: nothing to tell.
        QFile::remove(target);
        // With the share writable again, the second run writes the copy and clears copyFault.
        QVERIFY(merge ? item->mergeImage({a, b}) : item->_WBTSGenerateImage());
        QCOMPARE(item->copyFault(), QString());
        QVERIFY(QFileInfo::exists(copy));
    }

    void exportsTheShownPicture_data()
    {
        QTest::addColumn<int>("suffix");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        // The suffix index picks the format: 0 and 1 are TIFF at 600 and 300 dpi, 2 BMP, 3 JPG, 4
        // PNG, and 5 is refused.
        QTest::newRow("TIFF 600 dpi") << 0 << "e.tif" << true;
        QTest::newRow("TIFF 300 dpi") << 1 << "e.tif" << true;
        QTest::newRow("BMP") << 2 << "e.bmp" << true;
        QTest::newRow("JPG") << 3 << "e.jpg" << true;
        QTest::newRow("PNG") << 4 << "e.png" << true;
        QTest::newRow("unknown") << 5 << "e.png" << false;
    }
    void exportsTheShownPicture()
    {
        QFETCH(int, suffix);
        QFETCH(QString, name);
        QFETCH(bool, written);
        item->setDetailImage(write("x.tif", cv::Mat(2, 2, CV_16UC1, cv::Scalar(0x8012))));
        // The space in export dir reaches exportImage percent-encoded, through a file URL.
        const QString target = appDir.filePath("export dir/" + name);
        QDir().mkpath(QFileInfo(target).path());
        // e.tif and e.png are each shared by two rows, so the old file is removed and the
        // existence checks see only this row's write.
        QFile::remove(target);
        QCOMPARE(item->exportImage(QUrl::fromLocalFile(target).toString(), suffix), written);
        QCOMPARE(QFileInfo::exists(target), written);
        if (!written)
            return;
        const cv::Mat back = cv::imread(target.toStdString(), cv::IMREAD_UNCHANGED);
        // TIFFs keep the 16-bit value 0x8012 exactly; the 8-bit formats hold 3 channels with 0x80,
        // within 2 for JPEG loss.
        if (suffix <= 1) {
            QCOMPARE(back.type(), CV_16UC1);
            QCOMPARE(int(back.at<uint16_t>(1, 1)), 0x8012);
        } else {
            QCOMPARE(back.channels(), 3);
            QVERIFY(std::abs(int(back.at<cv::Vec3b>(1, 1)[0]) - 0x80) <= 2); // the high byte
        }
    }

    // Without a picture, export and generate both return false and nothing is written.
    void exportWithoutAPictureWritesNothing()
    {
        const QString target = appDir.filePath("none.png");
        QVERIFY(!item->exportImage(target, 4));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!item->_WBTSGenerateImage());
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(DetailImageItemTest)
#include "detailimageitem_test.moc"
