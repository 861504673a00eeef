// The picture readers of the image library (the thumbnails and the pictures the views and
// exports open): sizes from the header first, nothing larger than an enlarged sensor frame
// decoded, thumbnails at their shown size; then seeded random and mutated TIFF files, none crashing, hanging or
// allocating past the largest picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickTextureFactory>
#include <QTemporaryDir>
#include <QUrl>

#include <opencv2/imgcodecs.hpp>

#include <sys/stat.h>

#include <memory>
#include <vector>

#include "mutatedinputs.h"
#include "picturefiles.h"
#include "picturelimits.h"
#include "thumbnailprovider.h"


TEST(Thumbnails, DecodedAtTheShownSizeFromWhatTheHeaderAllows)
{
    QTemporaryDir dir;
    cv::Mat grey(300, 420, CV_16UC1, cv::Scalar(40000));
    const QString plain = dir.filePath("plain.tif");
    ASSERT_TRUE(cv::imwrite(plain.toStdString(), grey));
    // As QML asks: the path as in a file URL after the provider's name.
    const QString odd = dir.filePath("a b#1%.tif");
    ASSERT_TRUE(QFile::copy(plain, odd));
    ThumbnailProvider provider;
    QSize size;
    const QImage shown = provider.requestImage(QUrl::fromLocalFile(odd).toString(QUrl::FullyEncoded).mid(8), &size,
                                               QSize(120, 90));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(120, 85)); // 420 x 300 fitted
    EXPECT_EQ(size, shown.size());
    EXPECT_NEAR(qGray(shown.pixel(60, 40)), 40000 / 257, 1);
    EXPECT_EQ(ThumbnailProvider::thumbnail(plain, QSize()).size(), QSize(420, 300));

    struct Case { const char* what; QByteArray bytes; const char* kind; };
    ASSERT_EQ(tiffHeaderClaiming(60000, 60000).size(), 122);
    const Case refused[] = {
        {"60000 x 60000 in 122 bytes", tiffHeaderClaiming(60000, 60000), "file"},
        {"one row past the enlarged sensor", tiffHeaderClaiming(10, 9313), "file"},
        {"one column past the enlarged sensor", tiffHeaderClaiming(9313, 10), "file"},
        {"past the enlarged sensor either way round", tiffHeaderClaiming(6273, 6273), "file"},
        {"garbage", QByteArray("no picture here"), "file"},
        {"empty file", QByteArray(), "file"},
        {"missing", QByteArray(), "missing"},
        {"FIFO", QByteArray(), "fifo"},
    };
    for (const Case& c : refused) {
        const QString path = dir.filePath(QString("r%1.tif").arg(&c - refused));
        if (QByteArray(c.kind) == "file") {
            saveBytes(path, c.bytes);
        } else if (QByteArray(c.kind) == "fifo") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        EXPECT_TRUE(ThumbnailProvider::thumbnail(path, QSize(120, 90)).isNull()) << c.what;
        EXPECT_TRUE(readPicture(path).empty()) << c.what;
        EXPECT_FALSE(pictureFileSize(path).isValid() && picturelimits::fitsPictureFile(pictureFileSize(path).width(),
                                                                                       pictureFileSize(path).height()))
            << c.what;
    }
    // A full-sensor frame either way round is read.
    for (const cv::Size sensor : {cv::Size(4656, 3136), cv::Size(3136, 4656)}) {
        const QString path = dir.filePath("sensor.tif");
        ASSERT_TRUE(cv::imwrite(path.toStdString(), cv::Mat(sensor, CV_16UC1, cv::Scalar(7))));
        EXPECT_EQ(readPicture(path).size(), sensor);
        EXPECT_EQ(ThumbnailProvider::thumbnail(path, QSize(120, 120)).size().expandedTo(QSize(120, 120)), QSize(120, 120));
    }
    // The program's own enlarged pictures (the 1200 dpi exports, the report's picture) are read:
    // a 2658 x 2200 and a 3694 x 2620 frame enlarged, and the largest sensor's enlarged.
    for (const cv::Size enlarged : {cv::Size(5316, 4400), cv::Size(7388, 5240), cv::Size(9312, 6272), cv::Size(6272, 9312)}) {
        const QString path = dir.filePath("enlarged.tif");
        ASSERT_TRUE(cv::imwrite(path.toStdString(), cv::Mat(enlarged, CV_8UC1, cv::Scalar(7))));
        EXPECT_EQ(readPicture(path).size(), enlarged);
        EXPECT_FALSE(ThumbnailProvider::thumbnail(path, QSize(120, 120)).isNull()) << enlarged.width;
    }
}

TEST(PictureReadersFuzz, RandomAndMutatedTiffFilesAreReadOrRefused)
{
    QTemporaryDir dir;
    cv::Mat grey(24, 32, CV_16UC1);
    cv::randu(grey, 0, 65535);
    cv::Mat colour(20, 30, CV_8UC3);
    cv::randu(colour, 0, 255);
    const QString a = dir.filePath("grey.tif"), b = dir.filePath("colour.tif");
    ASSERT_TRUE(cv::imwrite(a.toStdString(), grey));
    ASSERT_TRUE(cv::imwrite(b.toStdString(), colour));
    const QByteArray seeds[] = {loadBytes(a), loadBytes(b), tiffHeaderClaiming(32, 24)};
    const QString path = dir.filePath("fuzz.tif");
    QuietLog quiet;
    PeakMemory peak;
    int read = 0;
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        MutatedInputs inputs(seed);
        saveBytes(path, seed % 8 == 0 ? inputs.random(512) : inputs.mutate(seeds[seed % 3]));
        const cv::Mat picture = readPicture(path);
        if (!picture.empty()) {
            ++read;
            EXPECT_TRUE(picturelimits::fitsPictureFile(picture.cols, picture.rows)) << "seed " << seed;
        }
        const QImage thumb = ThumbnailProvider::thumbnail(path, QSize(16, 12));
        if (!thumb.isNull()) {
            EXPECT_LE(thumb.width(), 16) << "seed " << seed;
            EXPECT_LE(thumb.height(), 12) << "seed " << seed;
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_LT(peak.grownMiB(), 200);
}

// A tile asked for a picture that is gone (renamed or deleted meanwhile) gets an empty,
// transparent picture rather than a failure QML would log as a page error.
TEST(Thumbnails, AMissingPictureGivesAnEmptyTile)
{
    QTemporaryDir dir;
    ThumbnailProvider provider;
    QSize size;
    const QImage shown = provider.requestImage(dir.filePath("gone.tif").mid(1), &size, QSize(120, 90));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(size, shown.size());
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_TRUE(ThumbnailProvider::thumbnail(dir.filePath("gone.tif"), QSize(120, 90)).isNull());
}

// QML's items get their tiles through responses decoded on the provider's threads: each the
// image the provider gives for it, the empty tile for a picture that is gone; a response the
// engine drops before its picture is decoded is left alone.
TEST(Thumbnails, ResponsesCarryTheProvidersImages)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.tif");
    ASSERT_TRUE(cv::imwrite(plain.toStdString(), cv::Mat(300, 420, CV_16UC1, cv::Scalar(30000))));
    const QStringList ids = {plain.mid(1), dir.filePath("gone.tif").mid(1), plain.mid(1)};
    ThumbnailProvider provider;
    std::vector<std::unique_ptr<QQuickImageResponse>> responses;
    int finished = 0;
    for (const QString& id : ids) {
        responses.emplace_back(provider.requestImageResponse(id, QSize(120, 90)));
        QObject::connect(responses.back().get(), &QQuickImageResponse::finished, [&finished] { ++finished; });
    }
    delete provider.requestImageResponse(plain.mid(1), QSize(120, 90));
    QElapsedTimer deadline;
    deadline.start();
    while (finished < ids.size() && deadline.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(finished, ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        std::unique_ptr<QQuickTextureFactory> texture(responses[i]->textureFactory());
        ASSERT_TRUE(texture);
        // As the engine takes an image from a provider that gives images.
        const std::unique_ptr<QQuickTextureFactory> expected(
            QQuickTextureFactory::textureFactoryForImage(provider.requestImage(ids[i], nullptr, QSize(120, 90))));
        EXPECT_EQ(texture->image(), expected->image()) << i;
        EXPECT_EQ(texture->textureSize(), i == 1 ? QSize(1, 1) : QSize(120, 85)) << i;
        EXPECT_TRUE(responses[i]->errorString().isEmpty());
    }
}
