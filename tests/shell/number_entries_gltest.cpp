// One table of unusable numbers typed into every numeric entry of the program, through the
// real main window and the real dialogs: each answers with the program's error message and
// changes nothing.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <map>

#include "editor/qt/add_face_dialog.h"
#include "editor/qt/angle_dialog.h"
#include "editor/qt/color_key_dialog.h"
#include "editor/qt/form_editor_dialog.h"
#include "engine/qt/bfdh_options_dialog.h"
#include "window_fixture.h"

using windowtest::Window;

namespace {

struct BadValue {
    const char* name;
    const char* text;
};
const BadValue kBadValues[] = {
    {"overflow", "1e999"},
    {"beyond a float", "1e39"},
    {"forty digits", "1234567890123456789012345678901234567890"},
    {"underflow", "1e-400"},
    {"NaN text", "NaN"},
    {"empty", ""},
};

// Everything a refused entry must leave as it was.
struct Snapshot {
    std::vector<std::string> texts;
    std::vector<int32_t> colours;
    int16_t faces = 0;
    int present = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Window& win) {
    Snapshot s;
    for (int r = 1; r <= 40; ++r) {
        for (int c = 2; c <= 5; ++c) s.texts.push_back(win.cell(r, c));
        s.colours.push_back(win.grid()->backColor(r, 1));
    }
    for (int i = 0; i < 6; ++i) s.texts.push_back(win.cellField(i)->text().toStdString());
    s.faces = mBFDHQV4::engine().faceCount;
    s.present = win.presentFaces();
    return s;
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// A check inside an entry that answers whether it ran.
#define CHECK(cond) QTest::qVerify(static_cast<bool>(cond), #cond, "", __FILE__, __LINE__)

// One entry: puts the value where the user types it and runs the command that reads it.
// Returns false when the value is one the entry has a documented use for.
using Entry = std::function<bool(Window&, const QString& value)>;

template <class D>
D* modeless(Window& win) {
    D* d = win.w->findChild<D*>();
    if (!d || !d->isVisible()) return nullptr;
    return d;
}

// A field of the edit-form dialog, read at Replace Form: nothing of the table goes.
Entry editFormField(int field) {
    return [field](Window& win, const QString& v) {
        if (field == 0 && v.isEmpty()) return false;  // Replace Form waits for three characters
        win.choose("mnu2(18)");
        auto* d = modeless<mQV4EDITOR::dlgEditForm>(win);
        if (!d) return true;
        d->tfHKL[static_cast<size_t>(field)]->setText(field == 0 ? v + " 1 0" : v);
        d->bt[1]->click();
        CHECK(d->isVisible());
        d->reject();
        return true;
    };
}

// A field of the BFDH options, read at OK: the dialog stays open with what was typed.
Entry bfdhField(int field) {
    return [field](Window& win, const QString& v) {
        win.whenShown<dlgBFDH>([field, v](dlgBFDH* d) {
            d->Text1[static_cast<size_t>(field)]->setText(v);
            d->OKButton->click();
            QVERIFY(d->isVisible());
            d->CancelButton->click();
        });
        win.choose("mnu2(8)");
        return true;
    };
}

const std::vector<std::pair<const char*, Entry>>& entries() {
    static const std::vector<std::pair<const char*, Entry>> list = {
        {"face table",
         [](Window& win, const QString& v) {
             if (v.isEmpty()) return false;  // a cleared cell keeps its number
             win.press(2, 5);
             auto* ed = win.ed->controls().tfGRID;
             QTest::keyClicks(ed, v);
             QTest::keyClick(ed, Qt::Key_Return);
             return true;
         }},
        {"cell field",
         [](Window& win, const QString& v) {
             typeInto(win.cellField(1), v);
             QTest::keyClick(win.cellField(1), Qt::Key_Return);
             return true;
         }},
        {"add-face distance",
         [](Window& win, const QString& v) {
             win.whenShown<mQV4EDITOR::dlgHKL>([v](mQV4EDITOR::dlgHKL* d) {
                 d->tfHKL[0]->setText("1 1 1");
                 d->tfHKL[1]->setText(v);
                 d->bt[1]->click();
                 QVERIFY(d->isVisible());
                 d->reject();
             });
             win.ed->controls().btADD->click();
             return true;
         }},
        {"add-face hkl",
         [](Window& win, const QString& v) {
             win.whenShown<mQV4EDITOR::dlgHKL>([v](mQV4EDITOR::dlgHKL* d) {
                 d->tfHKL[0]->setText("1 " + v + " 1");
                 QTest::keyClick(d->tfHKL[0], Qt::Key_Return);  // Create Form
                 QVERIFY(d->isVisible());
                 QCOMPARE(d->ta->toPlainText(), QString());
                 d->reject();
             });
             win.ed->controls().btADD->click();
             return true;
         }},
        {"add-face form row",
         [](Window& win, const QString& v) {
             win.whenShown<mQV4EDITOR::dlgHKL>([v](mQV4EDITOR::dlgHKL* d) {
                 d->swap_Click();
                 d->tff[0]->setText("1 1 0 1.5");
                 d->tff[1]->setText("1 0 0 " + v);
                 if (v.isEmpty()) d->tff[1]->setText("1 0 0 " + QString("NaN"));
                 d->bt[3]->click();
                 QVERIFY(d->isVisible());
                 d->tff[0]->clear();
                 d->tff[1]->clear();
                 d->reject();
             });
             win.ed->controls().btADD->click();
             return true;
         }},
        {"edit-form distance", editFormField(1)},
        {"edit-form hkl", editFormField(0)},
        {"colour key",
         [](Window& win, const QString& v) {
             win.choose("mnu2(19)");
             auto* d = modeless<mQV4EDITOR::dlgEBSDColors>(win);
             if (!d) return true;
             const auto colours = d->formColours;
             d->tf[0]->setText(v + " 0 1");
             d->bt[0]->click();  // Get Colors
             CHECK(d->formColours == colours);
             d->reject();
             return true;
         }},
        {"angle calculator",
         [](Window& win, const QString& v) {
             win.whenShown<mQV4EDITOR::dlgANGLE>([v](mQV4EDITOR::dlgANGLE* d) {
                 d->input[0][0]->setText(v + " 0 0");
                 d->input[0][1]->setText("1 1 0");
                 d->btCalc[0]->click();
                 QCOMPARE(d->output[0]->text(), QString());
                 d->reject();
             });
             win.choose("mnu3(8)");
             return true;
         }},
        {"twin dialog",
         [](Window& win, const QString& v) {
             auto* d = win.twinDialog();
             if (!d) return true;
             d->opTWIN[1]->click();
             d->tfAxis[0]->setText("1");
             d->tfAngle->setText(v);
             d->OKButton->click();
             CHECK(d->isVisible());
             CHECK(mBFDHQV4::engine().twinApplied == 0);
             d->CancelButton->click();
             return true;
         }},
        {"scale factor",
         [](Window& win, const QString& v) {
             win.dialogs.inputAnswers = {v.toStdString()};
             win.choose("mnu2(11)");
             return true;
         }},
        {"distance slider",
         [](Window& win, const QString& v) {
             // The slider's own number is always usable; what it shifts is the table's.
             if (v == "NaN" || v.isEmpty()) return false;
             win.press(1, 0);  // tick the first face
             win.grid()->setTextMatrix(3, 5, v.toStdString());
             win.ed->controls().slD->setValue(-40);
             win.grid()->setTextMatrix(3, 5, "1");  // what snapshot() saw
             return true;
         }},
        {"BFDH options k", bfdhField(0)},
        {"BFDH options max hkl", bfdhField(1)},
        {"POV-Ray materials",
         [](Window& win, const QString& v) {
             const std::string scene = win.home.path().toStdString() + "/refused.pov";
             win.dialogs.fileAnswers = {scene};
             win.dialogs.inputAnswers = {"0.5 0.25 0.5 0 " + v.toStdString()};
             win.choose("mnuE3D(2)");
             CHECK(!std::filesystem::exists(scene));
             return true;
         }},
    };
    return list;
}

// What each entry's message says of its field, and the title it comes under: the window the
// number was typed into.
struct Said {
    const char* field;
    const char* title;
};
const std::map<std::string, Said>& said() {
    static const std::map<std::string, Said> m = {
        {"face table", {"Distance: a number from -3.402823E+38 to 3.402823E+38", "Habitor"}},
        {"cell field", {"Lattice parameter b: a number above 0, up to 3.402823E+38", "Habitor"}},
        {"add-face distance",
         {"Distance: a number above 0, up to 32767", " Add a Face, Form or Multiple Forms"}},
        {"add-face hkl",
         {"H K L: three numbers from -32768 to 32767", " Add a Face, Form or Multiple Forms"}},
        {"add-face form row",
         {"#2 Distance: a number above 0, up to 32767", " Add a Face, Form or Multiple Forms"}},
        {"edit-form distance", {"Distance: a number above 0, up to 32767", " Form Editor"}},
        {"edit-form hkl", {"H K L: three numbers from -32768 to 32767", " Form Editor"}},
        {"colour key", {"H K L: three numbers from -32768 to 32767", " Apply Color Key   (test)"}},
        {"angle calculator",
         {"hkl1: three numbers from -3.402823E+38 to 3.402823E+38", " Angle Calculator"}},
        {"twin dialog",
         {"Angle: a number from -3.402823E+38 to 3.402823E+38", " Twinning Options"}},
        {"scale factor", {"Scale factor: a number above 0, up to", "Scale Central Distances"}},
        {"distance slider",
         {"Row 3 Distance: a number from -3.402823E+38 to 3.402823E+38", "Habitor"}},
        {"BFDH options k",
         {"k: a number from -3.402823E+38 to 3.402823E+38", " BFDH-Morphology Prediction"}},
        {"BFDH options max hkl",
         {"max hkl: a number from -32768 to 32767", " BFDH-Morphology Prediction"}},
        {"POV-Ray materials",
         {"Material Properties: 5 numbers from 0 to 1", "POV-Ray [Material Properties]"}},
    };
    return m;
}

}  // namespace

class NumberEntriesTest : public QObject {
    Q_OBJECT

  private slots:
    void unusableNumberIsAnsweredAndChangesNothing_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("value");
        for (size_t e = 0; e < entries().size(); ++e)
            for (const BadValue& v : kBadValues)
                QTest::newRow((std::string(entries()[e].first) + ": " + v.name).c_str())
                    << int(e) << QString(v.text);
    }
    void unusableNumberIsAnsweredAndChangesNothing() {
        QFETCH(int, entry);
        QFETCH(QString, value);
        Window win;
        win.open("SampleSetA/Garnet.hbr");
        // A face whose distance the slider test may replace.
        QCOMPARE(win.cell(3, 5), std::string("1"));
        const Snapshot before = snapshot(win);
        win.prompts();
        if (!entries()[static_cast<size_t>(entry)].second(win, value))
            QSKIP("the entry has a documented use for this text");
        QTest::qWait(20);
        const auto shown = win.prompts();
        QVERIFY2(!shown.empty(), "no message");
        const platform::testing::ShownBox& box = win.dialogs.shown.back();
        const std::string& message = box.prompt;
        // A field whose text does not split into its three numbers says so in its own words;
        // any number it cannot use is answered with the field's name and what it takes.
        const bool unsplit =
            message == "Please type SPACE between h k l" || message == "Invalid HKL";
        if (!(unsplit && value.isEmpty())) {
            const Said& s = said().at(entries()[static_cast<size_t>(entry)].first);
            QVERIFY2(message.rfind(s.field, 0) == 0, message.c_str());
            QCOMPARE(box.title, std::string(s.title));
        }
        QVERIFY(box.style & platform::vbCritical);
        QVERIFY(snapshot(win) == before);
        QVERIFY(win.w->isVisible());
    }

    // The material box says "All values range from 0.0-1.0", and takes nothing else: numbers
    // that are numbers but outside it write no scene.
    void materialsOutsideTheBoxRangeWriteNoScene_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("all five outside") << "2 -1 5 9 1e30";
        QTest::newRow("the filter above 1") << "0.5 0.25 0.5 0 1.5";
        QTest::newRow("the ambient below 0") << "0.5 -0.25 0.5 0 0";
    }
    void materialsOutsideTheBoxRangeWriteNoScene() {
        QFETCH(QString, answer);
        Window win;
        win.open("SampleSetA/Garnet.hbr");
        const std::string scene = win.home.path().toStdString() + "/materials.pov";
        win.dialogs.fileAnswers = {scene};
        win.dialogs.inputAnswers = {answer.toStdString()};
        win.prompts();
        win.choose("mnuE3D(2)");
        const auto shown = win.prompts();  // the material box, then what it takes
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(shown.back(), std::string("Material Properties: 5 numbers from 0 to 1"));
        QVERIFY(!std::filesystem::exists(scene));
    }
};

QTEST_MAIN(NumberEntriesTest)
#include "number_entries_gltest.moc"
