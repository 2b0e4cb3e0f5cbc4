// The printer of Print Image: it keeps what the printer dialog set from one print to the next,
// a fresh picture-command state brings a fresh printer, and it goes when the application quits.
#include <QApplication>
#include <QPrinter>
#include <QTimer>
#include <QtTest>

#include "exports/qt/picture_commands.h"
#include "exports/qt/picture_support.h"
#include "platform/testing/scripted.h"

class PicturePrinterTest : public QObject {
    Q_OBJECT
    std::unique_ptr<platform::testing::Scripted> scripted;
    // What the printer dialog found in the printer's output file name at each print.
    QStringList seen;

    void answerCancelSettingFile(const QString& file) {
        exports::pictureHooks().printerDialog = [this, file](QPrinter& p) {
            seen << p.outputFileName();
            p.setOutputFileName(file);
            return false;
        };
    }

  private slots:
    void init() {
        scripted = std::make_unique<platform::testing::Scripted>();
        exports::pictureCommandState() = {};
        exports::pictureHooks() = {};
        seen.clear();
    }
    void cleanup() {
        exports::pictureHooks() = {};
        exports::pictureCommandState() = {};
        scripted.reset();
    }

    void keepsTheDialogsChoicesUntilTheStateIsReset() {
        answerCancelSettingFile("/nowhere/kept.pdf");
        exports::printImage();
        exports::printImage();
        exports::pictureCommandState() = {};
        exports::printImage();
        QCOMPARE(seen, QStringList({"", "/nowhere/kept.pdf", ""}));
    }

    void goesWhenTheApplicationQuits() {
        answerCancelSettingFile("/nowhere/kept.pdf");
        exports::printImage();
        QVERIFY(exports::pictureCommandState().printer);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(qApp->exec(), 0);
        QVERIFY(!exports::pictureCommandState().printer);
        // Made afresh at the next print.
        exports::printImage();
        QCOMPARE(seen, QStringList({"", ""}));
    }
};

QTEST_MAIN(PicturePrinterTest)
#include "picture_printer_qtest.moc"
