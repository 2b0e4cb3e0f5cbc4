// The desktop's boxes and programs: a Yes/No box left unanswered, watched programs run in
// their folder with their arguments whole and their ending reported, and files opened with the
// desktop's program for their type, decided at once and started on their own.
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/qt/qt_services.h"
#include "platform/services.h"
#include "platform/testing/scratch_desktop.h"
#include "platform/testing/scripted.h"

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
        QVERIFY(!platform::dialogs()
                     .inputBox("diffuse light", caption.toStdString(), "0.5 ")
                     .has_value());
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

    // Esc and the close button leave a Yes/No question unanswered, which is not No; the box
    // shows only its two buttons.
    void yesNoBoxLeftUnansweredIsToldApartFromNo_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("Esc") << "Esc" << int(platform::vbCancel);
        QTest::newRow("close button") << "close" << int(platform::vbCancel);
        QTest::newRow("No") << "No" << int(platform::vbNo);
        QTest::newRow("Yes") << "Yes" << int(platform::vbYes);
    }
    void yesNoBoxLeftUnansweredIsToldApartFromNo() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        int shownButtons = 0;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            for (QAbstractButton* b : box->buttons()) shownButtons += b->isVisible();
            if (how == "Esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == "close")
                box->close();
            else
                box->button(how == "No" ? QMessageBox::No : QMessageBox::Yes)->click();
        });
        QCOMPARE(platform::dialogs().msgBox("Reapply Twinning Operators ?",
                                            platform::vbYesNo | platform::vbQuestion),
                 answer);
        QCOMPARE(shownButtons, 2);
    }

    // When the system asks the program to end, the box that is up is answered as its Esc
    // answers it and no later box is shown; a fresh run's boxes ask again.
    void aRequestToEndAnswersTheBoxesUntilAFreshRun() {
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            platform::qt::answerBoxesForTermination();
        });
        const int style = platform::vbYesNoCancel | platform::vbQuestion;
        QCOMPARE(platform::dialogs().msgBox("Do you want to save edited data?", style),
                 int(platform::vbCancel));
        bool shown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shown = true;
                box->close();
            }
        });
        watch.start(10);
        QCOMPARE(platform::dialogs().msgBox("Do you want to save edited data?", style),
                 int(platform::vbCancel));
        QVERIFY(!platform::dialogs().inputBox("Name", "Habitor", "x").has_value());
        QTest::qWait(50);
        QVERIFY(!shown);
        watch.stop();

        platform::qt::resetTermination();
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(platform::dialogs().msgBox("Do you want to save edited data?", style),
                 int(platform::vbNo));
    }

    // The desktop's default program for the type is started on its own, with the whole path:
    // its parent is not this program, and its ending with an error later raises no box.
    void openedWithTheDesktopsProgramOnItsOwn() {
        QTemporaryDir tmp;
        platform::testing::ScratchDesktop xdg(tmp.path().toStdString());
        const std::string mark = xdg.path("mark");
        xdg.script("bin/viewer", "{ echo \"$PPID\"; for a in \"$@\"; do echo \"$a\"; done; } > " +
                                     mark + ".part\nmv " + mark + ".part " + mark +
                                     "\nsleep 0.2\necho end > " + mark + ".end\nexit 3\n");
        xdg.defaultApplication("text/html", xdg.path("bin/viewer") + " --show %f");
        xdg.put("My Page.html", "<html><body>page</body></html>");
        struct Boxes : platform::testing::ScriptedDialogs {
            Boxes() { platform::installDialogs(this); }
            ~Boxes() override { platform::qt::installQtServices(); }
        } dialogs;
        platform::openOnDesktop(xdg.path("My Page.html"));
        QVERIFY(dialogs.shown.empty());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(mark + ".end")), 10000);
        QTest::qWait(100);
        QVERIFY(dialogs.shown.empty());
        QFile f(QString::fromStdString(mark));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].toLongLong() != QCoreApplication::applicationPid(), qPrintable(lines[0]));
        QCOMPARE(lines[1], QString("--show"));
        QCOMPARE(lines[2].toStdString(), xdg.path("My Page.html"));
    }

    // What cannot be opened is told before the call returns, not when some program ends.
    void nothingToOpenItWithIsToldAtOnce_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("page") << "page.html" << "(text/html).";
        QTest::newRow("gone") << "gone.html" << "The file does not exist.";
        QTest::newRow("folder") << "" << "No program on this desktop opens folders.";
        QTest::newRow("address") << "https://www.mindat.org/" << "No program on this desktop opens https addresses.";
        // clang-format on
    }
    void nothingToOpenItWithIsToldAtOnce() {
        QFETCH(QString, target);
        QFETCH(QString, why);
        QTemporaryDir tmp;
        platform::testing::ScratchDesktop xdg(tmp.path().toStdString());
        xdg.put("page.html", "<html></html>");
        const std::string t =
            target.startsWith("https:") ? target.toStdString() : xdg.path(target.toStdString());
        std::vector<std::string> told;
        platform::openOnDesktop(t, [&](const std::string& w) { told.push_back(w); });
        QCOMPARE(told.size(), size_t(1));
        QVERIFY2(QString::fromStdString(told[0]).endsWith(why), told[0].c_str());
        QVERIFY2(QString::fromStdString(told[0]).startsWith(target == "gone.html" ? "The"
                                                                                  : "No program"),
                 told[0].c_str());
    }

    void endingIsReportedWithCodeAndOutput() {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/a folder with blanks";
        QVERIFY(QDir().mkpath(folder));
        int code = -2;
        std::string output;
        const bool started = platform::desktop().startProgramWatched(
            "sh",
            {"-c", "pwd; echo \"$1\"; echo oops >&2; exit 3", "sh", "one argument, \"quoted\""},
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
        QVERIFY(!platform::desktop().startProgramWatched(
            "no-such-program-anywhere", {}, "/", [&](int, const std::string&) { called = true; }));
        QTest::qWait(50);
        QVERIFY(!called);
    }

    void programThatCannotStartIsReportedAsFailed() {
        QTemporaryDir tmp;
        int code = 0;
        std::string output;
        // The folder it should run in is gone by the time it starts.
        QVERIFY(platform::desktop().startProgramWatched(
            "true", {}, (tmp.path() + "/gone").toStdString(), [&](int c, const std::string& o) {
                code = c;
                output = o;
            }));
        QTRY_COMPARE_WITH_TIMEOUT(code, -1, 10000);
        QVERIFY(!output.empty());
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_qtest.moc"
