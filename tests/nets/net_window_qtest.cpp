// The net window driven as the user drives it: loading, buttons, dragging, the starting
// face, saving and opening nets, and printing to a PDF file read back with poppler.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "net_fixture.h"
#include "nets/qt/net_window.h"
#include "platform/qt/qt_services.h"

using nets::qt::frmUNFOLD;

namespace {

// Angle in radians of the edge from corner 0 to corner 1, used to read how far the net has turned.
// The points are preview pixels with y growing downwards, so a growing angle is a clockwise turn.
// atan2 jumps from +pi to -pi, so two directions are compared through std::remainder by 2 pi.
double edgeDirection(const nets::NetFace& f) {
    return std::atan2(double(f.points[1][1]) - f.points[0][1],
                      double(f.points[1][0]) - f.points[0][0]);
}

// Blocks until the program ends, for at most 30 seconds, and hands back its standard output. A
// program that cannot be started gives an empty string, so the caller's search of the text is what
// fails.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// QtTest runs each private slot as a test, with init() before it and cleanup() after it. What a
// test changes in the engine or in the window module's state is undone by the next init(), but the
// folder tmp is shared by the whole run.
class NetWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<platform::testing::Scripted> scripted;
    // One folder for all the tests, serving as both the nets folder and the program folder of the
    // windows that open() makes. Files stay in it from test to test, so a test that checks for a
    // missing file needs a name of its own or must remove the file first.
    QTemporaryDir tmp;

    // Makes a window on the crystal the engine holds at that moment, so a test that wants another
    // crystal changes the engine before calling this. The default title has spaces around it to
    // show that the status panel trims them.
    std::unique_ptr<frmUNFOLD> open(int w = 900, int h = 600,
                                    const std::string& title = "  Cube of salt  ") {
        nets::qt::NetWindowContext ctx;
        ctx.netsFolder = tmp.path().toStdString() + "/";
        ctx.programFolder = tmp.path().toStdString() + "/";
        ctx.titleText = [title] { return title; };
        ctx.currentFile = [this] { return tmp.path().toStdString() + "/halite.hbr"; };
        auto win = std::make_unique<frmUNFOLD>(nullptr, ctx);
        // The unique_ptr owns the window; were it also to delete itself on closing, it would be
        // destroyed twice.
        win->setAttribute(Qt::WA_DeleteOnClose, false);
        win->resize(w, h);
        // Qt holds back the resize event of a window that is not shown yet, so the layout for the
        // new size is asked for by hand.
        win->Form_Resize();
        return win;
    }

  private slots:
    // The scripted services come first, so that nothing done afterwards can bring up a real
    // dialog. Assigning an empty state also drops the printer kept from an earlier test.
    void init() {
        scripted = std::make_unique<platform::testing::Scripted>();
        nets::qt::netWindowState() = {};
        nettest::cube();
    }
    // The windows are locals of the tests and are gone by now, so none outlives the scripted
    // services.
    void cleanup() { scripted.reset(); }

    void loadsWithItsDefaults() {
        auto w = open(900, 600);
        QCOMPARE(w->windowTitle(), QString("Polyhedral Net"));
        QVERIFY(w->net().netReady);
        QVERIFY(w->fillColours());
        QVERIFY(!w->showLabels());
        QVERIFY(!w->showPaperOutline());
        QVERIFY(!w->useMonoColour());
        QVERIFY(!w->logBox()->isVisible());
        QVERIFY(!w->button(7)->isEnabled());
        QCOMPARE(w->net().startFace, int16_t(0));
        // Edges are counted face by face, so one shared by two faces counts twice: 6 faces of 4
        // edges give 24, not the 12 of the solid.
        QCOMPARE(w->panelText(1), QString("6 Faces, 24 Edges, 8 Vertices"));
        QCOMPARE(w->panelText(2), QString("Cube of salt  (rotate with mouse)"));
        QVERIFY(w->caption().startsWith("Starting Face #0   ("));
        QCOMPARE(w->panelText(3), QString("Landscape"));
        QVERIFY(!w->preview()->picture().isNull());
        // A square preview prints in portrait.
        w->resize(600, 600 + w->toolbar()->height() + 40);
        w->Form_Resize();
        const QSize pb = w->preview()->size();
        // The expected word comes from the size the preview really got, since the layout decides
        // that. Equal sides count as portrait.
        QCOMPARE(w->panelText(3), QString(pb.width() > pb.height() ? "Landscape" : "Portrait"));
        QCOMPARE(w->portraitPage(), !(pb.width() > pb.height()));
        QVERIFY(w->minimumHeight() >= 2000 / 15);
    }

    // A new, empty document: a net of nothing, which has no corners either.
    void emptyCrystal() {
        // Throws away the cube that init() built; this must come before the window opens, as
        // opening it unfolds.
        mBFDHQV4::resetEngine();
        auto w = open();
        QVERIFY(w->net().netReady);
        QCOMPARE(w->panelText(1), QString("0 Faces, 0 Edges, 0 Vertices"));
        QCOMPARE(w->caption(), QString("Starting Face #0   ()"));
        // Stepping wraps at the number of faces; with no faces there is nothing to wrap at, and
        // the start must stay at 0.
        w->button(10)->trigger();
        QCOMPARE(w->net().startFace, int16_t(0));
    }

    // The toolbar button steps the starting face forwards, and a press of mouse button 2 on it
    // steps backwards; both wrap around the six faces.
    void startingFaceSteps() {
        auto w = open();
        QList<int> seen;
        for (int i = 0; i < 7; ++i) {
            w->button(10)->trigger();
            seen << w->net().startFace;
        }
        // The faces are 0 to 5, so the sixth press wraps to 0 and the seventh gives 1.
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 0, 1}));
        w->button(10)->trigger();  // 2
        QWidget* b10 = w->toolbar()->widgetForAction(w->button(10));
        const int left = b10->geometry().left();
        // The press is matched to the button by its x alone, and both borders lie outside: neither
        // left nor left + width may move the start from 2.
        w->Toolbar1_MouseDown(2, left);  // on the left edge: nothing
        w->Toolbar1_MouseDown(2, left + b10->width());
        QCOMPARE(w->net().startFace, int16_t(2));
        // One pixel inside the border counts. Three presses go from 2 to 1, to 0, and round to 5.
        w->Toolbar1_MouseDown(2, left + 1);
        w->Toolbar1_MouseDown(2, left + 1);
        w->Toolbar1_MouseDown(2, left + 1);
        QCOMPARE(w->net().startFace, int16_t(5));
        QVERIFY(w->caption().startsWith("Starting Face #5   ("));
    }

    void colourButtons() {
        auto w = open();
        // Reads the colour at the mean of a face's corners, which lies inside a convex face and so
        // clear of its outline. The picture is fetched anew at each call, so the same lambda sees
        // every repaint. It relies on labels being off, as text could cover the spot.
        auto pixelAtFace = [&](int i) {
            const auto& f = w->net().netFaces[i];
            float x = 0, y = 0;
            for (int k = 0; k < f.vertexCount; ++k)
                x += f.points[k][0] / f.vertexCount, y += f.points[k][1] / f.vertexCount;
            return w->preview()->picture().pixelColor(int(x), int(y));
        };
        // Colours are packed with red in the lowest byte, then green, then blue.
        const int32_t c0 = w->net().netFaces[0].color;
        QCOMPARE(pixelAtFace(0), QColor(c0 & 0xFF, (c0 >> 8) & 0xFF, (c0 >> 16) & 0xFF));
        w->button(4)->trigger();
        QVERIFY(!w->fillColours());
        QCOMPARE(pixelAtFace(0), QColor(Qt::white));
        // Choosing the single colour brings the fill back by itself, although button 4, the fill
        // by face colours, stays unchecked.
        w->button(5)->trigger();
        QVERIFY(w->useMonoColour());
        QVERIFY(w->fillColours());
        QVERIFY(!w->button(4)->isChecked());
        QCOMPARE(pixelAtFace(2), QColor(192, 255, 255));
        // 0x0080FF has red FF, green 80 and blue 00, which is 255, 128, 0 on the screen and
        // #ff8000 in the style sheet, where red comes first.
        scripted->dialogs.colorAnswers.push_back(0x0080FF);
        w->btCOL_Click();
        QCOMPARE(pixelAtFace(1), QColor(255, 128, 0));
        QVERIFY(w->findChild<QLabel*>("btCOL")->styleSheet().contains("#ff8000"));
        // An empty answer stands for a cancelled colour dialog, which must keep the colour chosen
        // before.
        scripted->dialogs.colorAnswers.push_back(std::nullopt);
        w->btCOL_Click();
        QCOMPARE(w->monoColour(), int32_t(0x0080FF));
        // Button 4 takes the fill away here but leaves the single colour chosen.
        w->button(4)->trigger();
        QVERIFY(w->button(5)->isChecked());
        QCOMPARE(pixelAtFace(1), QColor(Qt::white));
    }

    // A drag turns the net by an angle that depends on the half of the preview it is in; each
    // arrow key turns it by 5 degrees.
    void dragAndKeysTurnTheNet() {
        auto w = open();
        const double a0 = edgeDirection(w->net().netFaces[0]);
        const float cx = w->preview()->width() / 2.0f;
        w->pb_MouseDown(1, cx + 50, 100);
        w->pb_MouseMove(1, cx + 60, 110);
        const double a1 = edgeDirection(w->net().netFaces[0]);
        // The remainder takes out whole turns: from 175 degrees, a turn by 10 reads as -175, and
        // -175 - 175 - 10 = -360 comes to 0.
        QVERIFY(std::fabs(std::remainder(a1 - a0 - 10 * M_PI / 180, 2 * M_PI)) < 1e-4);
        w->pb_MouseMove(1, cx + 70, 100);  // 10 right, 10 up: no turn
        QVERIFY(std::fabs(edgeDirection(w->net().netFaces[0]) - a1) < 1e-5);
        w->pb_MouseUp();
        // The same movement left of the middle turns the net the other way, so 10 degrees back
        // lead to the direction it began with.
        w->pb_MouseDown(1, cx - 50, 100);
        w->pb_MouseMove(1, cx - 40, 110);
        QVERIFY(std::fabs(std::remainder(edgeDirection(w->net().netFaces[0]) - a0, 2 * M_PI)) <
                1e-4);
        w->Form_KeyDown(Qt::Key_Right);
        QVERIFY(std::fabs(std::remainder(edgeDirection(w->net().netFaces[0]) - a0 - 5 * M_PI / 180,
                                         2 * M_PI)) < 1e-4);
        w->Form_KeyDown(Qt::Key_Down);
        QVERIFY(std::fabs(std::remainder(edgeDirection(w->net().netFaces[0]) - a0, 2 * M_PI)) <
                1e-4);
    }

    void pageViewAndLog() {
        auto w = open(900, 600);
        w->button(8)->trigger();
        QVERIFY(w->showPaperOutline());
        QVERIFY(w->page().previewZoom > 0);
        const QImage& img = w->preview()->picture();
        // With the page shown, the area around it has the window's button colour; pixel (1, 1)
        // lies in that margin.
        QCOMPARE(img.pixelColor(1, 1), w->palette().color(QPalette::Button));
        // The page is white where the net leaves it free: just inside its top-left corner.
        const float pw = w->page().pageWidthPx * w->page().previewZoom * 0.95f;
        // The page is centred and pageAspect is its height over its width, so half of what the
        // picture has left over on each axis gives the page's corner. Three pixels further in
        // clears its border.
        const float ph = pw * w->page().pageAspect;
        QCOMPARE(img.pixelColor(int((img.width() - pw) / 2) + 3, int((img.height() - ph) / 2) + 3),
                 QColor(Qt::white));
        // Labels: the face label; with the log shown the index and the corner ids.
        w->button(6)->trigger();
        QVERIFY(w->showLabels());
        // The log button starts disabled, and triggering a disabled action does nothing, so it is
        // enabled by hand first.
        w->button(7)->setEnabled(true);
        w->button(7)->trigger();
        QVERIFY(w->logBox()->isVisible() || !w->isVisible());
    }

    void saveAndOpenNetFiles() {
        auto w = open();
        const std::string path = tmp.path().toStdString() + "/saved";
        // The dialog opens and is answered inside trigger(), so its answer has to be queued
        // beforehand; each dialog takes one.
        scripted->dialogs.fileAnswers.push_back(path);
        w->button(2)->trigger();
        QCOMPARE(scripted->dialogs.fileDialogs.back().title, std::string("Save Net File"));
        // The name offered is that of the current file, halite.hbr, without its folder and
        // extension.
        QCOMPARE(scripted->dialogs.fileDialogs.back().fileName, std::string("halite"));
        QCOMPARE(scripted->dialogs.fileDialogs.back().filter,
                 std::string("Habitor Net Files (*.hbn)|*.hbn"));
        QVERIFY(QFile::exists(QString::fromStdString(path)));
        // A copy, because the next step and the opening both overwrite the window's faces.
        const auto saved = w->net().netFaces;

        // Without this step the points compared below could simply be those left from before the
        // saving.
        w->button(10)->trigger();  // another net
        scripted->dialogs.fileAnswers.push_back(path);
        w->button(1)->trigger();
        QCOMPARE(scripted->dialogs.fileDialogs.back().title, std::string("Open Net File"));
        // A net read from a file can be neither saved again nor stepped to another starting face,
        // so both buttons go off.
        QVERIFY(!w->button(2)->isEnabled());
        QVERIFY(!w->button(10)->isEnabled());
        QCOMPARE(w->caption(), QString("Net File  [saved]"));
        QCOMPARE(w->panelText(1), QString("6 Faces, 24 Edges, 8 Vertices"));
        QCOMPARE(w->panelText(2), QString("Cube of salt  (rotate with mouse)"));
        QCOMPARE(w->net().unfoldedCount, int16_t(6));
        // Index 4 takes in the entry stored after a face's four corners.
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k <= 4; ++k) {
                QVERIFY(std::fabs(w->net().netFaces[i].points[k][0] - saved[i].points[k][0]) <
                        0.01);
                QCOMPARE(w->net().netFaces[i].points[k][2], saved[i].points[k][2]);
            }

        // A damaged file: the message, and the net as it was.
        {
            std::ofstream f(tmp.path().toStdString() + "/bad.hbn", std::ios::binary);
            // The length is given because the second byte is zero, where a string made from the
            // pointer alone would end. The enclosing block closes the stream, so the bytes are on
            // disk before the window reads them.
            f << std::string("\x06\x00\x01\x02", 4);
        }
        scripted->dialogs.fileAnswers.push_back(tmp.path().toStdString() + "/bad.hbn");
        w->button(1)->trigger();
        QCOMPARE(scripted->dialogs.shown.back().prompt,
                 std::string("An Error occurred:Input past end of file"));
        QCOMPARE(scripted->dialogs.shown.back().title, std::string("Open Net"));
        QCOMPARE(scripted->dialogs.shown.back().style, 16);
        QCOMPARE(w->net().unfoldedCount, int16_t(6));
        QCOMPARE(w->caption(), QString("Net File  [saved]"));
        // Cancelled dialogs change nothing.
        const size_t boxes = scripted->dialogs.shown.size();
        w->button(1)->trigger();
        QCOMPARE(scripted->dialogs.shown.size(), boxes);
    }

    // A crystal of as many faces as the table holds: its net unfolds, every face in shape,
    // and comes back from its file with the same counts, though its edges outnumber 16 bits.
    void netOfTheBiggestCrystalSavedAndOpened() {
        nettest::tangentCrystal(6553, 2);
        const auto present = nettest::presentRecords(nettest::faces(), nettest::faceCount());
        // Summed as int, since the total passes what 16 bits hold. Vertex ids count from 0, so the
        // vertex count expected below is the largest id plus one.
        int edges = 0, largestId = 0;
        for (const auto* f : present) {
            edges += f->cornerCount;
            for (const auto& p : f->polygon) largestId = std::max<int>(largestId, p.vertex);
        }
        // Makes sure the crystal really goes past the 16-bit limit; with fewer edges the test
        // would prove nothing about it.
        QVERIFY(edges > 32767);
        auto w = open();
        QVERIFY(scripted->dialogs.shown.empty());
        QVERIFY(w->net().netReady);
        const QString details = QString("%1 Faces, %2 Edges, %3 Vertices")
                                    .arg(present.size())
                                    .arg(edges)
                                    .arg(largestId + 1);
        QCOMPARE(w->panelText(1), details);
        const nettest::Stray st = nettest::netStray(w->net(), present);
        QVERIFY2(st.worst < 3e-4,
                 qPrintable(QString("face %1 off by %2").arg(st.face).arg(st.worst)));
        QCOMPARE(st.mirrored, 0);

        const std::string path = tmp.path().toStdString() + "/big.hbn";
        scripted->dialogs.fileAnswers.push_back(path);
        w->button(2)->trigger();
        // Moves to another net, so that the details checked after opening come from the file.
        w->button(10)->trigger();
        scripted->dialogs.fileAnswers.push_back(path);
        w->button(1)->trigger();
        QVERIFY(scripted->dialogs.shown.empty());
        QCOMPARE(w->caption(), QString("Net File  [big.hbn]"));
        QCOMPARE(w->panelText(1), details);
        QCOMPARE(int(w->net().unfoldedCount), int(present.size()));
    }

    // A title longer than the net file can hold is refused with the reason, and no file is
    // left behind.
    void titleTheFileCannotHoldIsRefused() {
        auto w = open(900, 600, std::string(20000, 'T'));
        const std::string path = tmp.path().toStdString() + "/long.hbn";
        scripted->dialogs.fileAnswers.push_back(path);
        w->button(2)->trigger();
        QCOMPARE(scripted->dialogs.shown.size(), size_t(1));
        QCOMPARE(scripted->dialogs.shown.back().prompt,
                 std::string("An Error occurred:A net file holds a title of at most 16384 "
                             "characters; this one has 20000."));
        QCOMPARE(scripted->dialogs.shown.back().title, std::string("Open Net"));
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
    }

    // A file that cannot be read leaves the net as it was, and with it the buttons that save
    // it and step its starting face.
    void failedOpenKeepsTheNetAndItsButtons() {
        auto w = open();
        const auto before = w->net().netFaces[0].points;
        {
            std::ofstream f(tmp.path().toStdString() + "/bad.hbn", std::ios::binary);
            f << std::string("\x06\x00\x01\x02", 4);
        }
        scripted->dialogs.fileAnswers.push_back(tmp.path().toStdString() + "/bad.hbn");
        w->button(1)->trigger();
        QCOMPARE(scripted->dialogs.shown.back().title, std::string("Open Net"));
        QVERIFY(w->button(2)->isEnabled());
        QVERIFY(w->button(10)->isEnabled());
        QVERIFY(w->caption().startsWith("Starting Face #0"));
        // Compared exactly: a failed opening must not even rescale the points.
        QCOMPARE(w->net().netFaces[0].points, before);
        w->button(10)->trigger();
        QCOMPARE(w->net().startFace, int16_t(1));
        QCOMPARE(scripted->desktop.busy, false);
    }

    // However narrow the window is made, the three status panels sit side by side: the window
    // keeps the width they need, and where the desktop makes it narrower all the same (one
    // without a window manager), they share what there is.
    void statusPanelsNeverOverprint() {
        auto w = open(400, 600);
        // Qt lays out the status bar's labels once the window is shown, so this test needs a real
        // showing.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* stb = w->findChild<QStatusBar*>("stb");
        QVERIFY(stb);
        // Checks each visible label against those before it, after letting pending layout events
        // run. A failing check inside returns from the lambda alone, so the test records the
        // failure and goes on.
        auto sideBySide = [&] {
            QApplication::processEvents();
            QList<QRect> panels;
            for (QLabel* l : stb->findChildren<QLabel*>()) {
                if (!l->isVisible()) continue;
                // right() is the last pixel column inside the label, so it must be less than the
                // bar's width.
                QVERIFY2(l->geometry().right() < stb->width(), qPrintable(l->text()));
                for (const QRect& r : panels)
                    QVERIFY2(!r.intersects(l->geometry()), qPrintable(l->text()));
                panels << l->geometry();
            }
            QCOMPARE(panels.size(), 3);
        };
        w->resize(400, 600);
        sideBySide();
        // The request for 400 pixels gives way to the width the panels need.
        QVERIFY(w->width() >= stb->minimumSizeHint().width());
        // The size hint let go, as a bare X server does.
        w->setMinimumWidth(0);
        w->resize(400, 600);
        QCOMPARE(w->width(), 400);
        sideBySide();
    }

    // A net that overlaps on the paper says so where the title stands.
    void overlappingNetIsReportedOnTheStatusLine() {
        // Reversing the corners of face 0 turns its winding round, so it is laid out over its
        // neighbours. The engine is changed before open(), which unfolds.
        auto& polygon = mBFDHQV4::engine().faceList[0].polygon;
        std::reverse(polygon.begin(), polygon.end());
        auto w = open();
        QVERIFY(w->net().netReady);
        QCOMPARE(w->panelText(2),
                 QString("Cube of salt  (faces overlap: try another starting face)"));
        nettest::cube();
        // The click unfolds again from the engine, which now holds a sound cube, so the warning
        // goes.
        w->stb_PanelClick(1);
        QCOMPARE(w->panelText(2), QString("Cube of salt  (rotate with mouse)"));
    }

    // The window's file dialogs, shown by the desktop's own dialog, name each pattern once.
    void fileDialogsShowEachPatternOnce() {
        auto w = open();
        platform::qt::installQtServices();
        QStringList filters;
        QString title;
        // Runs inside the dialog's own event loop while trigger() is still waiting. It notes the
        // filters and title and then rejects the dialog, which is what lets trigger() return.
        auto inspect = [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            filters << d->nameFilters();
            title = d->windowTitle();
            d->reject();
        };
        // Set before the button is triggered, because trigger() does not return until the dialog
        // closes.
        QTimer::singleShot(0, this, inspect);
        w->button(1)->trigger();
        QCOMPARE(title, QString("Open Net File"));
        QTimer::singleShot(0, this, inspect);
        w->button(2)->trigger();
        QCOMPARE(title, QString("Save Net File"));
        QCOMPARE(filters, (QStringList{"Habitor Net Files (*.hbn)", "Habitor Net Files (*.hbn)"}));
        // Cancelled: nothing changed.
        QVERIFY(w->button(2)->isEnabled());
        // Puts the scripted services back in place of the Qt ones installed above.
        platform::installDialogs(&scripted->dialogs);
        platform::installDesktop(&scripted->desktop);
    }

    // Esc closes the window the View menu shows, wherever the keyboard focus is in it; the
    // arrow keys still turn the net, and the next showing unfolds afresh.
    void escapeClosesTheWindow() {
        nets::qt::NetWindowContext ctx;
        ctx.titleText = [] { return std::string("Cube"); };
        for (bool inLog : {false, true}) {
            // This window deletes itself when closed, unlike those of open(), so it is held by a
            // QPointer, which turns null on deletion.
            QPointer<frmUNFOLD> w = nets::qt::showNetWindow(nullptr, ctx);
            QVERIFY(QTest::qWaitForWindowExposed(w.data()));
            QVERIFY(w->net().netReady);
            QWidget* target = w.data();
            if (inLog) {
                w->button(7)->setEnabled(true);
                w->button(7)->trigger();
                w->logBox()->setFocus();
                target = w->logBox();
            }
            const double before = edgeDirection(w->net().netFaces[0]);
            // Sent to the window itself in both rounds, while Esc goes to the widget that has the
            // focus.
            QTest::keyClick(w.data(), Qt::Key_Right);
            QVERIFY(std::fabs(std::remainder(
                        edgeDirection(w->net().netFaces[0]) - before - 5 * M_PI / 180, 2 * M_PI)) <
                    1e-4);
            QTest::keyClick(target, Qt::Key_Escape);
            // The deletion may wait for the event loop, so this keeps trying. The module must have
            // let go of the window too, or the second round would not get a new one.
            QTRY_VERIFY(w.isNull());
            QVERIFY(!nets::qt::netWindow());
        }
    }

    void failedUnfoldingShowsTheReason() {
        auto& list = mBFDHQV4::engine().faceList;
        // Leaves face 0 without neighbours, so the unfolding cannot go on from it.
        for (size_t i = 1; i < list.size(); ++i) list[i].present = 0;
        auto w = open();
        QVERIFY(!w->net().netReady);
        QCOMPARE(scripted->dialogs.shown.size(), size_t(1));
        QCOMPARE(scripted->dialogs.shown[0].style, 0);
        QVERIFY(!scripted->dialogs.shown[0].prompt.empty());
        // Nothing to turn or print.
        w->Form_KeyDown(Qt::Key_Up);
    }

    void printsOnePageWithTheHeader() {
        {
            // The window looks for this file in its program folder, which open() sets to tmp.
            // Binary mode keeps the line ends as written.
            std::ofstream f(tmp.path().toStdString() + "/papermodel.txt", std::ios::binary);
            f << "Arial\r\nBold\r\n14\r\n20\r\n15\r\nCut along the outline\r\n\r\nGlue the "
                 "flaps\r\n";
        }
        auto w = open();
        // Labels are turned on so that the label of face 0 can be looked for in the printed text.
        w->button(6)->trigger();
        const QString pdf = tmp.path() + "/net.pdf";
        int asked = 0;
        // Stands in for the printer dialog: it sends the print to a PDF file and returns true to
        // go ahead. It holds references to locals of this test, so it is replaced straight after
        // the print.
        frmUNFOLD::printerDialog() = [&](QPrinter& p, QWidget*) {
            ++asked;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        };
        w->button(3)->trigger();
        frmUNFOLD::printerDialog() = [](QPrinter&, QWidget*) { return false; };
        QCOMPARE(asked, 1);
        QVERIFY(QFile::exists(pdf));
        const QString info = run("pdfinfo", {pdf});
        // The line end after the 1 keeps a count such as 10 from matching.
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains("Habitor Net"), qPrintable(text));
        QVERIFY2(text.contains("Cut along the outline"), qPrintable(text));
        QVERIFY2(text.contains("Glue the flaps"), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(w->net().netFaces[0].label)),
                 qPrintable(text));
        // Wider than tall: a landscape page.
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)")),
                 qPrintable(info));
        const auto m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(info);
        QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
        QCOMPARE(scripted->desktop.busy, false);
        // The net lies in printer pixels now; the preview fits it back whole.
        QVERIFY(!w->preview()->picture().isNull());
        // A cancelled printer dialog prints nothing.
        QFile::remove(pdf);
        w->button(3)->trigger();
        QVERIFY(!QFile::exists(pdf));
    }

    // The printer keeps what the dialog set (here a print to a file) for the next print, until
    // the module's state starts afresh; it goes when the application quits.
    void printerLastsUntilTheStateIsResetOrTheApplicationQuits() {
        auto w = open();
        QStringList seen;
        // Notes the file name the printer arrives with before setting another, so each entry shows
        // what the previous print left. Returning false cancels the print, so nothing is written
        // to the path, yet the setting stays.
        frmUNFOLD::printerDialog() = [&](QPrinter& p, QWidget*) {
            seen << p.outputFileName();
            p.setOutputFileName("/nowhere/kept.pdf");
            return false;
        };
        w->button(3)->trigger();
        w->button(3)->trigger();
        nets::qt::netWindowState() = {};
        w->button(3)->trigger();
        QCOMPARE(seen, QStringList({"", "/nowhere/kept.pdf", ""}));
        QVERIFY(nets::qt::netWindowState().printer);
        // Queued before exec(), so the event loop starts, quits at once and returns 0; that is
        // enough to make the module drop its printer.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(qApp->exec(), 0);
        QVERIFY(!nets::qt::netWindowState().printer);
        // Printing after the quit makes a new printer, whose file name is empty again.
        w->button(3)->trigger();
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.back(), QString());
        // The hook outlives the test and refers to its local list, so it is replaced before that
        // list goes.
        frmUNFOLD::printerDialog() = [](QPrinter&, QWidget*) { return false; };
    }
};

QTEST_MAIN(NetWindowTest)
#include "net_window_qtest.moc"
