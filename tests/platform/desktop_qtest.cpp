// The desktop's watched programs: run in their folder with their arguments whole, and their
// ending reported on the user-interface thread with the exit code and the end of their output.
#include <QInputDialog>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/qt/qt_services.h"
#include "platform/services.h"

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::qt::installQtServices(); }
    void cleanupTestCase() {
        platform::installDialogs(nullptr);
        platform::installDesktop(nullptr);
    }

    // A short prompt under a long caption: the box is as wide as the caption needs, so the
    // title bar shows it whole; the answer, and Cancel as no answer, come back as typed.
    void inputBoxShowsItsWholeCaption() {
        const QString caption = "POV-Ray [Material Properties]";
        int width = 0, needed = 0;
        auto answer = [&](bool accept) {
            QTRY_VERIFY(qobject_cast<QInputDialog*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QCOMPARE(box->windowTitle(), caption);
            QFont bold = box->font();
            bold.setBold(true);
            width = box->width();
            // The caption, and room for the title bar's icon and buttons.
            needed = QFontMetrics(bold).horizontalAdvance(caption) + 100;
            box->setTextValue("0.6 0.1 0.4 0.2 0.95");
            accept ? box->accept() : box->reject();
        };
        QTimer::singleShot(0, this, [&] { answer(true); });
        auto typed = platform::dialogs().inputBox("diffuse light", caption.toStdString(), "0.5 ");
        QVERIFY(typed.has_value());
        QCOMPARE(*typed, std::string("0.6 0.1 0.4 0.2 0.95"));
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
        QTimer::singleShot(0, this, [&] { answer(false); });
        QVERIFY(!platform::dialogs().inputBox("diffuse light", caption.toStdString(), "0.5 ").has_value());
    }

    // A busy step inside a busy command (the snapshot inside an export) leaves the pointer
    // busy until the command ends; an end without a start leaves another's pointer alone.
    void busyPointerStaysUntilTheOutermostEnd() {
        auto shape = [] {
            const QCursor* c = QApplication::overrideCursor();
            return c ? c->shape() : Qt::ArrowCursor;
        };
        platform::Desktop& d = platform::desktop();
        d.setBusy(true);
        d.setBusy(true);
        QCOMPARE(shape(), Qt::WaitCursor);
        d.setBusy(false);
        QCOMPARE(shape(), Qt::WaitCursor);
        d.setBusy(false);
        QVERIFY(!QApplication::overrideCursor());
        QApplication::setOverrideCursor(Qt::CrossCursor);
        d.setBusy(false);
        QCOMPARE(shape(), Qt::CrossCursor);
        d.setBusy(true);
        QCOMPARE(shape(), Qt::WaitCursor);
        d.setBusy(false);
        QCOMPARE(shape(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

    void endingIsReportedWithCodeAndOutput() {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/a folder with blanks";
        QVERIFY(QDir().mkpath(folder));
        int code = -2;
        std::string output;
        const bool started = platform::desktop().startProgramWatched(
            "sh", {"-c", "pwd; echo \"$1\"; echo oops >&2; exit 3", "sh", "one argument, \"quoted\""},
            folder.toStdString(), [&](int c, const std::string& o) {
                code = c;
                output = o;
            });
        QVERIFY(started);
        QTRY_COMPARE_WITH_TIMEOUT(code, 3, 10000);
        QCOMPARE(QString::fromStdString(output),
                 QDir(folder).canonicalPath() + "\none argument, \"quoted\"\noops\n");
    }

    void programThatIsNotThereIsRefused() {
        bool called = false;
        QVERIFY(!platform::desktop().startProgramWatched("no-such-program-anywhere", {}, "/",
                                                          [&](int, const std::string&) { called = true; }));
        QTest::qWait(50);
        QVERIFY(!called);
    }

    void programThatCannotStartIsReportedAsFailed() {
        QTemporaryDir tmp;
        int code = 0;
        std::string output;
        // The folder it should run in is gone by the time it starts.
        QVERIFY(platform::desktop().startProgramWatched("true", {}, (tmp.path() + "/gone").toStdString(),
                                                         [&](int c, const std::string& o) {
                                                             code = c;
                                                             output = o;
                                                         }));
        QTRY_COMPARE_WITH_TIMEOUT(code, -1, 10000);
        QVERIFY(!output.empty());
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_qtest.moc"
