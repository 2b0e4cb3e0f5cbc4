/*
 * Lays out three frames, each with two vector fields, a "?" button and a result field, and
 * calculates the angle of one frame at a time. The three slots differ only in the frame index and
 * in whether each vector is a lattice direction or a plane normal. All of them end in calculate,
 * which reads and checks both fields, then the cell, and only then writes a result. Until setCell
 * is called, the cell is the cubic 1, 1, 1, 90, 90, 90 of the class.
 */
#include "editor/qt/angle_dialog.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/conv.h"
#include "platform/services.h"

namespace mQV4EDITOR {

namespace {

struct FrameText {
    const char* caption;
    const char* labels;
};
const FrameText kFrames[] = {
    {"Angle between two (HKL) vectors", "hkl1                     hkl2                   Angle = "},
    {"Angle between two [UVW] vectors", "uvw1                uvw2                  Angle = "},
    {"Angle between [UVW] - (HKL) vectors",
     "uvw                     hkl                    Angle = "},
};

// title and text make up the message box for a field that gives no vector; field names the input
// in the errors that calculate shows under the window title.
struct FieldMessage {
    const char* title;
    const char* text;
    const char* field;  // the field as its frame's label line names it
};
constexpr const char* kSpaceHKL = "Please type SPACE between h k l";
constexpr const char* kSpaceUVW = "Please type SPACE between u v w";
// By frame, first and second field.
const FieldMessage kMessages[3][2] = {
    {{"Invalid input: HKL(1)", kSpaceHKL, "hkl1"}, {"Invalid input: HKL(2)", kSpaceHKL, "hkl2"}},
    {{"Invalid input: UVW(1)", kSpaceUVW, "uvw1"}, {"Invalid input: UVW(2)", kSpaceUVW, "uvw2"}},
    {{"Invalid input: UVW(1)", kSpaceUVW, "uvw"}, {"Invalid input: HKL(2)", kSpaceHKL, "hkl"}},
};

}  // namespace

dlgANGLE::dlgANGLE(QWidget* owner) : QDialog(owner) {
    setObjectName("dlgANGLE");
    setWindowTitle(" Angle Calculator");
    setFixedSize(372, 300);
    for (int i = 0; i < 3; ++i) {
        const auto n = static_cast<std::size_t>(i);
        auto* fr = new QGroupBox(QString::fromLatin1(kFrames[i].caption), this);
        // Frame tops fall at 6, 90 and 174; the last one ends at 252, just above the note at 258.
        fr->setGeometry(8, 6 + 84 * i, 356, 78);
        auto* lb = new QLabel(QString::fromLatin1(kFrames[i].labels), fr);
        lb->setGeometry(12, 20, 330, 18);
        for (std::size_t k = 0; k < 2; ++k) {
            auto* f = new QLineEdit(fr);
            // The fields start at 10 and 104, so the second ends at 190, short of the button at
            // 200.
            f->setGeometry(10 + 94 * static_cast<int>(k), 42, 86, 24);
            input[n][k] = f;
        }
        btCalc[n] = new QPushButton("?", fr);
        btCalc[n]->setGeometry(200, 42, 28, 24);
        btCalc[n]->setToolTip("Calculate Angle");
        output[n] = new QLineEdit(fr);
        output[n]->setGeometry(236, 42, 110, 24);
        frame[n] = fr;
    }
    // Enter runs the calculation of the frame the user is typing in: its "?" is the default
    // button while one of its fields has the focus.
    for (std::size_t i = 0; i < 3; ++i) {
        for (QLineEdit* f : input[i]) f->installEventFilter(this);
        // The result field is watched too, so Enter there repeats its own frame's calculation.
        output[i]->installEventFilter(this);
    }
    connect(btCalc[0], &QPushButton::clicked, this, &dlgANGLE::calcAngleHKL);
    connect(btCalc[1], &QPushButton::clicked, this, &dlgANGLE::calcAngleUVW);
    connect(btCalc[2], &QPushButton::clicked, this, &dlgANGLE::calcAngleUVWHKL);
    lbNote = new QLabel(
        "The correct unit cell parameters are required in order to obtain correct results"
        " in the angle calculations.",
        this);
    lbNote->setWordWrap(true);
    lbNote->setGeometry(12, 258, 348, 36);
}

// The event is only observed and goes on to QDialog, so the field still takes the focus as usual.
bool dlgANGLE::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        for (std::size_t i = 0; i < 3; ++i)
            if (watched == input[i][0] || watched == input[i][1] || watched == output[i])
                btCalc[i]->setDefault(true);
    return QDialog::eventFilter(watched, e);
}

// An unusable cell is not reported here: calculate looks at its valid flag when an angle is asked
// for.
void dlgANGLE::setCell(const std::array<double, 6>& cell) {
    cell_ = angles::cellFromDegrees(cell);
}

void dlgANGLE::calcAngleHKL() {
    calculate(0, false, false);
}
void dlgANGLE::calcAngleUVW() {
    calculate(1, true, true);
}
void dlgANGLE::calcAngleUVWHKL() {
    calculate(2, true, false);
}

// Clearing the result first means that each early return leaves the field empty, not showing an
// angle that belongs to other input. The first bad field ends the run, so the user gets one
// message at a time.
void dlgANGLE::calculate(int frameIndex, bool firstIsDirection, bool secondIsDirection) {
    const auto n = static_cast<std::size_t>(frameIndex);
    output[n]->clear();
    std::array<angles::Vec3d, 2> v{};
    for (std::size_t k = 0; k < 2; ++k) {
        const FieldMessage& m = kMessages[n][k];
        std::optional<angles::Vec3d> read;
        // Reading can fail in two ways: a HabError, shown with its own reason, or an empty
        // optional, which gets the frame's message about typing spaces.
        try {
            read = conv::asField({.name = m.field, .count = 3}, [&] {
                return angles::readVectorField(input[n][k]->text().toStdString());
            });
        } catch (const HabError& e) {
            platform::showError(e, windowTitle().toStdString());
            return;
        }
        if (!read) {
            platform::dialogs().msgBox(m.text, platform::vbOKOnly | platform::vbCritical, m.title);
            return;
        }
        // A zero vector has no direction: any angle shown for it would be made up.
        if ((*read)[0] == 0 && (*read)[1] == 0 && (*read)[2] == 0) {
            platform::showError(
                HabError(err::InvalidCall, std::string(m.field) + ": three numbers, not all 0"),
                windowTitle().toStdString());
            return;
        }
        v[k] = *read;
    }
    // A cell whose angles close no parallelepiped has no metric to measure with.
    if (!cell_.valid) {
        platform::dialogs().msgBox("Invalid unit cell parameters",
                                   platform::vbOKOnly | platform::vbCritical,
                                   windowTitle().toStdString());
        return;
    }
    // Each flag must stay with its vector: outside a cubic cell, [uvw] and the normal of (hkl)
    // with the same three numbers generally point different ways, so swapped flags would change
    // the angle.
    const double deg = angles::angleBetween(cell_, v[0], firstIsDirection, v[1], secondIsDirection);
    output[n]->setText(QString::fromStdString(angles::angleText(deg)));
}

}  // namespace mQV4EDITOR
