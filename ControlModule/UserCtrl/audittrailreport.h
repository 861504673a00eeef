#pragma once
// The audit-trail report: an A4 PDF of audit rows under a page header (logo, title, applicant,
// export time, page number), a summary line on the first page and a table of id, module,
// content, handler and time.

#include <QString>
#include <QStringList>
#include <QVariantList>

class QFontMetrics;

class AuditTrailReport {
public:
    // rows: maps with "m_id", "module", "content", "handler", "operatingTime" (missing keys print
    // empty). fileName: a "file:" URL or a local path. The file is written beside its final name
    // and renamed into place, so a failed export leaves any older file as it was. The content
    // column wraps onto as many lines as it needs (an audit record is never shortened). Returns
    // false when the file cannot be written, with the cause in reason (when given): the folder
    // missing or read-only, the disk full, the file in use; pages (when given) receives the
    // page count.
    static bool write(const QString& fileName, const QVariantList& rows, const QString& infoStr,
                      const QString& applicant, int* pages = nullptr, QString* reason = nullptr);

    // The local path of a file URL; any other text is taken as a path already.
    static QString localPath(const QString& fileName);
    // text shortened with an ellipsis to fit maxWidth in metrics.
    static QString elided(const QString& text, const QFontMetrics& metrics, int maxWidth);
    // text broken into lines of at most maxWidth in metrics, at word boundaries where there
    // are any (Chinese breaks between characters); one empty line for an empty text.
    static QStringList wrapped(const QString& text, const QFontMetrics& metrics, int maxWidth);
};
