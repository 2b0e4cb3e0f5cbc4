// Opening crystal files in the running main window as the user meets it: the open dialog's
// filters, documents opened after another crystal (centre, samples, status bar, table, title,
// twins), files the program cannot open, the start document, settings a previous run left
// broken, and a home folder the cipher control cannot name.
#include "files_window_fixture.h"

using namespace filestest;

// Drives the main window through its own menus and dialogs and checks what the user then sees
// against what the engine holds. A test writes small crystal files into dir, opens them with
// openByDialog, and reads back the title, cell fields, face table and status panels. Answers for
// save dialogs and message boxes are queued in s before the command that asks for them, and the
// boxes shown are read from s afterwards. The engine, view and document states are shared and
// replaced by the next open, so values to be compared later are taken first. Tests about settings
// or folders close the window, change the surroundings and make it again.
class FilesOpeningTest : public QObject, protected FilesWindow {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function and once more for each data row, so no row
    // builds on the one before it.
    void init() { start(); }
    // Runs after a failed check too: QVERIFY and QCOMPARE return from the test at once, and
    // anything to be undone has to be undone here.
    void cleanup() { finish(); }

    // The real Open dialog names each kind of file once, and the text files' kind lists them.
    void openDialogShowsEachFiltersPatternsOnce() {
        // One file of each text kind and one native file; the text filter must list the first
        // three and leave out d.hbr.
        for (const char* name : {"a.qvr", "b.hkl", "c.txt", "d.hbr"})
            put(dir + name, cube("Cube", "5"));
        // The scripted dialogs make way for the Qt ones, so that the menu command brings up a real
        // QFileDialog to look into.
        s.reset();
        platform::qt::installQtServices();
        QStringList filters, textFiles;
        QTimer driver;
        // The command does not return while the modal dialog is open, so the dialog is read from a
        // timer that fires inside its event loop. Until a file dialog is the active modal widget,
        // the lambda returns and tries again 50 ms later.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!fd) return;
            // The waits below process events; a timer still running would enter this lambda again
            // in the middle of its work.
            driver.stop();
            filters = fd->nameFilters();
            fd->setDirectory(QString::fromStdString(dir));
            // Index 2 is the text files' filter. The size check keeps a shortened filter list from
            // being indexed past its end, and the comparison after the dialog then reports it.
            if (filters.size() > 2) fd->selectNameFilter(filters[2]);
            // Looked up by the object name inside Qt's own dialog. If it is not found, rows()
            // gives 0, the loop below adds nothing and the final comparison fails without a null
            // access.
            auto* list = fd->findChild<QAbstractItemView*>("listView");
            // The dialog reads the folder on its own time.
            auto rows = [list] { return list ? list->model()->rowCount(list->rootIndex()) : 0; };
            (void)QTest::qWaitFor([&] { return rows() >= 3; }, 5000);
            // Three rows may be reached while the listing is still changing; the extra pause lets
            // a wrongly listed fourth file show up as well.
            QTest::qWait(100);
            for (int r = 0; r < rows(); ++r)
                textFiles << list->model()->index(r, 0, list->rootIndex()).data().toString();
            // Closes the dialog without choosing a file, which lets trigger() return; otherwise
            // the test would hang there.
            fd->reject();
        });
        driver.start(50);
        trigger("mnu1(1)");
        QTRY_VERIFY(!filters.isEmpty());
        driver.stop();
        // Set again before the comparisons, so that s is not left null when one of them fails and
        // returns.
        s = std::make_unique<Scripted>();
        QCOMPARE(filters,
                 QStringList({"Habitor Files (*.hbr)", "Crystallographic Information File (*.cif)",
                              "Quarvel Files (*.hkl *.qvr *.txt)", "All Files (*.*)"}));
        // The view's own order is not under test, so the names are sorted before they are
        // compared.
        textFiles.sort();
        QCOMPARE(textFiles, QStringList({"a.qvr", "b.hkl", "c.txt"}));
    }

    // Save as the user does it: File > Save, the name typed into the dialog.
    void saveAs(const std::string& path) {
        // The answer has to be queued before the command runs, because the save dialog takes it
        // during trigger(). Qt Test does not run this slot as a test, since it has a parameter. A
        // failed check here leaves only saveAs; the calling test is marked failed but goes on.
        s->dialogs.fileAnswers.push_back(path);
        trigger("mnu1(2)");
        QVERIFY2(fs::exists(path), path.c_str());
    }

    // The axes start at the crystal's own origin: an opened document's centre is the one its
    // own solid had, not the one of the crystal computed before it.
    void openedDocumentHasItsOwnCentre() {
        put(dir + "offset.qvr",
            "Offset\r\n5 5 5 90 90 90\r\n6\r\n1 0 0 1\r\n-1 0 0 3\r\n0 1 0 2\r\n"
            "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1.5\r\n");
        put(dir + "other.qvr",
            "Other\r\n5 5 5 90 90 90\r\n6\r\n1 0 0 4\r\n-1 0 0 1\r\n0 1 0 1\r\n"
            "0 -1 0 2\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        openByDialog(dir + "offset.qvr");
        // Noted while the imported crystal is on view; the reopened document has to give the same
        // centre and axis ends.
        const auto own = mBFDHQV4::engine().solidCentre;
        const auto axes = views::viewState().axisEnds;
        // Halfway between opposite faces: x runs from -3 to 1, giving -1; y from -1 to 2, giving
        // 0.5; z from -1.5 to 1, giving -0.25.
        QVERIFY(near(own, {-1, 0.5f, -0.25f}));
        saveAs(dir + "offset.hbr");

        // This crystal's centre, (1.5, -0.5, 0), differs from the first one's in all three
        // coordinates, so a centre left over from it cannot pass for the right one.
        openByDialog(dir + "other.qvr");
        QVERIFY(near(mBFDHQV4::engine().solidCentre, {1.5f, -0.5f, 0}));
        openByDialog(dir + "offset.hbr");
        QCOMPARE(title(), QString("Offset"));
        QVERIFY(near(mBFDHQV4::engine().solidCentre, own));
        for (int a = 0; a < 3; ++a)
            QVERIFY2(near(views::viewState().axisEnds[a], axes[a]), std::to_string(a).c_str());
    }

    // Every sample installed with the program opens as the crystal its source describes:
    // title, cell, point group and every face row, with a solid in which every face shows.
    void everySampleOpensAsItsSource() {
        const fs::path sources = fs::path(HABITOR_TEST_DATA) / ".." / ".." / "samples" / "sources";
        auto* grid = w->findChild<mQV4EDITOR::FaceGrid*>();
        QVERIFY(grid);
        int seen = 0;
        for (const auto& entry : fs::recursive_directory_iterator(sources)) {
            if (entry.path().extension() != ".qvr") continue;
            // The path below the sources folder is kept and only the extension changes:
            // SampleSetC/Albite.qvr stands for Data/SampleSetC/Albite.hbr.
            const std::string rel =
                fs::relative(entry.path(), sources).replace_extension(".hbr").string();
            // The source is parsed here by hand, so the expected values do not depend on the
            // program's own reader.
            std::ifstream in(entry.path());
            std::string wanted, cellLine, line;
            std::getline(in, wanted);
            // getline leaves the carriage return of a CRLF line in place, and the title is
            // compared exactly. The number lines need no such care, as stoi stops at it and the
            // stream treats it as white space.
            if (!wanted.empty() && wanted.back() == '\r') wanted.pop_back();
            std::getline(in, cellLine);
            std::getline(in, line);
            const int n = std::stoi(line);
            std::istringstream cell(cellLine);
            float value[6];
            int group = 0;
            for (float& v : value) cell >> v;
            // The group is an optional seventh number: when the line ends after the six cell
            // values, the extraction fails and group keeps its 0, the value for no group.
            cell >> group;

            s->dialogs.shown.clear();
            openByDialog(exeFolder() + "Data/" + rel);
            QVERIFY2(s->dialogs.shown.empty(), (rel + ": " + lastBox()).c_str());
            QCOMPARE(title().toStdString(), wanted);
            // The fields hold text, so the numbers are compared with a small tolerance and not for
            // equality.
            for (int i = 0; i < 6; ++i)
                QVERIFY2(std::fabs(cellField(i).toFloat() - value[i]) < 1e-4f,
                         (rel + " cell " + std::to_string(i)).c_str());
            QVERIFY2(pointGroup() == group, rel.c_str());
            QCOMPARE(int(mBFDHQV4::engine().faceCount), n);
            for (int r = 1; r <= n; ++r) {
                std::getline(in, line);
                std::istringstream face(line);
                std::string hkld[4];
                for (auto& x : hkld) face >> x;
                // Table rows count from 1, and h, k, l and the distance stand in columns 2 to 5,
                // hence 2 + k.
                for (int k = 0; k < 4; ++k)
                    QVERIFY2(std::fabs(std::stof(grid->textMatrix(r, 2 + k)) - std::stof(hkld[k])) <
                                 1e-5f,
                             (rel + " row " + std::to_string(r)).c_str());
                // The engine's face list counts from 0, so table row r is face r - 1. A face that
                // is listed but cut off by the others has present at 0 and fails here.
                QVERIFY2(mBFDHQV4::engine().faceList[size_t(r - 1)].present != 0,
                         (rel + " face " + std::to_string(r) + " absent").c_str());
            }
            ++seen;
        }
        // Without this floor, a sources folder holding no .qvr files would pass with nothing
        // checked.
        QVERIFY(seen >= 10);
    }

    // The cell of an opened document is shown beside the face count, readable in full.
    void statusBarShowsTheOpenedCell() {
        // Status texts now go to the real window, whose label can be measured; the other tests
        // read them from the scripted frame.
        platform::installMainFrame(w);
        auto* panel = w->findChild<QLabel*>("stb.panel3");
        QVERIFY(panel);
        for (const std::string name : {"Data/Quartz.hbr", "Data/SampleSetC/Albite.hbr"}) {
            openByDialog(exeFolder() + name);
            QCOMPARE(w->panelText(3), mBFDHQV4::getCellText());
            // The text agreeing with the engine is not enough, as both could be empty or stale;
            // each sample must also show a number from its own cell.
            QVERIFY2(w->panelText(3).find(name == "Data/Quartz.hbr" ? "4.913" : "8.144") !=
                         std::string::npos,
                     w->panelText(3).c_str());
            // Lets pending layout work finish, so that the width measured below is the one on
            // screen.
            QApplication::processEvents();
            QVERIFY(panel->isVisible());
            QVERIFY2(panel->contentsRect().width() >=
                         panel->fontMetrics().horizontalAdvance(panel->text()),
                     w->panelText(3).c_str());
        }
    }

    // An opened document's table starts at its first row, also once the table takes the focus
    // (the current cell is where the table scrolls back to).
    void openedTableStartsAtItsFirstRow() {
        put(dir + "many.qvr",
            "Many\r\n5 5 5 90 90 90\r\n6\r\n1 0 0 1\r\n-1 0 0 1\r\n0 1 0 1\r\n"
            "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        auto* grid = w->findChild<mQV4EDITOR::FaceGrid*>();
        for (const std::string name : {"many.qvr", "many.hbr"}) {
            // The native file is made from the crystal that the first pass opened, so many.qvr has
            // to come first in the list.
            if (name == "many.hbr") saveAs(dir + name);
            openByDialog(dir + name);
            QVERIFY2(grid->row() == 1, name.c_str());
            grid->setFocus();
            // Does what the focus would do: scrolls to the current cell, which would move the
            // table if that cell were further down.
            grid->scrollTo(grid->currentIndex());
            // The view counts rows from 0, so row 0 at the top edge is the same row that
            // grid->row() calls 1.
            QCOMPARE(grid->rowAt(0), 0);
        }
    }

    // A title longer than its box shows its beginning after every kind of open, not its end.
    void openedTitleShowsItsBeginning() {
        const std::string longTitle =
            "Quartz SiO2, left-handed, prism and positive and negative rhombohedra";
        put(dir + "long.qvr",
            longTitle + "\r\n4.9 4.9 5.4 90 90 120\r\n2\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        put(dir + "long.cif",
            "_chemical_name_mineral '" + longTitle +
                "'\n_cell_length_a 4.9\n_cell_length_c 5.4\n"
                "_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'P 32 2 1'\n"
                "loop_\n_atom_site_label\n_atom_site_fract_x\nSi1 0.47\n");
        auto* box = w->findChild<QLineEdit*>("tfTIT");
        // Guards the test itself: in a box wide enough for the whole title, the cursor's place
        // would change nothing on view.
        QVERIFY(box->fontMetrics().horizontalAdvance(QString::fromStdString(longTitle)) >
                box->width());
        for (const std::string name : {"long.qvr", "long.hbr", "long.cif"}) {
            if (name == "long.hbr") saveAs(dir + name);
            // A line edit scrolls to keep its cursor in sight, and setting its text moves the
            // cursor to the end. Starting from 3 makes sure that the 0 expected below was set by
            // the open.
            box->setCursorPosition(3);
            openByDialog(dir + name);
            QCOMPARE(title().toStdString(), longTitle);
            QVERIFY2(box->cursorPosition() == 0, name.c_str());
        }
    }

    // A reflection twin saved, opened, saved again and opened again: both files hold the same
    // two individuals, and every opened face belongs to the individual it had.
    void reopenedTwinSavesBothIndividuals() {
        // The corner of this cube lies about 1.73 from the centre along (1 1 1), so a face at
        // distance 5 never touches it: it keeps its row but is no part of the solid.
        put(dir + "cube.qvr",
            "Cube\r\n5 5 5 90 90 90\r\n7\r\n1 1 1 5\r\n1 0 0 1\r\n-1 0 0 1\r\n"
            "0 1 0 1\r\n0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        openByDialog(dir + "cube.qvr");
        QToolBar* tb = w->toolbar();
        QWidget* b = tb->widgetForAction(w->toolAction(19));
        // A right click over tool 19, sent to the toolbar itself, brings up the twin dialog.
        QTest::mouseClick(tb, Qt::RightButton, {},
                          QPoint(b->x() + b->width() / 2, b->height() / 2));
        auto* d = w->findChild<mQV4EDITOR::dlgTWIN*>();
        QVERIFY(d && d->isVisible());
        d->opTWIN[2]->click();
        d->tfPlane[0]->setText("1");
        d->tfPlane[1]->setText("1");
        d->tfPlane[2]->setText("0");
        d->chkComposition->setChecked(false);
        d->OKButton->click();
        // A reference to the one shared engine, so the opened lambda sees whichever document was
        // opened last, while the individuals vector keeps the state from before the first save.
        const auto& e = mBFDHQV4::engine();
        QCOMPARE(int(e.faceCount), 13);  // the (1 1 1) face is absent: six copies
        std::vector<int16_t> individuals;
        for (int f = 0; f < e.faceCount; ++f) individuals.push_back(e.faceList[f].individual);
        auto opened = [&] {
            std::vector<int16_t> now;
            for (int f = 0; f < e.faceCount; ++f) now.push_back(e.faceList[f].individual);
            return now;
        };

        saveAs(dir + "twin.hbr");
        openByDialog(dir + "twin.hbr");
        QCOMPARE(opened(), individuals);
        saveAs(dir + "twin again.hbr");
        openByDialog(dir + "twin again.hbr");
        QCOMPARE(opened(), individuals);

        // Read straight from disk, so that the comparison covers what was written and not what the
        // engine holds.
        const auto first = mQV4IMPORT::readNativeFile(dir + "twin.hbr");
        const auto second = mQV4IMPORT::readNativeFile(dir + "twin again.hbr");
        QVERIFY(first && second);
        QCOMPARE(int(first->nIndividuals), 2);
        QCOMPARE(int(second->nIndividuals), 2);
        QCOMPARE(second->vertices, first->vertices);
        QCOMPARE(second->rows, first->rows);
        for (size_t p = 0; p < first->polygons.size(); ++p)
            QCOMPARE(second->polygons[p].indices, first->polygons[p].indices);
        // the copies' rows are their sources': face 7 is the copy of face 1, (1 0 0) at 1
        QCOMPARE(first->row(7, 0), 1.0f);
        // The copy keeps its source's indices: mirrored in (1 1 0), the direction of (1 0 0) would
        // become (0 -1 0), but the row still says 1 0 0. Column 3 is the distance.
        QCOMPARE(first->row(7, 1), 0.0f);
        QCOMPARE(first->row(7, 3), 1.0f);
    }

    void filesThatCannotBeOpenedSayWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("count past the table")
            << "many.qvr"
            << "Error: Too many faces: the file holds 32767, at most 32756 can be read";
        // Kept in 16 bits, 40000 would turn into -25536; the message has to give the count as the
        // file states it.
        QTest::newRow("count past 16 bits")
            << "more.qvr"
            << "Error: Too many faces: the file holds 40000, at most 32756 can be read";
        QTest::newRow("too large")
            << "huge.qvr"
            << "Error: The file is too large (200 MB; at most 16 MB are read)";
        QTest::newRow("missing") << "gone.qvr"
                                 << "Error: File not found";
        // Native files have their own limit, 64 MB against 16 MB for text, and the message names
        // the file.
        QTest::newRow("native too large")
            << "huge.hbr"
            << "Unable to open huge.hbr\nThe file is too large (200 MB; at most 64 MB are read)";
        QTest::newRow("broken") << "broken.qvr"
                                << "Error: Input File Format Error\nInput file format error in "
                                   "line 4: a face needs h, k, l and a distance";
        QTest::newRow("cell past a float")
            << "bigcell.qvr"
            << "Error: Input File Format Error\nInput file format error in line 2: Lattice "
               "parameter a: a number above 0, up to 3.402823E+38";
        QTest::newRow("distance past a float")
            << "bigface.qvr"
            << "Error: Input File Format Error\nInput file format error in line 5: Distance: a "
               "number above 0, up to 32767";
    }

    void filesThatCannotBeOpenedSayWhy() {
        QFETCH(QString, name);
        QFETCH(QString, said);
        // A good crystal comes first, so that there is something for a failed open to damage.
        put(dir + "before.qvr", cube("Before", "5"));
        openByDialog(dir + "before.qvr");
        put(dir + "many.qvr", "Many\r\n5 5 5 90 90 90\r\n32767\r\n1 0 0 1\r\n");
        put(dir + "more.qvr", "More\r\n5 5 5 90 90 90\r\n40000\r\n1 0 0 1\r\n");
        put(dir + "broken.qvr", "Broken\r\n5 5 5 90 90 90\r\n2\r\n1 0\r\n");
        put(dir + "bigcell.qvr", "Big\r\n1e999 5 5 90 90 90\r\n2\r\n1 0 0 1\r\n-1 0 0 1\r\n");
        put(dir + "bigface.qvr", "Big\r\n5 5 5 90 90 90\r\n2\r\n1 0 0 1\r\n-1 0 0 4e38\r\n");
        for (const char* big : {"huge.qvr", "huge.hbr"}) {
            put(dir + big, "Huge\r\n");
            // 200u << 20 bytes is 200 MB, above both the text and the native limit.
            fs::resize_file(dir + big, 200u << 20);  // sparse: nothing is written
        }
        // Taken as the field shows it before the failing open, so the check does not depend on how
        // the number is written.
        const std::string grid0 = w->findChild<QLineEdit*>("tfUC(0)")->text().toStdString();
        s->dialogs.shown.clear();
        openByDialog(dir + name.toStdString());
        QCOMPARE(QString::fromStdString(lastBox()), said);
        // the whole file was read and checked before anything changed
        QCOMPARE(title(), QString("Before"));
        QCOMPARE(cellField(0).toStdString(), grid0);
        QCOMPARE(mBFDHQV4::engine().faceCount, int16_t(6));
    }

    void startDocumentProblemsAreTold() {
        put(dir + "recent.qvr", cube("Recent", "5"));
        // Something already stands at the save target, so the save has a file to replace; the
        // queued vbYes agrees to that.
        put(dir + "recent.hbr", "x");
        openByDialog(dir + "recent.qvr");
        s->dialogs.fileAnswers.push_back(dir + "recent.hbr");
        s->dialogs.msgAnswers = {platform::vbYes};
        trigger("mnu1(2)");
        // The third case is a quoted path with a space that arrives as two arguments: they are
        // joined by a space and the quotes dropped, giving "gone too.hbr".
        const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
            {{dir}, "Unable to open " + dir + "\nThis is a folder, not a crystal document."},
            {{dir + "gone.hbr"}, "Unable to open " + dir + "gone.hbr\nFile not found"},
            {{"\"" + dir + "gone", "too.hbr\""},
             "Unable to open " + dir + "gone too.hbr\nFile not found"}};
        for (const auto& [args, said] : cases) {
            s->dialogs.shown.clear();
            shell::qt::openStartFile(w, args);
            QVERIFY(!s->dialogs.shown.empty());
            QCOMPARE(s->dialogs.shown.front().prompt, said);
            // and the most recent document opens as it would have
            QCOMPARE(links::documentState().currentFile, dir + "recent.hbr");
        }
        // a document that exists opens without a word
        s->dialogs.shown.clear();
        shell::qt::openStartFile(w, {dir + "recent.hbr"});
        QVERIFY(s->dialogs.shown.empty());
    }

    // Where a value cannot be used, the expected numbers are the fallbacks: left 600, width 13500
    // and applet width 450.
    void brokenSettingsDoNotStopTheStart_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("width");
        QTest::addColumn<int>("appletWidth");
        QTest::newRow("left overflows")
            << "WNDO=1e999  450  13500  9600" << 600.f << 13500.f << 450;
        QTest::newRow("width past any screen")
            << "WNDO=600  450  1e30  9600" << 600.f << 13500.f << 450;
        QTest::newRow("applet width overflows")
            << "HTM1=1e999 350 0 0 1 2 3 4" << 600.f << 13500.f << 450;
        // 1e300 is a finite double, so a check for overflow while reading would let it through; it
        // fails only as an integer.
        QTest::newRow("applet width past 32 bits") << "HTM1=1e300" << 600.f << 13500.f << 450;
        // None of these equals a fallback, so the row fails if usable settings are reset along
        // with broken ones.
        QTest::newRow("good values stay")
            << "WNDO=300  200  12000  9000\nHTM1=640 480 1 0 1 2 3 4" << 300.f << 12000.f << 640;
    }

    void brokenSettingsDoNotStopTheStart() {
        QFETCH(QString, lines);
        QFETCH(float, left);
        QFETCH(float, width);
        QFETCH(int, appletWidth);
        // The settings are put in place while no window exists, and the window made afterwards has
        // to start from them.
        closeWindow();
        put((home->path() + "/config/Habitor/registry.ini").toStdString(),
            "[Software\\QuarvelSoft\\HBR]\nPATH=" + exeFolder() + "Habitor\n" +
                lines.toStdString() + "\n");
        makeWindow();
        w->showRestored();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->settings().placement[0], left);
        QCOMPARE(w->settings().placement[2], width);
        QCOMPARE(exports::appletOptions().width, appletWidth);
    }

    // The cipher control is handed scratch paths as Windows-1252 text: with a home folder of
    // Cyrillic letters the scratch folder moves to one it can name, and documents in that home
    // folder still save and open.
    void homeFolderTheCipherCannotName() {
        closeWindow();
        const QString cyr = home->path() + QString::fromUtf8("/Пользователь");
        QDir().mkpath(cyr);
        // Both XDG variables are cleared as well, since they could name a scratch folder outside
        // the Cyrillic home and the case would not arise.
        qputenv("HOME", cyr.toUtf8());
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        platform::initFolders(exeFolder());
        const std::string tmp = platform::folders().TMP;
        // Cyrillic letters have no place in Windows-1252, so a scratch path below the new home
        // would fail here.
        QVERIFY2(com::ansiRepresentable(tmp), tmp.c_str());
        QVERIFY2(tmp.rfind((home->path() + "/tmp/").toStdString(), 0) == 0, tmp.c_str());
        // Only the owner may enter the scratch folder, also when it has moved.
        QCOMPARE(modeOf(tmp), 0700u);
        makeWindow();
        const std::string docs = cyr.toStdString() + "/Документы/";
        put(docs + "кварц.qvr", cube("Quartz", "4.9"));
        openByDialog(docs + "кварц.qvr");
        s->dialogs.fileAnswers.push_back(docs + "кварц.hbr");
        trigger("mnu1(2)");
        // With no message at all, an empty string is compared and the test fails cleanly; back()
        // on an empty list would be undefined.
        QCOMPARE(s->frame.messages.empty() ? std::string() : s->frame.messages.back().first,
                 std::string("Saved кварц.hbr"));
        // Another crystal in between, so that the title Quartz at the end can only come from the
        // saved file.
        put(docs + "other.qvr", cube("Other", "3"));
        openByDialog(docs + "other.qvr");
        s->dialogs.shown.clear();
        openByDialog(docs + "кварц.hbr");
        QVERIFY2(s->dialogs.shown.empty(), lastBox().c_str());
        QCOMPARE(title(), QString("Quartz"));
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(FilesOpeningTest)
#include "files_opening_gltest.moc"
