// The shell's smaller services on the real main window: the wheel, the about box, the Help
// menu with the update check against a loopback server, and the applet options panel with
// its preview.
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>

#include "exports/applet_options.h"
#include "gzip_bomb.h"
#include "loopback_http.h"
#include "periphery_fixture.h"
#include "platform/qt/transfer_qt.h"
#include "shell/qt/applet_panel.h"
#include "shell/qt/help_menu.h"
#include "shell/qt/splash.h"
#include "shell/qt/web_page.h"
#include "shell/qt/wheel_hook.h"
#include "shell/registry.h"
#include "shell/update_check.h"
#include "views/qt/light_colors.h"

using shell::qt::hooks;
namespace fs = std::filesystem;

// What the update check says of a first line that is no version number, before the text.
const QString kNoVersion =
    "- Update Check Failed -\n\nThe version information does not begin with a version number "
    "(three whole "
    "numbers joined by points, such as 1.4.0):\n\n";

namespace {

// A wheel turn as the system delivers it: handed from the widget under the pointer to its
// parents until one uses it (made-up events would stop at the first widget).
void wheel(QWidget* target, int delta) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // The flag must be set before notify runs: Qt passes a wheel event up the parents for
    // spontaneous events alone, and hands any other straight to the one receiver.
    QSpontaneKeyEvent::setSpontaneous(&e);
    // notify is called directly because sendEvent would clear the spontaneous flag again.
    qApp->notify(target, &e);
}

// Sends one mouse event the way Qt describes real ones: a press names its button and reports it
// held, a move names no button but still reports it held, and a release names the button with none
// held. Code under test that looks at either button() or buttons() therefore sees a consistent
// gesture.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::KeyboardModifiers mods) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, target->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    QApplication::sendEvent(target, &e);
}

// Presses at `at`, moves by `by` and releases; returns how far the window moved.
QPoint drag(QWidget* window, QWidget* target, QPoint at, QPoint by,
            Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The points are local to the target, so once a drag has moved the window the same local point
    // lies further off on the screen. With a move by (30, 20), the release lands (60, 40) from the
    // press in global terms; the result is still (30, 20) as long as the release itself moves
    // nothing. A window that does not drag gives QPoint().
    const QPoint before = window->pos();
    mouse(target, QEvent::MouseButtonPress, at, button, mods);
    mouse(target, QEvent::MouseMove, at + by, button, mods);
    mouse(target, QEvent::MouseButtonRelease, at + by, button, mods);
    // Lets pending window events be handled before the position is read.
    QApplication::processEvents();
    return window->pos() - before;
}

// This copy's applet preview page, as the web view's address ends.
QString previewPageName() {
    // The folders are read on each call, since prepare() sets them up anew for every test. Only
    // the file name is kept, so a comparison does not depend on how the address writes the path.
    return QFileInfo(QString::fromStdString(platform::folders().previewPageFile)).fileName();
}

}  // namespace

// QtTest calls init() and cleanup() around each test function and around each row of its data, so
// every row gets a new window, empty counters and fresh settings. The scratch folder itself lasts
// as long as the test object; prepare() empties its config and data parts. QObject has to stay the
// first base class, as moc requires.
class PeripheryTest : public QObject, public WindowFixture {
    Q_OBJECT
    LoopbackHttp http;
    // Stands in for the message, colour and file dialogs. A test queues answers before the step
    // that asks, then reads what was shown; cleanup() empties both, so counts such as shown.size()
    // start at zero in each row.
    platform::testing::ScriptedDialogs dialogs;
    // One entry for each call of the zoom hook, in order, with the step it was given.
    std::vector<int> zooms;
    int fog = 0;

    // Asked for afresh at each use, because the window is rebuilt for each test and once more
    // within storedSettingsFillThePanel; a kept pointer could belong to the window before.
    shell::qt::AppletPanel* panel() { return shell::qt::appletPanel(); }

    // Runs Help "Check for Update" and returns the dialog's caption and text.
    QPair<QString, QString> updateDialog() {
        // trigger() returns after the modal dialog has closed, and the watch fires from the event
        // loop that runs meanwhile, so capturing these locals by reference holds. Use this only
        // where a dialog must come up, since otherwise the watch would outlive them. Some other
        // modal window is closed and leaves both strings empty, which fails the caller's
        // comparison.
        QString caption, text;
        onModal([&](QWidget* m) {
            auto* d = qobject_cast<shell::qt::dlgUPDATE*>(m);
            if (d) {
                caption = d->windowTitle();
                text = d->ta->toPlainText();
                QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            } else {
                m->close();
            }
        });
        w->menuAction("mnu6(1)")->trigger();
        return {caption, text};
    }

  private slots:
    // The order matters: prepare() resets the settings and folders the window reads while loading,
    // and the hooks are set before open() because the window keeps those it finds. Setting them
    // later would replace what the window had installed.
    void init() {
        prepare();
        hooks() = {};
        zooms.clear();
        fog = 0;
        hooks().zoomInOut = [this](int16_t n) { zooms.push_back(n); };
        hooks().toggleFog = [this] { ++fog; };
        open();
        platform::installDialogs(&dialogs);
    }
    // QtTest runs this after a failed test too, so no unused answers or messages reach the next
    // row. The dialogs are uninstalled before their script is emptied, and the window goes last.
    void cleanup() {
        platform::installDialogs(nullptr);
        dialogs = {};
        close();
    }

    // ---- the wheel ----

    void wheelNotchesZoomOneStepEach() {
        QWidget* canvas = w->control("glxCtl1");
        QVERIFY(shell::qt::isWheelHooked(w));
        wheel(canvas, 120);
        wheel(canvas, -120);
        wheel(canvas, -240);
        // A delta of 120 is one wheel notch. The turn of -240 arrives as two calls with -1, not as
        // one call with -2.
        QCOMPARE(zooms, (std::vector<int>{1, -1, -1, -1}));
        zooms.clear();
        // Seven steps of 40 make 280: the third and the sixth complete a notch, and 40 is left
        // over without a zoom. The whole notches sent before leave no remainder that could shift
        // this count.
        for (int i = 0; i < 7; ++i) wheel(canvas, 40);  // a touchpad's small steps add up
        QCOMPARE(zooms, (std::vector<int>{1, 1}));
    }

    void wheelWhereItBelongsElsewhere() {
        // A browser display shown: the link bar's frame does not use the wheel, the window zooms.
        w->selectDisplayTab(3);
        wheel(w->control("frIE5B"), 120);
        QCOMPARE(zooms, std::vector<int>{1});
        // The face table scrolls itself and the view stays.
        w->selectDisplayTab(1);
        auto* table = qobject_cast<QAbstractScrollArea*>(w->control("grid1"));
        QVERIFY(table);
        // Sent to the viewport, the widget that lies under the pointer in a scroll area. The table
        // uses the event, so it does not travel on up to the window, and zooms still holds just
        // the entry from the link bar.
        wheel(table->viewport(), -120);
        QVERIFY(table->verticalScrollBar()->value() > 0);
        QCOMPARE(zooms, std::vector<int>{1});
    }

    void noZoomWhileMinimisedOrUnhooked() {
        w->showMinimized();
        // The window system reports the changed state later, so the test polls for it; a turn sent
        // too early would still find a normal window.
        QTRY_VERIFY(w->isMinimized());
        wheel(w->control("glxCtl1"), 120);
        QVERIFY(zooms.empty());
        w->showNormal();
        QTRY_VERIFY(!w->isMinimized());
        // 0 takes the hook off and 1 puts it back. The last turn below gives exactly one step,
        // which also shows that the turns ignored before it were not saved up.
        shell::qt::WheelHook(0, w);
        QVERIFY(!shell::qt::isWheelHooked(w));
        wheel(w->control("glxCtl1"), 120);
        QVERIFY(zooms.empty());
        shell::qt::WheelHook(1, w);
        wheel(w->control("glxCtl1"), 120);
        QCOMPARE(zooms, std::vector<int>{1});
    }

    // ---- splash and about ----

    void noticeLineEndsInTheYear() {
        // The year is passed in, so this check does not depend on the clock; the about box test
        // covers the current year.
        QCOMPARE(shell::qt::frmSplash::noticeText(2026),
                 QString("\u00a9 QuarvelSoft 1999 - 2026,"));
    }

    void startupSplashHasNoOwner() {
        shell::qt::frmSplash splash;
        QVERIFY(splash.windowFlags().testFlag(Qt::SplashScreen));
        splash.show();
        QCOMPARE(shell::qt::shownSplash(), &splash);
        // While it is up the about box does not open over it.
        bool modal = false;
        // No dialog is expected, so the watch has to be deleted by hand. The wait of 100 ms gives
        // its 20 ms timer several chances to catch a box that opens late.
        QTimer* watch = onModal([&](QWidget* m) {
            modal = true;
            m->close();
        });
        w->menuAction("mnu6(6)")->trigger();
        QTest::qWait(100);
        delete watch;
        QVERIFY(!modal);
        splash.close();
    }

    void aboutShowsVersionNoticeAndLinksAndIsDragged() {
        DesktopSwap swap;
        // A failed QVERIFY or QCOMPARE inside the lambda returns from the lambda alone. The flag
        // is set after the last check there, so it stays false if one fails early or if the box
        // never opens.
        bool checked = false;
        onModal([&](QWidget* m) {
            auto* s = qobject_cast<shell::qt::frmSplash*>(m);
            QVERIFY(s);
            // Opened from the menu the box has the main window as its parent, unlike the startup
            // splash.
            QCOMPARE(s->parentWidget(), static_cast<QWidget*>(w));
            QCOMPARE(s->Label9->text(), QString("Habitor"));
            QCOMPARE(s->Label6[2]->text(), QString("Version 1.4.0"));
            QVERIFY(s->Label6[1]->text().endsWith(
                " " + QString::number(QDate::currentDate().year()) + ","));
            QCOMPARE(s->Label2->text(), QString("[x]"));
            QCOMPARE(s->Label2->toolTip(), QString("Close"));
            const QString site = QString::fromStdString(shell::webAddresses().makerSite);
            for (QLabel* l : {static_cast<QLabel*>(s->Label9), static_cast<QLabel*>(s->Label6[1]),
                              static_cast<QLabel*>(s->Label6[2])})
                QCOMPARE(l->toolTip(), site);
            QCOMPARE(s->Label9->cursor().shape(), Qt::PointingHandCursor);

            // The surface drags with the left button alone.
            const QPoint surface(s->width() - 60, 30);
            // Makes sure the point is bare surface. With a child widget there, the drags below
            // would not stand for what a user does at that spot.
            QVERIFY(!s->childAt(surface));
            QCOMPARE(drag(s, s, surface, QPoint(30, 20)), QPoint(30, 20));
            QCOMPARE(drag(s, s, surface, QPoint(30, 20), Qt::RightButton), QPoint());
            QCOMPARE(drag(s, s, surface, QPoint(30, 20), Qt::LeftButton, Qt::ShiftModifier),
                     QPoint());
            QCOMPARE(drag(s, s->Image1, QPoint(20, 20), QPoint(30, 20)), QPoint());

            // The clicks go to the scripted desktop, which records the address instead of starting
            // a browser. Both labels must lead to the same site, hence two equal entries.
            QTest::mouseClick(s->Label9, Qt::LeftButton);
            QTest::mouseClick(s->Label6[2], Qt::LeftButton);
            QCOMPARE(swap.desk.opened, (std::vector<std::string>{shell::webAddresses().makerSite,
                                                                 shell::webAddresses().makerSite}));
            checked = true;
            // Closing comes last, because nothing may touch s once the box has gone.
            QTest::mouseClick(s->Label2, Qt::LeftButton);
        });
        w->menuAction("mnu6(6)")->trigger();
        QVERIFY(checked);
        QVERIFY(!QApplication::activeModalWidget());
        // Esc closes it as well.
        onModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
        w->menuAction("mnu6(6)")->trigger();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // ---- Help menu ----

    void contentsOpenTheInstalledManual() {
        DesktopSwap swap;
        w->menuAction("mnu6(0)")->trigger();
        // DIR_EXE already ends in a slash, so the relative path is joined to it directly. This
        // checks the address that is opened; the lines below check separately that a real manual
        // lies beside the test program.
        QCOMPARE(swap.desk.opened,
                 std::vector<std::string>{platform::folders().DIR_EXE + "help/habitor.html"});
        // The build puts the manual beside the program.
        QFile manual(QCoreApplication::applicationDirPath() + "/help/habitor.html");
        QVERIFY(manual.open(QIODevice::ReadOnly));
        QVERIFY(manual.readAll().contains("<title>Habitor"));
    }

    // An equal or older version shows the headline alone, without the notes; a newer one shows the
    // whole file, with CRLF turned into LF. A first line that is not three whole numbers is quoted
    // after the explanation: 1.4 has two, and 1e999 is not a whole number.
    void updateCheckAgainstALoopbackServer_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        QTest::newRow("same") << QByteArray("1.4.0\r\nnothing new") << "- No Update Available -";
        QTest::newRow("older") << QByteArray("1.3.9\r\n") << "- No Update Available -";
        QTest::newRow("newer") << QByteArray("1.4.1\nFaster nets.\nFixed PDF.")
                               << "- Update Available -\n\n1.4.1\nFaster nets.\nFixed PDF.";
        QTest::newRow("malformed") << QByteArray("1.4\r\nnotes") << kNoVersion + "1.4\nnotes";
        QTest::newRow("huge exponent")
            << QByteArray("1e999.0.0\r\nnotes") << kNoVersion + "1e999.0.0\nnotes";
        // Grows to 953 note lines, 40033 bytes in all, to show that the notes of a valid version
        // file are displayed uncut, whereas an unreadable reply is shortened.
        QByteArray notes = "1.5.0\r\n";
        while (notes.size() < 40000) notes += "A release note line of the version file.\r\n";
        QTest::newRow("long notes")
            << notes
            << "- Update Available -\n\n" + QString::fromLatin1(notes).replace("\r\n", "\n");
        // The bytes FC and DF are not valid UTF-8 here and must be read as the single-byte Windows
        // characters. The literal is split before the e because a hex escape takes in all hex
        // digits that follow, and e is one.
        QTest::newRow("windows text") << QByteArray(
                                             "1.5.0\r\nGr\xFC\xDF"
                                             "e")
                                      << "- Update Available -\n\n1.5.0\nGr\u00fc\u00dfe";
    }
    void updateCheckAgainstALoopbackServer() {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        http.file("/version.txt", file, "text/plain");
        // Replaces the closed port that prepare() put in, for this row alone.
        shell::webAddresses().versionFile = http.url("/version.txt").toStdString();
        auto [caption, text] = updateDialog();
        QCOMPARE(caption, QString(" Update Check   (you have version 1.4.0)"));
        QCOMPARE(text, shown);
    }

    // Replies no version can be read from: the check says why in plain words.
    void oddUpdateRepliesSayWhy_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("gzip bomb") << 0 << "(refused as a decompression bomb)";
        QTest::newRow("over a megabyte") << 1 << "The reply is larger than 1 MB";
        QTest::newRow("a byte now and then") << 2 << "(timed out)";
        QTest::newRow("a megabyte of something else") << 3 << " more bytes not shown)";
    }
    void oddUpdateRepliesSayWhy() {
        QFETCH(int, kind);
        QFETCH(QString, said);
        LoopbackHttp::Reply r = LoopbackHttp::reply(200, "text/plain", "1.5.0\r\nnotes");
        if (kind == 0) {
            // 256 MiB of zeros once unpacked, though few bytes on the wire: the refusal has to
            // come from the unpacked size.
            r.body = gzipOfZeros(qint64(256) << 20);
            r.headers = "Content-Encoding: gzip\r\n";
        } else if (kind == 1) {
            // Two MiB of plain body behind a valid version line, so it is the size and not the
            // content that is refused.
            r.body = "1.5.0\r\n" + QByteArray(2 << 20, 'n');
        } else if (kind == 2) {
            // The reply keeps arriving, but slowly enough to outlast the 800 ms deadline set
            // below. It shows that the limit covers the whole transfer and not just a silent
            // connection.
            r.trickleMs = 100;
        } else {
            // Just under the most the check reads, none of it a version file: the dialog shows
            // the start of it.
            r.body.resize(qsizetype(shell::kMaxVersionFileBytes) - 16);
            // Gives values from 2 to 252, so no zero byte can end the text early. The first bytes
            // are 2, 140 and 27, so the reply cannot begin with a version number.
            for (qsizetype i = 0; i < r.body.size(); ++i) r.body[i] = char((i * 7919) % 251 + 2);
        }
        http.serve("/version.txt", r);
        shell::webAddresses().versionFile = http.url("/version.txt").toStdString();
        platform::qt::capTransferDeadline(kind == 2 ? 800 : 0);
        auto [caption, text] = updateDialog();
        // The cap is shared by all transfers, so it is lifted before the checks: one that fails
        // returns at once and would leave it for later tests.
        platform::qt::capTransferDeadline(0);
        QVERIFY2(text.startsWith("- Update Check Failed -"), qPrintable(text.left(200)));
        QVERIFY2(text.contains(said), qPrintable(text.left(200)));
        // Bounds the text in all the rows, above all for the reply of almost a megabyte, of which
        // just the start may appear.
        QVERIFY2(text.size() < 4096, qPrintable(QString::number(text.size())));
    }

    // Esc, or the window's close, stops the check at once: no dialog, a word on the status line.
    void updateCheckStopsAtOnce_data() {
        QTest::addColumn<bool>("closing");
        QTest::newRow("Esc") << false;
        QTest::newRow("the window's close") << true;
    }
    void updateCheckStopsAtOnce() {
        QFETCH(bool, closing);
        // The server runs the user's action when the request arrives, at which point the program
        // is already waiting for the reply.
        http.serve("/version.txt", stoppedByTheUser(w, closing));
        shell::webAddresses().versionFile = http.url("/version.txt").toStdString();
        bool dialogShown = false;
        QTimer* watch = onModal([&](QWidget* m) {
            dialogShown = true;
            m->close();
        });
        w->menuAction("mnu6(1)")->trigger();
        QTest::qWait(100);
        delete watch;
        QVERIFY(!dialogShown);
        // The wait must also give back the normal cursor when it is cut short.
        QVERIFY(!QApplication::overrideCursor());
        // Closing during the wait may take effect after trigger() has returned, so the hidden
        // window is polled for; with Esc the window stays and its status line can be read
        // directly.
        if (closing)
            QTRY_VERIFY(!w->isVisible());
        else
            QCOMPARE(QString::fromStdString(w->panelText(1)), QString("Check for Update stopped"));
    }

    void updateCheckWithoutAServerSaysItFailed() {
        DesktopSwap swap;
        // Listening on port 0 lets the system pick a free port. Closing the server again leaves an
        // address where nobody answers, so the connection is refused quickly.
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost, 0);
        const QString url = QString("http://127.0.0.1:%1/version.txt").arg(gone.serverPort());
        gone.close();
        shell::webAddresses().versionFile = url.toStdString();
        auto [caption, text] = updateDialog();
        QVERIFY2(text.startsWith("- Update Check Failed -"), qPrintable(text));
        QVERIFY(text.contains(url));
        QVERIFY(swap.desk.opened.empty());  // no page opened behind the user's back
        // The dialog's other button opens the download page.
        onModal([](QWidget* m) {
            auto* d = qobject_cast<shell::qt::dlgUPDATE*>(m);
            QTest::mouseClick(d->cmdNextTip, Qt::LeftButton);
            d->close();
        });
        w->menuAction("mnu6(1)")->trigger();
        QCOMPARE(swap.desk.opened, std::vector<std::string>{shell::webAddresses().downloadPage});
    }

    // A long reason wraps inside the box: none of it hides behind a horizontal scroll bar.
    void updateReasonWrapsInTheBox() {
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost, 0);
        // The 300 letters hold no space, so wrapping at word ends would not be enough: the line
        // must also break inside the word.
        const QString url = QString("http://127.0.0.1:%1/%2/version.txt")
                                .arg(gone.serverPort())
                                .arg(QString(300, 'v'));
        gone.close();
        shell::webAddresses().versionFile = url.toStdString();
        // These start at values that fail the checks below, so a dialog that never opened cannot
        // pass.
        int scrollWidth = -1, lines = 0, blocks = 0;
        bool scrollBarShown = true;
        onModal([&](QWidget* m) {
            auto* d = qobject_cast<shell::qt::dlgUPDATE*>(m);
            if (d) {
                // Line counts and scroll ranges are settled when the box is laid out for showing,
                // so they are read after that.
                QTest::qWaitForWindowExposed(d);
                scrollWidth = d->ta->horizontalScrollBar()->maximum();
                scrollBarShown = d->ta->horizontalScrollBar()->isVisible();
                // Each block is one paragraph of the text, and its layout counts the lines it
                // takes on the screen. More lines than blocks means that at least one paragraph
                // was wrapped.
                for (QTextBlock b = d->ta->document()->begin(); b.isValid(); b = b.next()) {
                    ++blocks;
                    lines += b.layout()->lineCount();
                }
                QVERIFY(d->ta->toPlainText().contains(url));
            }
            m->close();
        });
        w->menuAction("mnu6(1)")->trigger();
        QCOMPARE(scrollWidth, 0);
        QVERIFY(!scrollBarShown);
        QVERIFY2(lines > blocks, qPrintable(QString("%1 lines in %2").arg(lines).arg(blocks)));
    }

    // ---- the applet options panel ----

    void applyTakesTheSizesAndShowsThePreview() {
        QLineEdit* width = panel()->tfHTM[0];
        QCOMPARE(width->toolTip(), QString("Width in [Pixel]"));
        // The unit after the number is accepted and dropped: 600px gives 600. A text with no
        // number at all is refused, as unusableSizeIsToldByItsFieldAndKeepsTheSize shows.
        width->setText("600px");
        panel()->tfHTM[1]->setText("400");
        panel()->optHTM[1]->setChecked(true);
        panel()->taHTM->setPlainText("  Quartz, Brazil  ");
        QCOMPARE(w->displayMode(), 1);
        QTest::mouseClick(panel()->btHTM, Qt::LeftButton);
        QCOMPARE(w->displayMode(), 3);
        // A reference to the live options, so the checks after the second Apply see the new values
        // without asking again.
        const auto& a = exports::appletOptions();
        QCOMPARE(a.width, 600);
        QCOMPARE(a.height, 400);
        QVERIFY(a.animate != 0);
        QCOMPARE(a.annotation, std::string("Quartz, Brazil"));
        shell::qt::BrowserView* ie5 = shell::qt::webPage()->ie5();
        // waitForPage notices just those navigations that finish after it is called, so nothing
        // between the click and this line may run the event loop.
        QVERIFY(waitForPage(ie5, previewPageName()));
        const QString html = ie5->evaluate("document.documentElement.outerHTML").toString();
        QVERIFY2(html.contains("Quartz, Brazil"), qPrintable(html.left(400)));
        QVERIFY(html.contains("600"));
        // An empty width applies 0, which the page writer turns into 450 x 350.
        width->clear();
        QTest::mouseClick(panel()->btHTM, Qt::LeftButton);
        // Both sizes fall back together: the height of 400 is given up although only the width was
        // empty.
        QCOMPARE(a.width, 450);
        QCOMPARE(a.height, 350);
        QVERIFY(waitForPage(ie5, previewPageName()));
    }

    void pageColoursAtOnceMonoColourAtApply() {
        const int32_t mono = exports::appletOptions().colors[3];
        // Taken in order, one for each click below; nullopt stands for a cancelled dialog.
        dialogs.colorAnswers = {0x123456, 0x00FF00, std::nullopt};
        QTest::mouseClick(panel()->lbHTM[0], Qt::LeftButton);
        QCOMPARE(exports::appletOptions().colors[0], 0x123456);
        QCOMPARE(views::backColour(panel()->lbHTM[0]), 0x123456);
        QTest::mouseClick(panel()->lbHTM[3], Qt::LeftButton);
        // The label shows the new mono colour at once while the options keep the old one until
        // Apply. The page colour above reached both straight away.
        QCOMPARE(views::backColour(panel()->lbHTM[3]), 0x00FF00);
        QCOMPARE(exports::appletOptions().colors[3], mono);
        QTest::mouseClick(panel()->lbHTM[1], Qt::LeftButton);  // cancelled: nothing changes
        QCOMPARE(views::backColour(panel()->lbHTM[1]), 0);
        // Closing without Apply stores the old mono colour.
        w->close();
        const std::string htm1 = shell::reg::queryValueHKCU(shell::reg::kSettingsKey, "HTM1");
        QVERIFY2(QString::fromStdString(htm1).endsWith(" " + QString::number(mono)), htm1.c_str());
        // 1193046 is 0x123456 in decimal: the page colour is stored without Apply, while the mono
        // colour at the end of the text is the old one.
        QVERIFY(QString::fromStdString(htm1).contains(" 1193046 "));
    }

    // Settings that cannot be written are told, once a run, with the file and why; the next
    // run tells again.
    void settingsThatCannotBeWrittenAreToldOnce_data() {
        // The test does not read this value. The second row is there so that init() starts another
        // run, in which the message must appear again.
        QTest::addColumn<int>("run");
        QTest::newRow("first run") << 1;
        QTest::newRow("next run") << 2;
    }
    void settingsThatCannotBeWrittenAreToldOnce() {
        const QString folder = home.path() + "/config/Habitor";
        QDir(folder).removeRecursively();
        QFile f(folder);  // a file where the settings' folder belongs
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Both saves fail, yet one message is expected.
        w->SaveRegistry();
        w->SaveRegistry();
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(dialogs.shown[0].prompt),
                 "The settings could not be saved in\n" + folder + "/registry.ini\n" + folder +
                     " is a file, not a folder");
        QCOMPARE(dialogs.shown[0].style, platform::vbOKOnly | platform::vbExclamation);
    }

    void storedSettingsFillThePanel() {
        shell::reg::saveSettingHKCU(shell::reg::kSettingsKey, "HTM1",
                                    "640abc 480 1 0 255 65280 16711680 8421504");
        // This deletes the window and clears the hooks but does not call prepare() again, so the
        // stored text is still there when the next window loads. A zoom hook has to be set anew
        // before open().
        close();
        hooks().zoomInOut = [](int16_t) {};
        open();
        // The field shows the stored text as it stands, while the options take the number it
        // begins with: 640abc gives 640. The last two stored numbers appear as the colours of
        // labels 2 and 3.
        QCOMPARE(panel()->tfHTM[0]->text(), QString("640abc"));
        QCOMPARE(exports::appletOptions().width, 640);
        QVERIFY(panel()->optHTM[0]->isChecked());
        QVERIFY(!panel()->optHTM[1]->isChecked());
        QCOMPARE(views::backColour(panel()->lbHTM[2]), 16711680);
        QCOMPARE(views::backColour(panel()->lbHTM[3]), 8421504);
    }

    void backgroundPictureIsCopiedIntoTheHtmlFolder() {
        const QString elsewhere = home.path() + "/pictures/marble.jpg";
        QDir().mkpath(home.path() + "/pictures");
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(200, 180, 150));
        QVERIFY(img.save(elsewhere));
        dialogs.fileAnswers = {elsewhere.toStdString()};
        QTest::mouseClick(panel()->imgHTM, Qt::LeftButton);
        QCOMPARE(dialogs.fileDialogs.back().title, std::string("Select Image File"));
        QCOMPARE(dialogs.fileDialogs.back().initDir, platform::folders().DIR_HTML);
        // The options hold the bare file name, not the path it was chosen from, since the picture
        // now lies in the HTML folder.
        QCOMPARE(exports::appletOptions().bgImage, std::string("marble.jpg"));
        const QString copy = QString::fromStdString(platform::folders().DIR_HTML) + "marble.jpg";
        QVERIFY(QFile::exists(copy));
        QCOMPARE(QFileInfo(copy).size(), QFileInfo(elsewhere).size());
        QVERIFY(!panel()->imgHTM->pixmap().isNull());
        QVERIFY(QFile::exists(elsewhere));

        // Choosing the copy itself leaves it whole.
        const qint64 size = QFileInfo(copy).size();
        // Source and target are now the same file. A copy that first removed or emptied its target
        // would destroy the picture.
        dialogs.fileAnswers = {copy.toStdString()};
        QTest::mouseClick(panel()->imgHTM, Qt::LeftButton);
        QCOMPARE(QFileInfo(copy).size(), size);
        QVERIFY(!QImage(copy).isNull());
        QVERIFY(dialogs.shown.empty());

        // A file that is not a picture changes nothing.
        const QString text = home.path() + "/pictures/notes.jpg";
        // The stream is a temporary, so the file is closed and written out by the end of this
        // statement, before the click reads it. Its name ends in .jpg, so the refusal must come
        // from the content.
        std::ofstream(text.toStdString()) << "not a picture";
        dialogs.fileAnswers = {text.toStdString()};
        QTest::mouseClick(panel()->imgHTM, Qt::LeftButton);
        QCOMPARE(exports::appletOptions().bgImage, std::string("marble.jpg"));
        QVERIFY(!QFile::exists(QString::fromStdString(platform::folders().DIR_HTML) + "notes.jpg"));
    }

    void typingAnAnnotationLeavesTheWindowKeysAlone() {
        // The panel's tab has to be in front, or the field could not take the keyboard focus.
        w->selectSideTab(4);
        panel()->taHTM->setFocus();
        QTRY_VERIFY(panel()->taHTM->hasFocus());
        // The text contains the letter F, which toggles the fog when the window gets it.
        QTest::keyClicks(panel()->taHTM, "fs Fluorite");
        QTest::keyClick(panel()->taHTM, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(panel()->taHTM->toPlainText(), QString("fs Fluorite"));
        QCOMPARE(fog, 0);
        QVERIFY(panel()->taHTM->textCursor().hasSelection());  // Ctrl+A selected the text, not the
                                                               // faces
        w->control("tab1")->setFocus();
        QTRY_VERIFY(!panel()->taHTM->hasFocus());
        // The counterpart to the check above: with the focus elsewhere the same key does reach the
        // window, so the zero before was no accident of a dead key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
        QCOMPARE(fog, 1);
    }

    // A size the page cannot take is told by the field's name and what it takes, and keeps
    // the applied size.
    void unusableSizeIsToldByItsFieldAndKeepsTheSize_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        const QString width = "Applet width: a number from 0 to 32767";
        QTest::newRow("width beyond any size") << 0 << "99999999999" << width;
        QTest::newRow("width 1e999") << 0 << "1e999" << width;
        QTest::newRow("negative height") << 1 << "-5"
                                         << "Applet height: a number from 0 to 32767";
        QTest::newRow("width of letters") << 0 << "abc" << width;
        QTest::newRow("height of letters") << 1 << " px"
                                           << "Applet height: a number from 0 to 32767";
    }
    void unusableSizeIsToldByItsFieldAndKeepsTheSize() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        exports::appletOptions().width = 450;
        exports::appletOptions().height = 350;
        panel()->tfHTM[0]->setText("450");
        panel()->tfHTM[1]->setText("350");
        // Overwrites one of two valid sizes, so the single message can come from the tested field
        // alone.
        panel()->tfHTM[field]->setText(typed);
        // A false result tells the caller not to go on, and neither size is changed, not even the
        // valid one.
        QVERIFY(!panel()->getAppletOptions());
        QCOMPARE(exports::appletOptions().width, 450);
        QCOMPARE(exports::appletOptions().height, 350);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(dialogs.shown[0].prompt), said);
        QCOMPARE(QString::fromStdString(dialogs.shown[0].title), QString("Habitor"));
    }

    // Apply with a size refused writes no page: the preview is not passed off as applied.
    void applyWithARefusedSizeWritesNoPage() {
        const std::string preview = platform::folders().previewPageFile;
        // Known content in the preview's place: if Apply wrote a page after all, the comparison at
        // the end would show it.
        std::ofstream(preview, std::ios::trunc) << "earlier page";
        panel()->tfHTM[0]->setText("abc");
        QTest::mouseClick(panel()->btHTM, Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(dialogs.shown[0].prompt, std::string("Applet width: a number from 0 to 32767"));
        QCOMPARE(w->displayMode(), 1);
        std::ifstream in(preview);
        QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), std::string("earlier page"));
    }
};

// The class is declared in a source file, so the code moc makes for it is included right below;
// without that the test would not link.
HABITOR_WEB_TEST_MAIN(PeripheryTest)
#include "periphery_gltest.moc"
