// The report document: the template's bookmarks filled, the picture embedded as PNG, a .docx
// package written; the failure path when the template is missing.
#include <gtest/gtest.h>

#include "apppaths.h"
#include "docxdocument.h"
#include "enumobj.h"
#include "exportwps.h"
#include "filesflow.h"
#include "flowcontext.h"
#include "imagesaver.h"
#include "libraryfixture.h"
#include "logcapture.h"
#include "testappdir.h"
#include "useropts.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <opencv2/imgcodecs.hpp>

#include <memory>
#include <zip.h>

namespace {

// The template path comes from a build-time macro. Cases that need the real template copy it, or a
// variant of it, into the rig rather than using it in place.
const QString kTemplate = QStringLiteral(TAVRILL_REPORT_TEMPLATE);

// Writes parts as a zip package (a template variant for a case).
bool writePackage(const QString& path, const QMap<QString, QByteArray>& parts)
{
    int code = 0;
    // With ZIP_CREATE | ZIP_TRUNCATE the package is always made fresh, so a file already at path
    // is replaced, not merged. The libzip error code is received but not reported; the caller only
    // sees false.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        // With a free flag of 0, libzip neither copies nor frees the buffer and reads it when the
        // archive is closed. The bytes in parts must therefore live until zip_close below, which
        // they do because parts outlives this function.
        zip_source_t* source = zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        // A source that failed to be added still belongs to the caller, so it is freed here.
        // zip_discard then drops the archive without writing anything to path.
        if (zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The parts are only written out at zip_close, so its result is the real success of the whole
    // package.
    return zip_close(archive) == 0;
}

// A FilesFlow over a FlowContext whose only device is user options stored in a temporary ini file.
// Its counters and last* fields record every exportFinished and errorCodeChanged signal.
struct Rig {
    Rig()
        : opts(ini.filePath("user.ini"))
    {
        // One title holds non-ASCII text, so the document check can see it arrive intact. Both
        // titles are saved by name to the ini, not only set in memory.
        opts.setMainTitle("Gel documentation");
        opts.setSubTitle("Lab 3 — 凝胶成像");
        opts.saveUserOptsByName(UserOpts::OPT_MainTitle);
        opts.saveUserOptsByName(UserOpts::OPT_SubTitle);
        FlowContext::Devices devices;
        devices.userOpts = &opts;
        // ctx is declared before flow, so flow is destroyed first while the context it was built
        // from still exists.
        ctx = std::make_unique<FlowContext>(devices);
        flow = std::make_unique<FilesFlow>(*ctx);
        // The handler counts each finished export and keeps its arguments, which report() and the
        // tests then read.
        QObject::connect(flow.get(), &FilesFlow::exportFinished,
                         [this](bool ok, const QString& document, const QString& reason) {
                             ++finished;
                             lastOk = ok;
                             lastDocument = document;
                             lastReason = reason;
                         });
        // Every change of the context's error code is counted, so a test can prove a failed report
        // raised no device error.
        QObject::connect(ctx.get(), &FlowContext::errorCodeChanged, [this] { ++errors; });
        // The document folder is made so installTemplate has somewhere to copy to. The template
        // itself may stay absent for the missing-template case.
        QDir().mkpath(AppPaths::appDir() + "/document");
        // The flow uses the rig's copy; TheDefaultTemplateIsBesideTheProgram clears this to fall
        // back to ExportWps::templatePath().
        flow->setReportTemplate(templateFile);
    }
    void installTemplate(const QString& from = kTemplate)
    {
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(templateFile);
        ASSERT_TRUE(QFile::copy(from, templateFile));
    }
    // Writes the picture the report embeds (or, with garbage, a file no decoder reads) and runs
    // one report to target.
    QString report(const QString& target, const char* garbage = nullptr)
    {
        // Each call yields a new path (checked in the last test), so every report writes its own
        // picture file.
        const QString picture = FilesFlow::reportPicturePath();
        if (garbage) {
            QFile file(picture);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        } else {
            // A 120 x 80 three-channel picture; the first test decodes the embedded PNG and
            // compares it with this same picture.
            writeTiff(picture, libraryPicture(120, 80, 3));
        }
        // The count is taken before the export, so the wait is for exactly one more exportFinished
        // and not an earlier one.
        const int before = finished;
        flow->exportReport(target, "operator 1", picture);
        EXPECT_TRUE(waitFor([&] { return finished == before + 1; }, 10000));
        // The path is returned so callers can check the flow removed the picture after the report.
        return picture;
    }

    QTemporaryDir ini;
    QTemporaryDir out;
    UserOpts opts;
    std::unique_ptr<FlowContext> ctx;
    std::unique_ptr<FilesFlow> flow;
    // The rig's own copy: the one beside the program is shared by the tests running at once.
    const QString templateFile = AppPaths::appDir() + "/document/export.dotx";
    int finished = 0;
    int errors = 0;
    bool lastOk = false;
    QString lastDocument;
    QString lastReason;
};

} // namespace

TEST(Report, BookmarksHoldTheTextsAndThePictureIsEmbeddedInADocument)
{
    Rig rig;
    rig.installTemplate();
    const QString target = rig.out.filePath("report 1.docx");
    const QString picture = rig.report(QUrl::fromLocalFile(target).toString());
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_EQ(rig.errors, 0);

    DocxDocument document;
    ASSERT_TRUE(document.open(target)) << document.errorString().toStdString();
    const QMap<QString, QByteArray> parts = document.parts();
    const QString body = QString::fromUtf8(parts.value("word/document.xml"));
    // Each text must appear as a whole text node between '>' and '<', not merely inside a longer
    // run of text.
    for (const QString& text : {QStringLiteral("Gel documentation"), QStringLiteral("Lab 3 — 凝胶成像"),
                                QStringLiteral("User:"), QStringLiteral("operator 1"), QStringLiteral("ReportDate:"),
                                QDate::currentDate().toString("yyyy-MM-dd")})
        EXPECT_TRUE(body.contains(">" + text + "<")) << text.toStdString();
    // Each text sits inside its bookmark, in the template's order.
    EXPECT_LT(body.indexOf("MainTitle"), body.indexOf("Gel documentation"));
    // The main title's text lies between the MainTitle bookmark and the SubTitle bookmark's name,
    // which shows it was placed at its own mark.
    EXPECT_LT(body.indexOf("Gel documentation"), body.indexOf("w:name=\"SubTitle\""));
    EXPECT_TRUE(body.contains("r:embed=\"rIdPicture1\""));
    // The picture is linked through relationship rIdPicture1 to media/picture1.png.
    EXPECT_TRUE(QString::fromUtf8(parts.value("word/_rels/document.xml.rels")).contains("media/picture1.png"));
    const QString types = QString::fromUtf8(parts.value("[Content_Types].xml"));
    EXPECT_TRUE(types.contains("wordprocessingml.document.main+xml"));
    // The package's main content type must be changed from the template type to the document type,
    // or the output would still be a template.
    EXPECT_FALSE(types.contains("template.main"));
    EXPECT_TRUE(types.contains("image/png"));

    const QByteArray png = parts.value("word/media/picture1.png");
    // IMREAD_UNCHANGED keeps the decoded channels as they are, so the comparison with the
    // three-channel source is like for like.
    const cv::Mat embedded = cv::imdecode(std::vector<uchar>(png.begin(), png.end()), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(embedded.empty());
    EXPECT_EQ(embedded.cols, 120);
    EXPECT_EQ(embedded.rows, 80);
    // A NORM_INF of 0 means no pixel differs at all. This holds because PNG is lossless, so the
    // trip through TIFF and PNG keeps every value.
    EXPECT_EQ(cv::norm(embedded, libraryPicture(120, 80, 3), cv::NORM_INF), 0.0);
}

TEST(Report, AMissingBookmarkIsLoggedOnceAndTheRestFilled)
{
    Rig rig;
    LogCapture log;
    DocxDocument source;
    ASSERT_TRUE(source.open(kTemplate));
    QMap<QString, QByteArray> parts = source.parts();
    QByteArray body = parts.value("word/document.xml");
    // The exact empty SubTitle bookmark pair is cut from the body. The assertion on the next line
    // proves the string matched, since a miss would leave the bookmark and test nothing.
    body.replace("<w:bookmarkStart w:id=\"1\" w:name=\"SubTitle\"/><w:bookmarkEnd w:id=\"1\"/>", "");
    ASSERT_FALSE(body.contains("SubTitle"));
    parts.insert("word/document.xml", body);
    const QString variant = rig.out.filePath("variant.dotx");
    // The variant repackages every other part of the template unchanged.
    ASSERT_TRUE(writePackage(variant, parts));
    rig.installTemplate(variant);

    const QString target = rig.out.filePath("report 2.docx");
    rig.report(target);
    // Exactly one "no mark " line: only the missing bookmark is logged, and only once.
    EXPECT_EQ(log.lines().filter("no mark ").size(), 1);
    EXPECT_TRUE(log.contains("no mark SubTitle"));
    DocxDocument document;
    ASSERT_TRUE(document.open(target));
    const QString text = QString::fromUtf8(document.parts().value("word/document.xml"));
    EXPECT_TRUE(text.contains(">Gel documentation<") && text.contains(">operator 1<"));
    // With its bookmark gone, the subtitle text appears nowhere, while the other texts are still
    // filled.
    EXPECT_FALSE(text.contains("凝胶成像"));
}

TEST(Report, AMissingBrokenOrUnwritableReportSaysWhyAndIsNoDeviceError)
{
    Rig rig;
    struct Case {
        const char* name;
        const char* templateContent; // nullptr: no template; "": the real one
        QString target;
        QString reason;
        const char* picture = nullptr; // the picture file's content; nullptr: a real picture
    };
    // The unwritable target has no extension, so the expected reason names it with .docx added.
    // The picture case has no fixed reason, because it depends on the path report() returns.
    const Case cases[] = {
        {"missing template", nullptr, rig.out.filePath("missing.docx"),
         "The report template is missing: " + rig.templateFile},
        {"broken template", "not a package", rig.out.filePath("broken.docx"),
         "The report template cannot be read: " + rig.templateFile},
        {"unwritable target", "", rig.out.filePath("no such folder/report"),
         "The report could not be written: " + rig.out.filePath("no such folder/report.docx")},
        {"unreadable picture", "", rig.out.filePath("pictureless.docx"), QString(), "not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The template is removed on every pass, so a null templateContent really leaves none.
        QFile::remove(rig.templateFile);
        // Non-empty content is written as raw bytes, giving a template file that is not a zip
        // package.
        if (c.templateContent && *c.templateContent) {
            QFile file(rig.templateFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.templateContent);
        } else if (c.templateContent) {
            rig.installTemplate();
        }
        const int errors = rig.errors;
        const QString picture = rig.report(c.target, c.picture);
        EXPECT_FALSE(rig.lastOk);
        // Cases with picture content expect the picture reason built from the path that report()
        // returned.
        EXPECT_EQ(rig.lastReason,
                  c.picture ? "The picture of the report is missing or cannot be read: " + picture : c.reason);
        // A report failure is not a device error: the context keeps NoErr and no errorCodeChanged
        // is emitted.
        EXPECT_EQ(rig.ctx->errorCode(), EnumOBJ::NoErr);
        EXPECT_EQ(rig.errors, errors);
        // Nothing is left behind on failure: not the picture, not the chosen target, and not its
        // .docx form.
        EXPECT_FALSE(QFileInfo::exists(picture));
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_FALSE(QFileInfo::exists(ExportWps::documentPath(c.target)));
    }
}

// The template comes from beside the program, not from the application folder (which the
// tests point elsewhere).
TEST(Report, TheDefaultTemplateIsBesideTheProgram)
{
    EXPECT_EQ(ExportWps::templatePath(), QCoreApplication::applicationDirPath() + "/document/export.dotx");
    Rig rig;
    // The rig's template folder must differ from the program's folder, or this test could not tell
    // which template was used.
    EXPECT_NE(QFileInfo(ExportWps::templatePath()).absolutePath(), QFileInfo(rig.templateFile).absolutePath());
    // An empty template path selects the default, and the rig's copy is removed so it cannot be
    // what gets used.
    rig.flow->setReportTemplate(QString());
    QFile::remove(rig.templateFile);
    const QString target = rig.out.filePath("beside.docx");
    rig.report(target);
    EXPECT_TRUE(rig.lastOk) << rig.lastReason.toStdString();
    // The target already ends in .docx, so the reported document is the target unchanged.
    EXPECT_EQ(rig.lastDocument, target);
    EXPECT_GT(QFileInfo(target).size(), 0);
}

TEST(Report, PicturesOfTwoReportsInOneSecondDifferAndTheDocumentIsAlwaysDocx)
{
    // Two calls in a row differ, so two reports in the same second never share a picture file.
    const QString a = FilesFlow::reportPicturePath();
    const QString b = FilesFlow::reportPicturePath();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith("_ForWPS.tif"));
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QDateTime::currentDateTime().toString("yyyyMMdd")));

    struct Case {
        QString chosen;
        QString written;
    };
    // A URL is decoded (%20 becomes a space), an upper-case .DOCX is kept, and .doc gains .docx. A
    // bare name gains .docx, and an empty choice stays empty.
    const Case cases[] = {
        {"file:///tmp/r%20a.docx", "/tmp/r a.docx"},
        {"/tmp/r.DOCX", "/tmp/r.DOCX"},
        {"/tmp/r.doc", "/tmp/r.doc.docx"},
        {"/tmp/r", "/tmp/r.docx"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportWps::documentPath(c.chosen), c.written) << c.chosen.toStdString();
}
