// What the running main window shows when a crystal cannot be had: a text crystal file whose
// numbers the program would refuse when typed is refused whole, naming the line and the field,
// whichever way it is opened, and the open document stays as it was; a build the engine
// refuses, and faces that enclose no crystal, leave the view, the face count and the status
// line telling one state with the table.
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "views/qt/scene_globals.h"
#include "window_fixture.h"

using windowtest::put;
using windowtest::Window;
namespace fs = std::filesystem;

namespace {

// A face line of a text crystal file.
std::string face(int h, int k, int l, const std::string& d) {
    return std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) + " " + d + "\r\n";
}

std::string textFile(const std::string& title, const std::string& cell,
                     const std::vector<std::string>& faces) {
    std::string text = title + "\r\n" + cell + "\r\n" + std::to_string(faces.size()) + "\r\n";
    for (const auto& f : faces) text += f;
    return text;
}

// An octahedron cut by the cube, the fluorite habit: 14 faces, 28 with a twin.
std::string octahedronWithCube() {
    std::vector<std::string> faces;
    for (int h : {-1, 1})
        for (int k : {-1, 1})
            for (int l : {-1, 1}) faces.push_back(face(h, k, l, "1"));
    for (int a = 0; a < 3; ++a)
        for (int s : {1, -1})
            faces.push_back(face(a == 0 ? s : 0, a == 1 ? s : 0, a == 2 ? s : 0, "1.1"));
    return textFile("Octahedron with cube", "5.463 5.463 5.463 90 90 90 32", faces);
}

// The rhombohedral quartz habit with every distance this many times its own.
std::string quartzTimes(const std::string& factor) {
    // clang-format off
    const int rows[18][3] = {{-1, 0, 0},   {-1, 1, 0},  {0, -1, 0},  {0, 1, 0},   {1, -1, 0},  {1, 0, 0},
                             {-1, 0, -1},  {-1, 1, 1},  {0, -1, 1},  {0, 1, -1},  {1, -1, -1}, {1, 0, 1},
                             {-1, 1, -1},  {-1, 0, 1},  {1, -1, 1},  {1, 0, -1},  {0, -1, -1}, {0, 1, 1}};
    // clang-format on
    std::vector<std::string> faces;
    for (int i = 0; i < 18; ++i) {
        const std::string distance = i < 6 ? "1" : i < 12 ? "2.5" : "2.65";
        faces.push_back(face(rows[i][0], rows[i][1], rows[i][2], distance + factor));
    }
    return textFile("Quartz", "4.913 4.913 5.405 90 90 120 11", faces);
}

// A cube of edge 1 whose centre lies 10,000,000 from the crystal's origin along x: h, k, l, D.
// clang-format off
const char* const kFarCube[6][4] = {{"1", "0", "0", "10000000.5"}, {"-1", "0", "0", "-9999999.5"},
                                    {"0", "1", "0", "0.5"},        {"0", "-1", "0", "0.5"},
                                    {"0", "0", "1", "0.5"},        {"0", "0", "-1", "0.5"}};
// clang-format on
std::vector<std::string> farCubeRows() {
    std::vector<std::string> lines;
    for (const auto& row : kFarCube)
        lines.push_back(std::string(row[0]) + " " + row[1] + " " + row[2] + " " + row[3] + "\r\n");
    return lines;
}

// Everything of the open document a user could see changed or lose.
struct Document {
    std::string title, cell, table, file, status;
    int pointGroup = 0, faces = 0, twin = 0;
    QImage view;
    bool operator==(const Document&) const = default;
};

QImage viewPicture() {
    views::glCanvas->update();
    QApplication::processEvents();
    return views::glCanvas->grabFramebuffer();
}

// Pixels of the view that are not its background.
int drawnPixels() {
    const QImage frame = viewPicture();
    const QRgb ground = frame.pixel(2, 2);
    int drawn = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) drawn += frame.pixel(x, y) != ground;
    return drawn;
}

Document documentOf(Window& win) {
    Document d;
    const auto& c = win.ed->controls();
    d.title = c.tfTIT->text().toStdString();
    for (auto* f : c.tfUC) d.cell += f->text().toStdString() + " ";
    for (int r = 1; r < win.grid()->rowCount(); ++r) {
        for (int col = 2; col <= 5; ++col) d.table += win.cell(r, col) + " ";
        d.table += std::to_string(win.grid()->backColor(r, 1)) + "\n";
    }
    d.file = links::documentState().currentFile;
    d.status = win.status(1) + " | " + win.status(2) + " | " + win.status(3);
    d.pointGroup = c.cmbPG->currentIndex();
    const auto& e = mBFDHQV4::engine();
    d.faces = e.faceCount;
    d.twin = e.twinApplied;
    d.view = viewPicture();
    return d;
}

}  // namespace

class RefusedCrystalsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;
    std::string dir;  // the documents of the test, with "/"

    // doc.qvr, the fluorite habit, opened and twinned: "28 Faces".
    void openTwinnedDocument() {
        put(dir + "doc.qvr", octahedronWithCube());
        win->dialogs.fileAnswers.push_back(dir + "doc.qvr");
        win->choose("mnu1(1)");
        win->makeTwin();
        QCOMPARE(QString::fromStdString(win->status(2)), QString("28 Faces"));
        win->prompts();
    }
    // Opens a document as the user does (No to saving the twin first): by File > Open, by
    // Reload of the open document, or from the Browse page.
    void openBy(const QString& how, const std::string& name) {
        win->dialogs.msgAnswers = {platform::vbNo};
        if (how == "File > Open") {
            win->dialogs.fileAnswers.push_back(dir + name);
            win->choose("mnu1(1)");
        } else if (how == "Reload") {
            QCOMPARE(links::documentState().currentFile, dir + name);
            win->choose("mnu1(3)");
        } else {
            win->w->selectSideTab(2);
            auto* list = win->w->findChild<QTreeWidget*>("FileList1");
            QVERIFY(list);
            win->w->findChild<QAbstractButton*>("cbOPEN")->setChecked(false);
            win->w->findChild<QComboBox*>("cmbFILTER")->setCurrentText("*.*");
            QTreeWidgetItem* row = nullptr;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1).toStdString() == name)
                    row = list->topLevelItem(i);
            QVERIFY2(row, name.c_str());
            list->setCurrentItem(row);
            win->w->findChild<QPushButton*>("btOPEN")->click();
        }
    }
    // Types a table the engine refuses to build: a cube of edge 1 far from its origin.
    void typeFarCube() {
        const char* cell[] = {"1", "1", "1", "90", "90", "90"};
        for (int i = 0; i < 6; ++i) win->cellField(i)->setText(cell[i]);
        win->choose("mnu2(2)");  // Clear Table
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) win->grid()->setTextMatrix(r + 1, c + 2, kFarCube[r][c]);
    }
    void calculate(const QString& how) {
        if (how == "Calculate Shape")
            win->w->toolAction(8)->trigger();
        else
            win->choose("mnu2(0)");  // Recalculate
    }

  private slots:
    void init() {
        win = std::make_unique<Window>();
        dir = win->home.path().toStdString() + "/docs/";
        fs::create_directories(dir);
    }
    void cleanup() { win.reset(); }

    // A file whose numbers the program would refuse when typed is refused whole: the message
    // names its line and the field with what it takes, in typing's words, and the document
    // on view stays as it was, down to its picture, its twin and its edits.
    void refusedFileChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        const std::string cube = "5 5 5 90 90 90";
        // clang-format off
        const std::vector<std::tuple<const char*, std::string, std::string>> files = {
            {"distance past the table",
             textFile("Big", cube, {face(1, 0, 0, "1"), face(-1, 0, 0, "3e38"), face(0, 1, 0, "1"),
                                    face(0, -1, 0, "1"), face(0, 0, 1, "1"), face(0, 0, -1, "1")}),
             "line 5: Distance: a number above 0, up to 32767"},
            {"quartz distances times 1e18", quartzTimes("e18"),
             "line 4: Distance: a number above 0, up to 32767"},
            {"cube far from its origin", textFile("Far", "1 1 1 90 90 90", farCubeRows()),
             "line 4: Distance: a number above 0, up to 32767"},
            {"impossible cell", textFile("Cell", "0.001 30000 7 1 179 90", {face(1, 0, 0, "1")}),
             "line 2: Invalid unit cell parameters"},
            {"cell edge of 0", textFile("Edge", "5 0 5 90 90 90", {face(1, 0, 0, "1")}),
             "line 2: Lattice parameter b: a number above 0, up to 3.402823E+38"},
            {"index past 16 bits", textFile("Index", cube, {face(1, 0, 40000, "1")}),
             "line 4: H K L: three numbers from -32768 to 32767"},
        };
        // clang-format on
        for (const char* how : {"File > Open", "Reload", "Browse Open"})
            for (const auto& [name, text, said] : files)
                QTest::newRow((std::string(how) + ", " + name).c_str())
                    << how << QString::fromStdString(text)
                    << QString::fromStdString(
                           "Error: Input File Format Error\nInput file "
                           "format error in " +
                           said);
    }
    void refusedFileChangesNothing() {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, said);
        put(dir + "refused.qvr", text.toStdString());
        openTwinnedDocument();
        const Document before = documentOf(*win);
        // Reload reads the open document's file again, which now holds the refused numbers.
        if (how == "Reload") put(dir + "doc.qvr", text.toStdString());
        openBy(how, how == "Reload" ? "doc.qvr" : "refused.qvr");
        const auto told = win->prompts();
        QVERIFY(!told.empty());
        QCOMPARE(QString::fromStdString(told.back()), said);
        QVERIFY(documentOf(*win) == before);
        QCOMPARE(QString::fromStdString(win->status(2)), QString("28 Faces"));
        // It is still the edited document it was: New asks before it goes.
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(0)");
        QCOMPARE(win->prompts(), std::vector<std::string>{"Do you want to save edited data?"});
        QVERIFY(documentOf(*win) == before);
    }

    // A build the engine refuses leaves no count of the crystal before it: the view is empty,
    // the count is 0 and the status line says why, while the table holds the rows refused.
    void refusedBuildLeavesNothingOfTheCrystalBefore_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Calculate Shape") << "Calculate Shape";
        QTest::newRow("Recalculate") << "Recalculate";
    }
    void refusedBuildLeavesNothingOfTheCrystalBefore() {
        QFETCH(QString, how);
        openTwinnedDocument();
        QVERIFY(drawnPixels() > 0);
        typeFarCube();
        calculate(how);
        const auto told = win->prompts();
        QCOMPARE(told.size(), size_t(1));
        const std::string why = "The crystal is too small for its distance from the origin";
        QVERIFY2(told[0].starts_with(why), told[0].c_str());
        QVERIFY2(win->status().starts_with(why), win->status().c_str());
        QCOMPARE(QString::fromStdString(win->status(2)), QString("0 Faces"));
        QCOMPARE(win->presentFaces(), 0);
        QCOMPARE(drawnPixels(), 0);
        QCOMPARE(win->cell(2, 5), std::string("-9999999.5"));
        // The same again: nothing of the crystal before comes back.
        calculate(how);
        QCOMPARE(QString::fromStdString(win->status(2)), QString("0 Faces"));
        QCOMPARE(drawnPixels(), 0);
    }

    // Faces that enclose no crystal are told as such, with the side the solid stays open
    // towards; the view is empty and the count 0, after Open and after Calculate Shape.
    void facesThatEncloseNoCrystal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        QTest::newRow("three faces of a cube")
            << QString::fromStdString(
                   textFile("Corner", "5 5 5 90 90 90",
                            {face(1, 0, 0, "1"), face(0, 1, 0, "1"), face(0, 0, 1, "1")}))
            << "These faces do not enclose a crystal: it is open towards (-1 -1 -1)";
        // 198 faces, every one leaning towards +c: a fan with no face below.
        std::vector<std::string> leaning;
        for (int l = 1; l <= 2; ++l)
            for (int h = -5; h <= 5; ++h)
                for (int k = -4; k <= 4; ++k)
                    leaning.push_back(face(h, k, l, std::to_string(1 + std::abs(h) + std::abs(k))));
        QTest::newRow("198 faces leaning one way")
            << QString::fromStdString(textFile("Fan", "5 5 5 90 90 90", leaning))
            << "These faces do not enclose a crystal: it is open towards (0 0 -1)";
    }
    void facesThatEncloseNoCrystal() {
        QFETCH(QString, text);
        QFETCH(QString, said);
        put(dir + "open.qvr", text.toStdString());
        openTwinnedDocument();
        openBy("File > Open", "open.qvr");
        QCOMPARE(win->prompts(), std::vector<std::string>{"Do you want to save edited data?"});
        QCOMPARE(links::documentState().currentFile, dir + "open.qvr");
        for (const char* step : {"opened", "calculated"}) {
            QCOMPARE(QString::fromStdString(win->status()), said);
            QCOMPARE(QString::fromStdString(win->status(2)), QString("0 Faces"));
            QCOMPARE(win->presentFaces(), 0);
            QCOMPARE(drawnPixels(), 0);
            if (std::string(step) == "opened") calculate("Calculate Shape");
        }
        QCOMPARE(win->prompts().size(), size_t(0));
    }
};

QTEST_MAIN(RefusedCrystalsTest)
#include "refused_crystals_gltest.moc"
