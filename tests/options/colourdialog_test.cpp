// The toolkit's colour dialog, which the gel page's dye opens, speaks the interface's language:
// no English word is left on it in the Chinese interface.
#include "translatorcontrol.h"
#include "useropts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// What the operator reads on the dialog: its title and every shown label and button.
QStringList shownTexts(QWidget* dialog)
{
    QStringList texts{dialog->windowTitle()};
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}

} // namespace

class ColourDialogTest : public QObject {
    Q_OBJECT

private slots:
    void speaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("screenshot");
        QTest::newRow("Chinese") << int(UserOpts::Chinese) << QStringLiteral("选择颜色") << QStringLiteral("zh_colour_dialog.png");
        QTest::newRow("English") << int(UserOpts::English) << QStringLiteral("Select Color") << QStringLiteral("en_colour_dialog.png");
    }

    void speaksTheInterfaceLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, screenshot);
        TranslatorControl translator;
        translator.setEngine(QCoreApplication::instance(), nullptr);
        translator.loadLanguage(language);
        // Opened as the dye opens it: modal, with the controller's title.
        QStringList texts;
        QImage painted;
        // Should the dialog never be found, it is closed so that the test ends with its failure.
        QTimer::singleShot(30000, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QColorDialog*>(QApplication::activeModalWidget()), 10000);
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            texts = shownTexts(dialog);
            painted = dialog->grab().toImage();
            dialog->reject();
        });
        const QColor chosen = QColorDialog::getColor(QColor(0, 118, 255), nullptr,
                                                     QCoreApplication::translate("IC_MainControl", "Select Color"));
        QVERIFY(!chosen.isValid());
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.first(), title);
        QDir().mkpath(QStringLiteral(TAVRILL_SCREENS_DIR));
        QVERIFY(painted.save(QStringLiteral(TAVRILL_SCREENS_DIR "/") + screenshot));
        if (language != UserOpts::Chinese)
            return;
        // Latin letters would be an untranslated word (numbers and "#" stay).
        const QRegularExpression word(QStringLiteral("[A-Za-z]"));
        for (const QString& text : texts)
            QVERIFY2(!word.match(text).hasMatch(), qPrintable(texts.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(ColourDialogTest)
#include "colourdialog_test.moc"
