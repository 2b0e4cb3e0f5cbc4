// The face editor with the real 3D view, as a new user meets it: faces typed cell by cell,
// "Recalculate", an extra face that stays absent (tinted), "Auto-Adjust Distances" pulling it
// in. Screenshots of each step go to $HABITOR_SHOTS when set.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "editor/qt/face_editor.h"
#include "engine/links.h"
#include "engine/model.h"
#include "platform/frame.h"
#include "platform/testing/scripted.h"
#include "views/qt/canvas_handlers.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

using namespace mQV4EDITOR;

// Drives the editor by mouse and keys and checks the outcome at three levels: the engine's face
// and vertex counts, the table's tints and the pixels drawn. The widgets are children of win and
// go with it; the scene is held in a global and is deleted separately.
class EditorSceneTest : public QObject {
    Q_OBJECT

    QWidget* win = nullptr;
    QWidget* panel = nullptr;
    views::glxCtl* canvas = nullptr;
    FaceEditor* ed = nullptr;
    EditorControls c;
    int shot = 0;

    // Takes the window's picture and the canvas's framebuffer apart and paints the second over the
    // first at the canvas's place. Without the environment variable it returns before touching the
    // view.
    void snap(const char* name) {
        const QByteArray dir = qgetenv("HABITOR_SHOTS");
        if (dir.isEmpty()) return;
        views::glScene->clinoGraphic();
        QApplication::processEvents();
        QImage img = win->grab().toImage();
        const QImage gl = canvas->grabFramebuffer();
        QPainter p(&img);
        p.drawImage(canvas->geometry().topLeft(), gl);
        p.end();
        // The running number keeps the pictures in the order of the steps, as in 1_cube.png and
        // 2_cube_with_absent_111.png.
        img.save(QString("%1/%2_%3.png").arg(QString(dir)).arg(++shot).arg(name));
    }
    // Clicks a cell and types as a user does, then moves on with Tab-free arrows.
    void typeRow(int row, const char* h, const char* k, const char* l, const char* d) {
        auto* g = c.grid1;
        g->scrollToTop();
        // Table rows count from 1 because row 0 is the header, which the model leaves out, hence
        // row - 1. Column 2 is H, and the four texts fill columns 2 to 5.
        const QPoint p = g->visualRect(g->model()->index(row - 1, 2)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        for (const char* text : {h, k, l, d}) {
            // The old text must be selected so that typing replaces it instead of adding to it;
            // Right then stores it and opens the next cell.
            c.tfGRID->selectAll();
            QTest::keyClicks(c.tfGRID, text);
            QTest::keyClick(c.tfGRID, Qt::Key_Right);
        }
    }
    // Counts the pixels that differ from the one at (2, 2), which is taken as the background. The
    // crystal must leave that corner free, or the count is turned round.
    int litPixels(const QImage& img) {
        int n = 0;
        const QRgb bg = img.pixel(2, 2);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != bg) ++n;
        return n;
    }

  private slots:
    void init() {
        // Engine, links and view state are global, so they are reset before any widget or scene is
        // built on them.
        mBFDHQV4::resetEngine();
        links::resetLinks();
        views::resetViewState();
        views::applyStartDefaults();
        platform::installMainFrame(nullptr);
        win = new QWidget;
        win->resize(900, 600);
        panel = new QWidget(win);
        panel->setGeometry(0, 0, 340, 600);
        canvas = new views::glxCtl(win);
        canvas->setGeometry(340, 0, 560, 600);
        new views::CanvasHandlers(canvas, views::CanvasHandlerOptions{}, win);
        views::glCanvas = canvas;
        // The scene global owns its object: an old one is deleted before a new one takes its
        // place, and cleanup deletes it and clears the pointer.
        delete views::glScene;
        views::glScene = new views::CXXX;
        canvas->start();
        c = createEditorControls(panel);
        // Six fields, 50 wide and 55 apart, run from x = 5 to 330 and so stay inside the panel's
        // width of 340.
        for (int i = 0; i < 6; ++i) c.tfUC[i]->setGeometry(5 + i * 55, 5, 50, 24);
        c.cmbPG->setGeometry(5, 35, 250, 24);
        c.btADD->setGeometry(260, 35, 70, 24);
        c.tfTIT->setGeometry(5, 65, 325, 24);
        c.grid1->setGeometry(5, 95, 330, 500);
        EditorHooks h;
        // The hooks are the editor's way to the view. Here they reach the real scene, so a
        // recalculation ends in a new picture.
        h.setBFDHData = [] { views::glScene->setBFDHData(); };
        h.setCellFrameData = [] { views::glScene->setCellFrameData(); };
        h.zoomOrtho = [] { views::glScene->zoomOrtho(); };
        h.Refresh = [] { views::glScene->Refresh(); };
        ed = new FaceEditor(c, h, win);
        ed->createEditMenu(win);
        ed->initEditor();
        ed->initPointGroupList();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        // The canvas gets its OpenGL context only once the window is shown, so the tests must wait
        // for it before grabbing a framebuffer.
        QTRY_VERIFY(canvas->isValid());
    }
    void cleanup() {
        // The window goes first, and the canvas with it, while the scene still exists.
        delete win;
        delete views::glScene;
        views::glScene = nullptr;
        links::resetLinks();
    }

    // Faces copied in one running copy are pasted in another through the desktop clipboard.
    void facesCrossBetweenRunningCopies() {
        // The offscreen platform keeps its clipboard inside the process, so a second process could
        // not see it.
        if (QGuiApplication::platformName() == "offscreen") QSKIP("needs a desktop clipboard");
        typeRow(1, "1", "2", "3", "1.5");
        // A click in column 0 ticks the row, and copying takes ticked rows only.
        QTest::mouseClick(c.grid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          c.grid1->visualRect(c.grid1->model()->index(0, 0)).center());
        QVERIFY(ed->copyFacesToClipboard());
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(), {"--print-clipboard"});
        // The polling wait keeps this process's event loop running. On desktops where the owner of
        // the clipboard hands over its text on request, a blocking wait would leave the reader
        // without an answer.
        QTRY_VERIFY_WITH_TIMEOUT(reader.state() == QProcess::NotRunning, 15000);
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()),
                 QString("HBRCOPY\r\n 1 2 3 1.5 255 255 255\r\n"));

        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {"--hold-clipboard", "HBRCOPY\r\n 2 0 1 4 10 20 30\r\n"});
        QByteArray out;
        // The output is added up over the tries, since each read takes away what it returns and
        // "ready" may arrive in pieces. Pasting must wait for it.
        QTRY_VERIFY_WITH_TIMEOUT((out += holder.readAllStandardOutput()).contains("ready"), 15000);
        QVERIFY(ed->pasteFacesFromClipboard());
        // Row 1 already holds a face, so the pasted one goes to row 2.
        QCOMPARE(c.grid1->textMatrix(2, 2) + c.grid1->textMatrix(2, 3) + c.grid1->textMatrix(2, 4) +
                     " " + c.grid1->textMatrix(2, 5),
                 std::string("201 4"));
        // A colour number keeps red in its lowest byte, so the text's 10 20 30 becomes 10 + 20 *
        // 256 + 30 * 65536.
        QCOMPARE(c.grid1->backColor(2, 1), 10 | (20 << 8) | (30 << 16));
        // Killed only after the paste, because the text may live in the holder's process.
        holder.kill();
        holder.waitForFinished();
    }

    void cubeThenOctahedronThenCutCorner() {
        // The frame is a local object, so it is taken out again at the end of the test before it
        // goes out of scope.
        platform::testing::RecordingFrame frame;
        platform::installMainFrame(&frame);
        const char* cube[6][3] = {{"1", "0", "0"},  {"-1", "0", "0"}, {"0", "1", "0"},
                                  {"0", "-1", "0"}, {"0", "0", "1"},  {"0", "0", "-1"}};
        for (int i = 0; i < 6; ++i) typeRow(i + 1, cube[i][0], cube[i][1], cube[i][2], "1");
        c.tfTIT->setText("Cube");
        ed->mnu2_Click(0);
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 6);
        QCOMPARE(int(mBFDHQV4::getVertexCount()), 8);
        canvas->redraw();
        const int cubePixels = litPixels(canvas->grabFramebuffer());
        QVERIFY(cubePixels > 1000);
        snap("cube");

        // (1 1 1) at 2 lies beyond every corner: absent, tinted, reported.
        typeRow(7, "1", "1", "1", "2");
        ed->mnu2_Click(0);
        // In a cubic cell the corner of this cube lies sqrt(3) = 1.732 from the centre along
        // [111]; a plane at distance 2 does not reach it.
        QCOMPARE(c.grid1->backColor(7, 5), 0xC8C8FF);
        QCOMPARE(frame.panelText(1), std::string("1 absent: 7 "));
        snap("cube_with_absent_111");

        // Auto-adjust pulls it in until it cuts the corner.
        ed->mnu2_Click(10);
        QCOMPARE(c.grid1->backColor(7, 5), 0xFFFFFF);
        // The cut takes away one corner and puts a triangle there: 8 - 1 + 3 = 10 vertices.
        QCOMPARE(int(mBFDHQV4::getVertexCount()), 10);
        canvas->redraw();
        snap("corner_cut");

        // An octahedron: Clear Table, eight {111} faces.
        ed->mnu2_Click(2);
        int row = 1;
        for (const char* h : {"1", "-1"})
            for (const char* k : {"1", "-1"})
                for (const char* l : {"1", "-1"}) typeRow(row++, h, k, l, "1");
        ed->mnu2_Click(0);
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 8);
        // Four faces meet in each corner of an octahedron. They must give one vertex, not several
        // close together, for the count to be 6.
        QCOMPARE(int(mBFDHQV4::getVertexCount()), 6);
        canvas->redraw();
        QVERIFY(litPixels(canvas->grabFramebuffer()) > 1000);
        snap("octahedron");
        platform::installMainFrame(nullptr);
    }
};

// Started by the test as the second running copy: prints the clipboard's text, or holds a
// text on the clipboard for a few seconds.
int main(int argc, char** argv) {
    // Built in all three modes, because the clipboard needs a running application object.
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--print-clipboard") {
        std::fputs(QGuiApplication::clipboard()->text().toUtf8().constData(), stdout);
        return 0;
    }
    if (mode == "--hold-clipboard" && argc > 2) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
        std::fputs("ready\n", stdout);
        // Standard output is a pipe here and is buffered; without the flush the waiting test would
        // not see "ready" until this process ends.
        std::fflush(stdout);
        // The event loop must run for the text to be served to others. The timer ends the process
        // even if the test that started it is gone.
        QTimer::singleShot(5000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    EditorSceneTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "editor_scene_gltest.moc"
