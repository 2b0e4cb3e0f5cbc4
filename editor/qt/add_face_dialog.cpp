/*
 * Runs the dialog that adds one face, one form or up to fourteen forms to the face editor's table.
 * The constructor builds the widgets and loads the stored form rows; init then supplies colour,
 * point group and indices and prepares ctx, which the form buttons need. Field edits only enable
 * or disable buttons, while bt_Click does the real reading: it collects NewFace entries, checks
 * them all, then hands them to the editor and closes. Closing by any route passes through done,
 * which stores the rows and the last colour.
 */
#include "editor/qt/add_face_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "editor/face_text.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/form_widgets.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace mQV4EDITOR {

// Returns a reference to a static, so the colour outlives each dialog: done writes it and callers
// can read or set it.
int32_t& newFaceColor() {
    static int32_t colour = 0;
    return colour;
}

namespace {

// Window widths in twips. At 15 twips per pixel they are 277 and 465 pixels; the frame with the
// form rows lies between those two edges.
constexpr int kNarrowTwips = 4155;
constexpr int kWideTwips = 6975;
const char* const kCaption = " Add a Face, Form or Multiple Forms";

std::string text(const QLineEdit* f) {
    return f->text().toStdString();
}
int px(int twips) {
    return mQV4UTIL::twipsToPixelsX(static_cast<int16_t>(twips));
}

QPushButton* button(QWidget* parent, const char* caption, const char* tip, QRect at) {
    auto* b = new QPushButton(caption, parent);
    b->setToolTip(tip);
    b->setGeometry(at);
    // In a QDialog an auto-default button is clicked by Enter. Switching this off leaves Enter in
    // the hkl and distance fields to their returnPressed handler alone.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

dlgHKL::dlgHKL(FaceEditor& editor, const std::string& formsFolder, QWidget* owner)
    : QDialog(owner), editor_(editor) {
    setObjectName("dlgHKL");
    setWindowTitle(kCaption);
    const int height = 326;

    Label2 = new QLabel("Color       H K L           Distance", this);
    Label2->setGeometry(8, 6, 240, 16);
    lbCOL = new ColourSwatch(this);
    lbCOL->setObjectName("lbCOL");
    lbCOL->setToolTip("Set Color for new Face/Form");
    lbCOL->setGeometry(8, 24, 30, 22);
    lbCOL->onClick = [this] { lbCOL_Click(); };
    for (int i = 0; i < 2; ++i) {
        tfHKL[i] = new QLineEdit(i == 0 ? "1 0 0" : "1.", this);
        tfHKL[i]->setObjectName(QString("tfHKL(%1)").arg(i));
        tfHKL[i]->setToolTip("Format: h SPACE k SPACE l");
        tfHKL[i]->installEventFilter(this);
        connect(tfHKL[i], &QLineEdit::returnPressed, this, [this] { bt_Click(0); });
    }
    tfHKL[0]->setGeometry(44, 24, 120, 22);
    tfHKL[1]->setGeometry(168, 24, 44, 22);
    // Connected only after the starting text is set, because the handler touches bt[0] and bt[1],
    // which are created further down.
    connect(tfHKL[0], &QLineEdit::textChanged, this, [this] { tfHKL0_Change(); });
    lbPG = new QLabel(this);
    lbPG->setToolTip("Selected Point Group");
    lbPG->setGeometry(8, 50, 200, 18);

    bt[0] = button(this, "Create Form", "Generate form from input hkl", QRect(8, 72, 98, 24));
    bt[1] = button(this, "Add Face", "Add Single Face to Editor Table", QRect(110, 72, 98, 24));
    ta = new QPlainTextEdit(this);
    ta->setObjectName("ta");
    ta->setToolTip("Form list (editable)");
    ta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ta->setGeometry(8, 100, 200, 186);
    bt[2] = button(this, "Add Form", "Add Form Faces to Editor Table", QRect(8, 292, 98, 24));
    CancelButton = button(this, "Cancel", "Discard", QRect(110, 292, 98, 24));
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    swap = new QLabel(">>", this);
    swap->setObjectName("swap");
    swap->setToolTip("Add Multiple Forms");
    swap->setAlignment(Qt::AlignCenter);
    swap->setFrameShape(QFrame::Panel);
    swap->setCursor(Qt::PointingHandCursor);
    swap->setGeometry(216, 24, 50, 22);
    // A QLabel has no clicked signal, so presses on it reach swap_Click through eventFilter.
    swap->installEventFilter(this);
    pb = new PalettePicture(this);
    pb->setObjectName("pb");
    pb->setGeometry(216, 52, 50, 264);
    pb->onPick = [this](int32_t c) { pickColour(c); };

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::StyledPanel);
    // The frame starts two pixels right of the narrow window's edge. It is never hidden or shown;
    // widening the window uncovers it.
    Frame1->setGeometry(px(kNarrowTwips) + 2, 4, 180, height - 8);
    Label1 = new QLabel("Form        H K L Distance", Frame1);
    Label1->setGeometry(4, 2, 170, 16);
    const auto& colours = defaultFormRowColours();
    for (int i = 0; i < kFormRows; ++i) {
        const int y = 20 + i * 19;
        ll[i] = new QLabel(QString("#%1").arg(i + 1), Frame1);
        ll[i]->setGeometry(4, y, 26, 18);
        tff[i] = new QLineEdit(Frame1);
        tff[i]->setObjectName(QString("tff(%1)").arg(i));
        tff[i]->setGeometry(30, y, 110, 18);
        tff[i]->installEventFilter(this);
        connect(tff[i], &QLineEdit::textChanged, this, [this, i] { tff_Change(i); });
        cF[i] = new ColourSwatch(Frame1);
        cF[i]->setToolTip("Set Color for new Face/Form");
        cF[i]->setGeometry(144, y, 30, 18);
        cF[i]->setColour(colours[static_cast<size_t>(i)]);
        cF[i]->onClick = [this, i] { cF_Click(i); };
    }
    bt[3] =
        button(Frame1, "Add Multiple Forms", "Add Forms to Editor Table", QRect(4, 290, 118, 24));
    btClr = button(Frame1, "Clear", "Discard", QRect(126, 290, 48, 24));
    connect(btClr, &QPushButton::clicked, this, [this] { btClr_Click(); });
    for (int i = 0; i < 4; ++i) {
        bt[i]->setObjectName(QString("bt(%1)").arg(i));
        // All four start disabled. Text changes enable 0, 1 and 3, and a successful "Create Form"
        // enables 2.
        bt[i]->setEnabled(false);
        connect(bt[i], &QPushButton::clicked, this, [this, i] { bt_Click(i); });
    }
    setFixedHeight(height);
    setWide(false);

    placeOverView(*this, owner);
    // The folder is joined as it stands, so it must already end in a separator. The reading comes
    // last because filling the rows fires tff_Change, which needs the swatches and bt[3] in place.
    formsIniPath_ = formsFolder + "forms.ini";
    readFormsIni();
}

void dlgHKL::setWide(bool wide) {
    setFixedWidth(px(wide ? kWideTwips : kNarrowTwips));
    swap->setText(wide ? "<<" : ">>");
}

bool dlgHKL::panelShown() const {
    // Derived from the geometry instead of a separate flag. At 15 twips per pixel the frame ends
    // at 279 + 180 = 459, which is below the wide 465 but not below the narrow 277.
    return Frame1->x() + Frame1->width() < width();
}

void dlgHKL::swap_Click() {
    setWide(width() < px(kWideTwips));
}

void dlgHKL::readFormsIni() {
    activeRow_ = -1;
    for (int i = 0; i < kFormRows; ++i) {
        tff[i]->setText("");
        // Set explicitly because textChanged does not fire when a row was already empty, so
        // tff_Change cannot be relied on here.
        setRowWhite(i, false);
    }
    FormsIni ini;
    // Seeds the structure with the present swatch colours, so a file that ends early leaves the
    // remaining swatches as they are.
    for (int i = 0; i < kFormRows; ++i) ini.colours[static_cast<size_t>(i)] = cF[i]->colour();
    if (!mQV4EDITOR::readFormsIni(formsIniPath_, ini)) return;
    // The panel opens as it was left.
    setWide(ini.panelFlag > 0);
    for (int i = 0; i < kFormRows; ++i) {
        cF[i]->setColour(ini.colours[static_cast<size_t>(i)]);
        // Setting the text fires tff_Change, which marks the row valid or not and updates the
        // caption of bt[3].
        tff[i]->setText(QString::fromStdString(ini.rows[static_cast<size_t>(i)]));
    }
}

void dlgHKL::writeFormsIni() {
    FormsIni ini;
    for (int i = 0; i < kFormRows; ++i) {
        ini.colours[static_cast<size_t>(i)] = cF[i]->colour();
        ini.rows[static_cast<size_t>(i)] = text(tff[i]);
    }
    std::string why;
    // A failed save is only reported; the caller carries on and the dialog still closes.
    if (!mQV4EDITOR::writeFormsIni(formsIniPath_, panelShown(), ini, &why))
        platform::dialogs().msgBox(
            "The list of multiple forms could not be saved:\n" + formsIniPath_ + "\n" + why,
            platform::vbOKOnly | platform::vbExclamation, "");
}

void dlgHKL::init(int32_t colour, int16_t pointGroupNumber, const std::string& pointGroupText,
                  const std::string& hklText) {
    ctx.pointGroupNumber = pointGroupNumber;
    ctx.pointGroupText = pointGroupText;
    tfHKL[0]->setText(QString::fromStdString(hklText));
    lbCOL->setColour(colour);
    if (pointGroupNumber > 0)
        lbPG->setText(QString::fromStdString("\"" + pointGroupSymbolOf(pointGroupText) + "\""));
    else
        lbPG->setText(QString::fromStdString(pointGroupText));
    // Group 0 has no generators in the table, so ctx is left alone and the form button stays
    // disabled for it.
    if (pointGroupNumber > 0) ctx.loadPointGroup();
    // A cell that gives no matrix is only remembered here. requireCell reports it when a button is
    // pressed.
    cellMatrixValid_ = ctx.setupCellMatrix(editor_.getUnitCell());
    // Called directly because setText is silent when the text is unchanged, while the buttons also
    // depend on the point group just set.
    tfHKL0_Change();
}

void dlgHKL::tfHKL0_Change() {
    std::string s;
    for (char c : conv::trim(text(tfHKL[0])))
        if (c != ' ') s += c;
    // A rough screen on non-blank characters: "1 0 0" counts 3 and passes, "10" does not. "1000"
    // passes too, but readHKL later refuses it for lack of three pieces.
    const bool ok = s.size() >= 3;
    bt[0]->setEnabled(ok && ctx.pointGroupNumber > 0);
    bt[1]->setEnabled(ok);
}

void dlgHKL::setRowWhite(int row, bool white) {
    // This flag decides whether "Add Multiple Forms" takes the row; the background colour only
    // displays it.
    rowWhite_[static_cast<size_t>(row)] = white;
    QPalette p = tff[row]->palette();
    p.setColor(QPalette::Base, white ? QColor(255, 255, 255) : palette().color(QPalette::Window));
    tff[row]->setPalette(p);
}

int dlgHKL::whiteRows() const {
    int n = 0;
    for (bool w : rowWhite_) n += w ? 1 : 0;
    return n;
}

void dlgHKL::tff_Change(int row) {
    // A number the row cannot use says so where the user looks.
    QString problem;
    try {
        // Called just for its exception, whose text becomes the tooltip. A row that is merely
        // incomplete throws nothing and gets an empty tooltip.
        readFormRow(text(tff[row]));
    } catch (const HabError& e) {
        problem = QString::fromStdString(e.description);
    }
    tff[row]->setToolTip(problem);
    if (isValidFormRow(text(tff[row]))) {
        // The row must be marked before whiteRows is called, so that the number in the caption
        // includes it.
        setRowWhite(row, true);
        bt[3]->setEnabled(true);
        bt[3]->setText(QString("Add %1 Forms").arg(whiteRows()));
    } else {
        setRowWhite(row, false);
        const int n = whiteRows();
        bt[3]->setEnabled(n >= 1);
        bt[3]->setText(n > 0 ? QString("Add %1 Forms").arg(n) : QString("Add Multiple Forms"));
    }
}

void dlgHKL::btClr_Click() {
    // Each row that held text fires tff_Change, which takes it out of the count; after the last
    // one bt[3] is disabled.
    for (int i = 0; i < kFormRows; ++i) tff[i]->setText("");
}

void dlgHKL::pickColour(int32_t colour) {
    // activeRow_ follows the keyboard focus through eventFilter, and -1 means no form row has it.
    // Focus is returned to the field afterwards so that further picks go to the same swatch.
    if (activeRow_ < 0) {
        lbCOL->setColour(colour);
        tfHKL[0]->setFocus();
    } else {
        cF[activeRow_]->setColour(colour);
        tff[activeRow_]->setFocus();
    }
}

void dlgHKL::lbCOL_Click() {
    const auto c = platform::dialogs().chooseColor(lbCOL->colour());
    // An empty answer from the colour dialog keeps the present colour.
    lbCOL->setColour(c ? static_cast<int32_t>(*c) : lbCOL->colour());
}

void dlgHKL::cF_Click(int row) {
    const auto c = platform::dialogs().chooseColor(cF[row]->colour());
    cF[row]->setColour(c ? static_cast<int32_t>(*c) : cF[row]->colour());
}

bool dlgHKL::buildFormList() {
    const auto hkl = readHKL(text(tfHKL[0]));
    if (!hkl) {
        platform::dialogs().msgBox("Please type SPACE between h k l", platform::vbCritical,
                                   "Invalid input: HKL");
        return false;
    }
    // Must run before the caption is set, since generating the form is what updates ctx.poleCount.
    const std::string list = formListText(ctx, *hkl);
    ta->setPlainText(QString::fromStdString(list));
    setWindowTitle(
        QString::fromStdString("Add a Face or Form   [m=" + conv::str(ctx.poleCount) + "]"));
    return true;
}

// Turns list text into faces that share one distance and colour, appending to out. It serves both
// the editable list and freshly generated forms. An unusable index throws HabError, which bt_Click
// catches before anything is added.
void dlgHKL::listFaces(const std::string& listText, float distance, int32_t colour,
                       std::vector<NewFace>& out) {
    std::string all = conv::trim(listText);
    std::vector<std::string> lines;
    std::string line;
    for (char c : all) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // A last line without a line feed is still pending here.
    if (!line.empty()) lines.push_back(line);
    for (std::string l : lines) {
        // Generated lines separate the indices by tabs, but splitBlanks works on blanks:
        // "1<TAB>0<TAB>0" becomes "1 0 0".
        for (char& c : l)
            if (c == '\t') c = ' ';
        // The list ends at the first blank line or, below, the first with fewer than three pieces;
        // faces read before it are kept. Pieces after the third are ignored.
        if (conv::trim(l).empty()) break;
        auto p = mQV4UTIL::splitBlanks(l);
        if (p.size() < 3) break;
        out.push_back({{readIndex(p[0]), readIndex(p[1]), readIndex(p[2])}, distance, colour});
    }
}

float dlgHKL::readDistance() const {
    return readFormDistance(text(tfHKL[1]));
}

void dlgHKL::requireCell() const {
    // Forms need the cell's angles, the recomputation the whole cell.
    editor_.checkedCell();
    if (!cellMatrixValid_) err::raise(err::InvalidCall, mBFDHQV4::kInvalidCellText);
}

void dlgHKL::bt_Click(int index) {
    // The converted text is written back to the fields, so the user sees the decimal points that
    // the readers below work on.
    for (auto* f : tfHKL) f->setText(QString::fromStdString(commaToPoint(text(f))));
    // Everything is read and checked first; a refused input leaves the dialog open with what
    // was typed, and nothing is added.
    std::vector<NewFace> faces;
    try {
        const float distance = readDistance();
        requireCell();
        switch (index) {
            case 0:
                // Creating a form only fills the list and leaves the dialog open; its faces reach
                // the table through "Add Form".
                if (buildFormList()) {
                    bt[2]->setEnabled(true);
                    bt[2]->setFocus();
                }
                return;
            case 1: {
                const auto hkl = readHKL(text(tfHKL[0]));
                if (!hkl) {
                    platform::dialogs().msgBox("Please type SPACE between h k l",
                                               platform::vbCritical, "Invalid input: HKL(1)");
                    return;
                }
                faces.push_back({*hkl, distance, lbCOL->colour()});
                break;
            }
            case 2:
                listFaces(ta->toPlainText().toStdString(), distance, lbCOL->colour(), faces);
                break;
            case 3:
                for (int r = 0; r < kFormRows; ++r) {
                    std::optional<FormRow> row;
                    try {
                        row = readFormRow(conv::trim(text(tff[r])));
                    } catch (const HabError& e) {
                        // Rethrown with the row's label in front, so that an error in r = 2 starts
                        // with "#3" as the dialog numbers it.
                        throw HabError(e.number, "#" + conv::str(r + 1) + " " + e.description);
                    }
                    if (!row || !rowWhite_[static_cast<size_t>(r)]) continue;
                    listFaces(formListText(ctx, row->hkl), row->distance, cF[r]->colour(), faces);
                }
                break;
            default:
                return;
        }
        // Each face must be one the table can hold.
        for (const NewFace& f : faces) {
            // formatValue is called for its failure alone and its result is dropped. Doing this
            // for every face before the first addFace keeps a refused number from leaving half a
            // form in the table.
            conv::asField(indexField(), [&f] {
                for (float x : f.hkl) formatValue(x);
            });
            conv::asField(distanceField(), [&f] { formatValue(f.distance); });
        }
    } catch (const HabError& e) {
        platform::showError(e, windowTitle().toStdString());
        return;
    }
    {
        // The optional shows the busy pointer only for multiple forms, and the enclosing block
        // ends it before applyEditor runs.
        std::optional<platform::BusyPointer> busy;
        if (index == 3) busy.emplace();
        for (const NewFace& f : faces)
            editor_.addFace(f.hkl[0], f.hkl[1], f.hkl[2], f.distance, f.colour);
    }
    // Applied once after all faces are in the table, not once per face.
    editor_.applyEditor(0);
    accept();
}

bool dlgHKL::eventFilter(QObject* watched, QEvent* e) {
    if (watched == swap && e->type() == QEvent::MouseButtonPress) {
        swap_Click();
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        // Double-clicking clears an entry field. The event is not consumed, so the field still
        // handles it as usual.
        for (auto* f : tfHKL)
            if (watched == f) f->clear();
        for (int i = 0; i < kFormRows; ++i)
            if (watched == tff[i]) tff[i]->clear();
    }
    for (int i = 0; i < kFormRows; ++i) {
        if (watched != tff[i]) continue;
        if (e->type() == QEvent::FocusIn) activeRow_ = i;
        if (e->type() == QEvent::FocusOut) activeRow_ = -1;
    }
    return QDialog::eventFilter(watched, e);
}

// Accepting, cancelling and closing the window all end here, so the colour and form rows are
// stored even after Cancel. closed_ keeps a repeated call from saving twice.
void dlgHKL::done(int result) {
    if (!closed_) {
        closed_ = true;
        newFaceColor() = lbCOL->colour();
        writeFormsIni();
    }
    QDialog::done(result);
}

}  // namespace mQV4EDITOR
