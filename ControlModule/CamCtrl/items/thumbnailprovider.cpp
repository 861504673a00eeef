#include "thumbnailprovider.h"

#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QRunnable>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <new>

#include "picturelimits.h"
#include "regularfile.h"

namespace {

// One picture decoded on the provider's pool; the answer goes back to the response on its own
// thread (the engine's reader), so a response the engine dropped meanwhile is never touched.
class ThumbnailJob : public QObject, public QRunnable {
    Q_OBJECT
public:
    ThumbnailJob(ThumbnailProvider* provider, const QString& id, const QSize& requestedSize)
        : m_provider(provider)
        , m_id(id)
        , m_requestedSize(requestedSize)
    {
    }

    void run() override { emit done(m_provider->requestImage(m_id, nullptr, m_requestedSize)); }

Q_SIGNALS:
    void done(const QImage& image);

private:
    ThumbnailProvider* const m_provider;
    const QString m_id;
    const QSize m_requestedSize;
};

class ThumbnailResponse : public QQuickImageResponse {
public:
    QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }

    void deliver(const QImage& image)
    {
        m_image = image;
        emit finished();
    }

private:
    QImage m_image;
};

} // namespace

ThumbnailProvider::ThumbnailProvider()
{
    // The decoding waits little on the disk: about one thread a core.
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

// The engine drops its providers with the engine: the pictures still on their way finish first.
ThumbnailProvider::~ThumbnailProvider()
{
    m_pool.waitForDone();
}

QQuickImageResponse* ThumbnailProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new ThumbnailResponse;
    auto* job = new ThumbnailJob(this, id, requestedSize);
    QObject::connect(job, &ThumbnailJob::done, response, &ThumbnailResponse::deliver);
    m_pool.start(job);
    return response;
}

QImage ThumbnailProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString path = QUrl::fromPercentEncoding((QLatin1Char('/') + id).toUtf8());
    QImage image = thumbnail(path, requestedSize);
    if (image.isNull()) {
        // A picture removed or renamed while its tile was on its way is logged above; an empty
        // tile says the rest, and QML is not given a failure to report as an error of the page.
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    if (size)
        *size = image.size();
    return image;
}

QImage ThumbnailProvider::thumbnail(const QString& path, const QSize& requested)
{
    QFile file;
    if (!openRegularFile(file, path)) {
        qWarning() << "thumbnail: no such picture" << path;
        return QImage();
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        qWarning() << "thumbnail: picture cannot be read" << path << reader.errorString();
        return QImage();
    }
    if (!picturelimits::fitsPictureFile(stored.width(), stored.height())) {
        qWarning() << "thumbnail: picture too large, not read" << path << stored;
        return QImage();
    }
    if (requested.width() > 0 || requested.height() > 0) {
        const QSize box(requested.width() > 0 ? requested.width() : stored.width(),
                        requested.height() > 0 ? requested.height() : stored.height());
        if (stored.width() > box.width() || stored.height() > box.height())
            reader.setScaledSize(stored.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image;
    try {
        image = reader.read();
    } catch (const std::bad_alloc&) {
        qWarning() << "thumbnail: picture too large for memory" << path;
        return QImage();
    }
    if (image.isNull())
        qWarning() << "thumbnail: picture cannot be read" << path << reader.errorString();
    return image;
}

#include "thumbnailprovider.moc"
