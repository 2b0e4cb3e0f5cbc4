// Crystal files from elsewhere as the user brings them in through the running main window:
// the batch conversion to *.hbr, which converts only what reads as a crystal, and the CIF
// import with its point group, its name and the cleaner that refuses a read-only file.
#include "files_window_fixture.h"

using namespace filestest;

class FilesImportTest : public QObject, protected FilesWindow {
    Q_OBJECT

  private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void batchConversionWritesOnlyCrystals() {
        put(dir + "good.qvr", cube("Good", "5"));
        put(dir + "notes.qvr",
            "Notes\r\nbuy milk eggs bread and tea\r\n1\r\nfirst second third fourth\r\n");
        put(dir + "X.HBR", "not a document either");
        put(dir + "pic.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        openByDialog(dir + "good.qvr");
        QCOMPARE(title(), QString("Good"));

        s->dialogs.shown.clear();
        s->dialogs.msgAnswers = {platform::vbYes};
        trigger("mnu4(7)");
        QCOMPARE(lastBox(), std::string("1 Files converted to (*.hbr)\n\n1 skipped:\nnotes.qvr: "
                                        "Input file format error in line 2: Lattice parameter a: "
                                        "a number above 0, up to 3.402823E+38"));
        auto good = mQV4IMPORT::readNativeFile(dir + "good.hbr");
        QVERIFY(good);
        QCOMPARE(good->title, std::string("Good"));
        QCOMPARE(good->nPolygons, int16_t(6));
        QVERIFY(!fs::exists(dir + "notes.hbr"));
        QVERIFY(!fs::exists(dir + "X.hbr"));

        // A folder where the document's type matches nothing: every file is tried, and only
        // the crystal is written (after the question about its existing native file).
        fs::copy_file(dir + "good.qvr", dir + "moved.txt");
        openByDialog(dir + "moved.txt");
        fs::remove(dir + "moved.txt");
        s->dialogs.shown.clear();
        s->dialogs.msgAnswers = {platform::vbYes, platform::vbYes};
        trigger("mnu4(7)");
        const std::string report = lastBox();
        QVERIFY2(report.rfind("1 Files converted to (*.hbr)\n\n2 skipped:\n", 0) == 0,
                 report.c_str());
        QVERIFY2(report.find("\nnotes.qvr: Input file format error in line 2: Lattice parameter "
                             "a:") != std::string::npos,
                 report.c_str());
        QVERIFY2(report.find("\npic.png: Input file format error in line 2") != std::string::npos,
                 report.c_str());
        QVERIFY(!fs::exists(dir + "pic.hbr"));
        QVERIFY(!fs::exists(dir + "X.hbr"));
        QCOMPARE(slurp(dir + "X.HBR"), std::string("not a document either"));

        // Esc stops the run
        fs::remove(dir + "good.hbr");
        openByDialog(dir + "good.qvr");
        s->dialogs.msgAnswers = {platform::vbYes};
        s->desktop.escAfterPolls = 0;
        trigger("mnu4(7)");
        s->desktop.escAfterPolls = -1;
        QCOMPARE(lastBox(), std::string("0 Files converted to (*.hbr)\n\nStopped by Esc."));
        QVERIFY(!fs::exists(dir + "good.hbr"));
    }

    void cifImportTakesThePointGroupAndTheName() {
        fs::copy_file(fixture("nacl.cif"), dir + "nacl.cif");
        fs::copy_file(fixture("calcite.cif"), dir + "calcite.CIF");
        openByDialog(exeFolder() + "Data/Quartz.hbr");
        QCOMPARE(s->frame.panelText(1), std::string("Quartz.hbr"));
        const std::string quartzCell = s->frame.panelText(3);
        openByDialog(dir + "nacl.cif");
        QCOMPARE(pointGroup(), 32);  // F m -3 m
        QCOMPARE(links::documentState().currentFile, dir + "nacl.hbr");
        // the status line names the imported file and its cell, not the document before
        QCOMPARE(s->frame.panelText(1), std::string("nacl.cif"));
        QCOMPARE(s->frame.tooltip, dir + "nacl.cif");
        QVERIFY2(s->frame.panelText(3) != quartzCell &&
                     s->frame.panelText(3).find("5.6402") != std::string::npos,
                 s->frame.panelText(3).c_str());
        // a hexagonal cell after a cubic one: the cubic group does not stay
        openByDialog(dir + "calcite.CIF");
        QCOMPARE(pointGroup(), 13);  // R -3 c on hexagonal axes
        QCOMPARE(cellField(5), QString("120"));
        QCOMPARE(links::documentState().currentFile, dir + "calcite.hbr");
        // Reload has no saved document to read again, and says so: History keeps the CIF at
        // its head
        const QString imported = title();
        s->dialogs.shown.clear();
        trigger("mnu1(3)");
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(s->dialogs.shown[0].prompt,
                 "Nothing to reload: there is no file\n" + dir +
                     "calcite.hbr\nThe crystal is new or imported and has not been saved yet, or "
                     "its file was removed.");
        QCOMPARE(s->dialogs.shown[0].title, std::string("Reload"));
        QCOMPARE(mQV4IMPORT::historyList().entries.front(), dir + "calcite.CIF");
        QVERIFY(!fs::exists(dir + "calcite.hbr"));
        QCOMPARE(title(), imported);
        // Save proposes the CIF's name in the CIF's folder
        s->dialogs.fileAnswers.push_back(std::nullopt);
        trigger("mnu1(2)");
        QCOMPARE(s->dialogs.fileDialogs.back().fileName, std::string("calcite"));
        QCOMPARE(s->dialogs.fileDialogs.back().initDir, dir);

        // the newer symmetry names are read too
        put(dir + "zinc.cif",
            "_chemical_name_mineral Zincite\n_cell_length_a 3.25\n_cell_length_c 5.21\n"
            "_cell_angle_gamma 120\n_space_group_name_H-M_alt 'P 63 m c'\n"
            "loop_\n_atom_site_label\n_atom_site_fract_x\nZn1 0.333\n");
        openByDialog(dir + "zinc.cif");
        QCOMPARE(title(), QString("Zincite"));
        QCOMPARE(pointGroup(), 26);  // 6mm
        put(dir + "hall.cif",
            "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n"
            "_space_group_name_Hall '-P 2ybc'\nloop_\n_atom_site_label\n_atom_site_fract_x\nC1 "
            "0.1\n");
        openByDialog(dir + "hall.cif");
        QCOMPARE(pointGroup(), 5);  // 2/m
        QCOMPARE(cellField(4), QString("100"));
        // rhombohedral axes: the list's trigonal groups are on hexagonal axes, and choosing one
        // would rewrite the cell; the cell stays and no group is claimed
        put(dir + "rhomb.cif",
            "_cell_length_a 5\n_cell_angle_alpha 70\n_space_group_name_H-M_alt 'R -3 m :R'\n"
            "loop_\n_atom_site_label\n_atom_site_fract_x\nC1 0.1\n");
        openByDialog(dir + "rhomb.cif");
        QCOMPARE(pointGroup(), 0);
        QCOMPARE(cellField(3), QString("70"));
        QCOMPARE(cellField(5), QString("70"));
    }

    // A CIF whose cell the fields would refuse, or from whose cell no crystal comes, is judged
    // before anything is taken over: the crystal on view, its title, cell, group, rows, count,
    // status and document stay, and the file does not join History.
    void cifWithoutACrystalChangesNothing_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("box");
        QTest::newRow("angles that close no cell")
            << "_cell_length_a 5\n_cell_angle_alpha 120\n_cell_angle_beta 120\n"
               "_cell_angle_gamma 120\n"
            << "An error occurred reading the CIF file.\n%1\nIts unit cell cannot be used: "
               "Invalid unit cell parameters";
        QTest::newRow("an angle of 180 degrees")
            << "_cell_length_a 5\n_cell_angle_beta 180\n"
            << "An error occurred reading the CIF file.\n%1\nIts unit cell cannot be used: "
               "Angle beta: a number above 0, below 180";
        QTest::newRow("a sheet no crystal is predicted from")
            << "_cell_length_a 100000\n_cell_length_b 100000\n_cell_length_c 0.00001\n"
            << "No crystal could be predicted from the CIF file.\n%1\nOverflow";
    }
    void cifWithoutACrystalChangesNothing() {
        QFETCH(QString, cell);
        QFETCH(QString, box);
        put(dir + "first.qvr", cube("First", "4"));
        openByDialog(dir + "first.qvr");
        const std::string status = s->frame.panelText(1), count = s->frame.panelText(2),
                          cellText = s->frame.panelText(3),
                          document = links::documentState().currentFile;
        const std::string path = dir + "none.cif";
        put(path, "_chemical_name_mineral Nothing\n" + cell.toStdString() +
                      "_symmetry_space_group_name_H-M 'P 1'\n"
                      "loop_\n_atom_site_label\n_atom_site_fract_x\nC1 0.1\n");
        s->dialogs.shown.clear();
        openByDialog(path);
        QCOMPARE(QString::fromStdString(lastBox()), box.arg(QString::fromStdString(path)));
        QCOMPARE(title(), QString("First"));
        for (int i = 0; i < 3; ++i) QCOMPARE(cellField(i), QString("4"));
        for (int i = 3; i < 6; ++i) QCOMPARE(cellField(i), QString("90"));
        QCOMPARE(pointGroup(), 0);
        QCOMPARE(s->frame.panelText(1), status);
        QCOMPARE(s->frame.panelText(2), count);
        QCOMPARE(s->frame.panelText(3), cellText);
        QCOMPARE(links::documentState().currentFile, document);
        QCOMPARE(mQV4IMPORT::historyList().entries.front(), dir + "first.qvr");
        const auto& e = mBFDHQV4::engine();
        QCOMPARE(int(e.faceCount), 6);
        QVERIFY(e.solidValid != 0);
    }

    void cifCleanerRefusesAReadOnlyFile() {
        const std::string path = dir + "ro.cif";
        fs::copy_file(fixture("p1bar_comment.cif"), path);
        const std::string original = slurp(path);
        ::chmod(path.c_str(), 0444);
        put(dir + "first.qvr", cube("First", "4"));
        openByDialog(dir + "first.qvr");
        s->dialogs.shown.clear();
        openByDialog(path);
        QCOMPARE(lastBox(), "An error occurred reading the CIF file.\n" + path +
                                "\nThe file cannot be cleaned: Permission denied");
        QCOMPARE(slurp(path), original);
        QCOMPARE(modeOf(path), 0444u);
        QVERIFY(!fs::exists(path + ".bak"));
        QCOMPARE(title(), QString("First"));
        // writable, it is cleaned once with its own copy beside it, and imported
        ::chmod(path.c_str(), 0644);
        openByDialog(path);
        QCOMPARE(title(), QString("bis(test) compound"));
        QCOMPARE(slurp(path + ".bak"), original);
        QCOMPARE(modeOf(path), 0644u);
    }
};

QTEST_MAIN(FilesImportTest)
#include "files_import_gltest.moc"
