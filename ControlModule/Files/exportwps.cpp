/*
 * Fills a report template through DocxDocument and writes it out as a .docx file. openTemplate
 * loads the template, setBookmarkText and insertPicture fill its bookmarks, and saveAndClose
 * writes the result and closes the document, so it must be called last. A step that stops the
 * report leaves a message for the operator in m_error. A missing bookmark is only logged.
 */
#include "exportwps.h"

#include "picturefiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <opencv2/imgcodecs.hpp>

#include <vector>

ExportWps::ExportWps(QObject* parent)
    : QObject(parent)
{
}

QString ExportWps::templatePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/document/export.dotx");
}

bool ExportWps::openTemplate(const QString& templateFile)
{
    // Checked before opening so that a missing template gets its own message, kept apart from one
    // that exists but cannot be read.
    if (!QFileInfo(templateFile).isFile()) {
        qWarning() << "report template missing:" << templateFile;
        m_error = tr("The report template is missing: %1").arg(templateFile);
        return false;
    }
    if (!m_document.open(templateFile)) {
        qWarning() << "report template could not be opened:" << templateFile << m_document.errorString();
        m_error = tr("The report template cannot be read: %1").arg(templateFile);
        return false;
    }
    return true;
}

void ExportWps::setBookmarkText(const QString& name, const QString& text)
{
    if (!m_document.setBookmarkText(name, text))
        qDebug().noquote() << QStringLiteral("no mark ") + name;
}

bool ExportWps::insertPicture(const QString& name, const QString& path)
{
    if (!m_document.hasBookmark(name)) {
        qDebug().noquote() << QStringLiteral("no mark ") + name;
        return true;
    }
    // IMREAD_UNCHANGED keeps the picture's depth and channel count. An unreadable file gives an
    // empty Mat, which leaves encoded false.
    const cv::Mat picture = readPicture(path, cv::IMREAD_UNCHANGED);
    std::vector<uchar> png;
    bool encoded = false;
    if (!picture.empty()) {
        // imencode throws for depths or channel counts PNG cannot hold. The exception is caught
        // here and treated as not encoded.
        try {
            encoded = cv::imencode(".png", picture, png);
        } catch (const cv::Exception& e) {
            qWarning() << "report picture not encoded:" << e.what();
        }
    }
    const QByteArray bytes = encoded ? QByteArray(reinterpret_cast<const char*>(png.data()), int(png.size())) : QByteArray();
    // The picture's pixel width and height go along with the PNG bytes so the embedded image gets
    // its size.
    if (!encoded || !m_document.insertPicture(name, bytes, picture.cols, picture.rows)) {
        qWarning() << "report picture missing or unreadable:" << path;
        m_error = tr("The picture of the report is missing or cannot be read: %1").arg(path);
        return false;
    }
    return true;
}

QString ExportWps::documentPath(const QString& chosen)
{
    // An empty local path stays empty, and saveAndClose treats it as not written.
    QString path = localPath(chosen);
    if (path.isEmpty())
        return path;
    // The suffix is compared without case: "run.DOCX" stays as it is, while "run.doc" has suffix
    // "doc" and becomes "run.doc.docx".
    if (QFileInfo(path).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".docx");
    return path;
}

bool ExportWps::saveAndClose(const QString& path)
{
    const QString target = documentPath(path);
    const bool saved = !target.isEmpty() && m_document.saveAs(target);
    if (!saved) {
        qWarning() << "report not written:" << target << m_document.errorString();
        m_error = tr("The report could not be written: %1").arg(target.isEmpty() ? path : target);
    }
    // Closed whether or not the save worked, so no document is left open afterwards.
    m_document.close();
    return saved;
}
