#pragma once
// The image library's thumbnails ("image://thumbnail/<path>", the path percent-encoded as in a
// file URL): the size is read from the file's header first, a picture larger than any sensor
// or a file that is no picture gives no image, and the rest is decoded at the size shown.
// The engine's image reader is one thread; the pictures of a screenful are decoded side by side
// on the provider's own threads instead.

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

class ThumbnailProvider : public QQuickAsyncImageProvider {
public:
    ThumbnailProvider();
    ~ThumbnailProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // What a response delivers for id, done on the calling thread: the thumbnail, or an empty
    // 1 x 1 tile when the picture is refused or cannot be read; size (when given) its size.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize);

    // The picture at path scaled to fit requested (keeping its proportions; as stored when
    // requested is empty); null, logged, when it is refused or cannot be read.
    static QImage thumbnail(const QString& path, const QSize& requested);

private:
    QThreadPool m_pool;
};
