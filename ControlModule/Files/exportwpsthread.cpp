/*
 * Writes one report document on its own thread. run opens the template through an ExportWps, fills
 * the title, user and date bookmarks, embeds the picture and saves. It stops at the first failing
 * step and emits reportFailed with ExportWps's error text. setExportInfo, and setTemplateFile if
 * needed, are called before start.
 */
#include "exportwpsthread.h"

#include "exportwps.h"
#include "useropts.h"

#include <QDate>

ExportWPSThread::ExportWPSThread(UserOpts* userOpt, QObject* parent)
    : QThread(parent)
    , userOpt(userOpt)
    , m_templateFile(ExportWps::templatePath())
{
}

ExportWPSThread::~ExportWPSThread()
{
    // Blocks until run has returned, so the object is never destroyed while its thread still runs.
    wait();
}

void ExportWPSThread::setExportInfo(const QString& target, const QString& userName, const QString& picture)
{
    imageSaveFileName = target;
    curUserName = userName;
    picturePath = picture;
}

void ExportWPSThread::run()
{
    ExportWps wps;
    if (!wps.openTemplate(m_templateFile)) {
        emit reportFailed(wps.errorText());
        return;
    }
    QString mainTitle, subTitle;
    // Without options, both titles stay empty and their bookmarks receive empty text.
    if (userOpt) {
        userOpt->loadUserOptsByName(UserOpts::OPT_MainTitle);
        userOpt->loadUserOptsByName(UserOpts::OPT_SubTitle);
        mainTitle = userOpt->mainTitle();
        subTitle = userOpt->subTitle();
    }
    // Today's date in fixed yyyy-MM-dd form, independent of the locale.
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    wps.setBookmarkText(QStringLiteral("MainTitle"), mainTitle);
    wps.setBookmarkText(QStringLiteral("SubTitle"), subTitle);
    wps.setBookmarkText(QStringLiteral("UserLabel"), tr("User:"));
    wps.setBookmarkText(QStringLiteral("User"), curUserName);
    wps.setBookmarkText(QStringLiteral("ReportDateLabel"), tr("ReportDate:"));
    wps.setBookmarkText(QStringLiteral("ReportDate"), date);
    // Nothing is written for a report without its picture.
    if (!wps.insertPicture(QStringLiteral("Image"), picturePath)) {
        emit reportFailed(wps.errorText());
        return;
    }
    // The operator must not take an unwritten report as written.
    if (!wps.saveAndClose(imageSaveFileName))
        emit reportFailed(wps.errorText());
}
