#include "editor/qt/face_editor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor/clipboard.h"
#include "editor/point_groups.h"
#include "editor/qt/qt_clipboard.h"
#include "engine/apply.h"
#include "engine/bfdh.h"
#include "engine/links.h"
#include "engine/model.h"
#include "engine/twin.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "views/view_state.h"

namespace mQV4EDITOR {

namespace {

constexpr const char* kTick = "[x]";
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kTickTint = 0xDEDEDE;  // RGB(222, 222, 222)
constexpr int kColourCol = 1;
constexpr int kDistanceCol = 5;
constexpr int kResetRows = 199;

struct Column {
    const char* header;
    int twips;
};
constexpr Column kColumns[6] = {{"#", 360}, {"", 250},  {"H", 450},
                                {"K", 450}, {"L", 450}, {"Distance", 1050}};

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
float num(const std::string& s) {
    return static_cast<float>(conv::val(s));
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
int16_t& busy() {
    return links::editorState().busy;
}

// Sets busy for a command's table pass and clears it however the pass ends.
class BusyPass {
  public:
    BusyPass() { busy() = -1; }
    ~BusyPass() { busy() = 0; }
    BusyPass(const BusyPass&) = delete;
    BusyPass& operator=(const BusyPass&) = delete;
};

// Suspends the table's painting while code rewrites it.
class HiddenGrid {
  public:
    explicit HiddenGrid(FaceGrid* g) : g_(g) { g_->setRedraw(false); }
    ~HiddenGrid() { g_->setRedraw(true); }
    HiddenGrid(const HiddenGrid&) = delete;
    HiddenGrid& operator=(const HiddenGrid&) = delete;

  private:
    FaceGrid* g_;
};

void beep() {
    QApplication::beep();
}

void trySetFocus(QWidget* w) {
    if (w && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
bool CellEditor::event(QEvent* e) {
    // Tab would move the focus out of the editor before keyPressEvent sees it.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier && onKeyDown &&
            onKeyDown(KeyTab))
            return true;
    }
    return QLineEdit::event(e);
}

void CellEditor::keyPressEvent(QKeyEvent* e) {
    int code = 0;
    switch (e->key()) {
        case Qt::Key_Left:
            code = KeyLeft;
            break;
        case Qt::Key_Up:
            code = KeyUp;
            break;
        case Qt::Key_Right:
            code = KeyRight;
            break;
        case Qt::Key_Down:
            code = KeyDown;
            break;
        default:
            break;
    }
    if (code && onKeyDown && onKeyDown(code)) return;
    if (onKeyPress && onKeyPress(e)) return;
    QLineEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
EditorControls createEditorControls(const EditorParents& in) {
    QWidget* table = in.table;
    QWidget* cells = in.cellFields ? in.cellFields : table;
    QWidget* title = in.classTitle ? in.classTitle : table;
    EditorControls c;
    c.grid1 = new FaceGrid(table);
    c.grid1->setObjectName("grid1");
    c.tfGRID = new CellEditor(table);
    c.tfGRID->setObjectName("tfGRID");
    c.tfGRID->setFrame(false);
    c.tfGRID->hide();
    c.tfGRID->setEnabled(false);
    static const char* const tips[6] = {
        "Lattice parameter 'a' in [A]", "Lattice parameter 'b' in [A]",
        "Lattice parameter 'c' in [A]", "Angle 'alpha' in [deg]",
        "Angle 'beta' in [deg]",        "Angle 'gamma' in [deg]"};
    static const char* const start[6] = {"5", "5", "5", "90", "90", "90"};
    for (int i = 0; i < 6; ++i) {
        c.tfUC[i] = new QLineEdit(start[i], cells);
        c.tfUC[i]->setObjectName(QString("tfUC(%1)").arg(i));
        c.tfUC[i]->setToolTip(tips[i]);
    }
    c.tfTIT = new QLineEdit(title);
    c.tfTIT->setObjectName("tfTIT");
    c.cmbPG = new QComboBox(title);
    c.cmbPG->setObjectName("cmbPG");
    c.cmbPG->setToolTip("Point Group Selector");
    QFont f("Courier New");
    f.setPointSizeF(8.25);
    f.setBold(true);
    f.setStyleHint(QFont::TypeWriter);
    c.cmbPG->setFont(f);
    c.btADD = new QPushButton("Add", title);
    c.btADD->setObjectName("btADD");
    c.btADD->setToolTip("Add a face or form");
    const bool ownPanel = in.distancePanel == nullptr;
    c.frDS = ownPanel ? new QFrame(table) : in.distancePanel;
    if (ownPanel) {
        c.frDS->setObjectName("frDS");
        c.frDS->hide();
    }
    // Vertical with the minimum at the top: pulling the thumb up moves faces out.
    c.slD = new QSlider(Qt::Vertical, c.frDS);
    c.slD->setObjectName("slD");
    c.slD->setRange(-200, 200);
    c.slD->setInvertedAppearance(true);
    c.slD->setInvertedControls(true);
    c.slD->setToolTip("Modify selcted face distances");
    c.btDS = new QPushButton("Reset Slider", c.frDS);
    c.btDS->setObjectName("btDS");
    c.btDS->setToolTip("Reset Slider");
    c.btDS2 = new QPushButton("Hide Slider", c.frDS);
    c.btDS2->setObjectName("btDS2");
    c.btDS2->setToolTip("Hide Slider");
    if (ownPanel) {
        auto* lay = new QVBoxLayout(c.frDS);
        lay->setContentsMargins(2, 2, 2, 2);
        lay->addWidget(c.btDS2);
        lay->addWidget(c.slD, 1);
        lay->addWidget(c.btDS);
    }
    return c;
}

EditorControls createEditorControls(QWidget* parent) {
    EditorParents p;
    p.table = parent;
    return createEditorControls(p);
}

// ---------------------------------------------------------------------------------------------
FaceEditor::FaceEditor(const EditorControls& controls, EditorHooks hooks, QObject* parent)
    : QObject(parent), c_(controls), hooks_(std::move(hooks)) {
    auto* g = c_.grid1;
    g->onEnterCell = [this] { grid1_EnterCell(); };
    g->onLeaveCell = [this] { grid1_LeaveCell(); };
    g->onSelChange = [this] { grid1_SelChange(); };
    g->onScroll = [this] { grid1_Scroll(); };
    g->onMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        selectCellAt(p);
        grid1_MouseDown(b, m);
    };
    g->onMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
        grid1_MouseUp(b, p);
    };
    c_.tfGRID->onKeyDown = [this](int key) { return tfGRID_KeyDown(key); };
    c_.tfGRID->onKeyPress = [this](QKeyEvent* e) { return tfGRID_KeyPress(e); };
    for (size_t i = 0; i < c_.tfUC.size(); ++i) {
        QLineEdit* f = c_.tfUC[i];
        f->installEventFilter(this);
        goodCell_[i] = f->text();
        connect(f, &QLineEdit::editingFinished, this, [this] { tfUC_Commit(); });
        connect(f, &QLineEdit::textChanged, this, [this] { tfUC_Changed(); });
    }
    c_.tfTIT->installEventFilter(this);
    connect(c_.cmbPG, &QComboBox::currentIndexChanged, this, [this] { cmbPG_Click(); });
    connect(c_.slD, &QSlider::valueChanged, this, [this](int v) { sliderChanged(v); });
    connect(c_.btDS, &QPushButton::clicked, this, [this] { btDS_Click(); });
    connect(c_.btDS2, &QPushButton::clicked, this, [this] { btDS2_Click(); });
    connect(c_.btADD, &QPushButton::clicked, this, [this] { btADD_Click(); });
}

FaceEditor::~FaceEditor() {
    auto& links = links::editorState();
    if (links.grid == c_.grid1) links.grid = nullptr;
}

void FaceEditor::installLinks() {
    links::editorState().grid = c_.grid1;
    auto& w = links::mainWindow();
    w.doneEditCell = [this] { doneEditCell(); };
    w.AddHKL = [this](int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter) {
        AddHKL(h, k, l, d, clearAfter);
    };
    w.getUnitCell = [this] { return getUnitCell(); };
    w.hideTwinDialog = [this] { hideTwinDialog(); };
}

void FaceEditor::scene(const std::function<void()>& f) const {
    if (f) f();
}

bool FaceEditor::isTicked(int row) const {
    return c_.grid1->textMatrix(row, 0) == kTick;
}

bool FaceEditor::hklEmpty(int row) const {
    const auto* g = c_.grid1;
    return trim(g->textMatrix(row, 2)).empty() && trim(g->textMatrix(row, 3)).empty() &&
           trim(g->textMatrix(row, 4)).empty();
}

void FaceEditor::setRowTint(int row, int32_t colour) {
    for (int c = 2; c <= kDistanceCol; ++c) c_.grid1->setBackColor(row, c, colour);
}

int FaceEditor::tableFaceRows() const {
    int n = 0;
    for (int r = 1; r < c_.grid1->rowCount(); ++r) {
        if (c_.grid1->textMatrix(r, kDistanceCol).empty()) break;
        ++n;
    }
    return n;
}

// ---- face table ---------------------------------------------------------------------------
void FaceEditor::initEditor() {
    static QtClipboard desktopClipboard;
    installClipboard(&desktopClipboard);
    installLinks();
    setupGrid();
}

void FaceEditor::hideCellEditor() {
    c_.tfGRID->clear();
    c_.tfGRID->setEnabled(false);
    c_.tfGRID->hide();
}

void FaceEditor::setupGrid() {
    auto* g = c_.grid1;
    hideCellEditor();
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->clearAll();
        g->setColumnCount(6);
        g->setRowCount(kResetRows);
        for (int c = 0; c < 6; ++c) {
            g->setColWidthTwips(c, kColumns[c].twips);
            g->setTextMatrix(0, c, kColumns[c].header);
        }
        g->setCol(0);
        const int32_t face = FaceGrid::buttonFaceColour();
        for (int r = 1; r < g->rowCount(); ++r) {
            g->setRow(r);
            g->setText(conv::str(r));
            g->setCellBackColor(face);
        }
    }
    g->setText("");
    c_.tfGRID->clear();
    c_.tfGRID->setEnabled(false);
    baseDistances_.assign(1, 0.f);
}

void FaceEditor::clearTable() {
    hideCellEditor();
    setupGrid();
}

void FaceEditor::setGridRows(int16_t n) {
    auto* g = c_.grid1;
    BusyPass pass;
    g->setRowCount(n + 1);
    g->setCol(0);
    const int32_t face = FaceGrid::buttonFaceColour();
    for (int r = 1; r <= n; ++r) {
        g->setRow(r);
        g->setText(conv::str(r));
        g->setCellBackColor(face);
    }
}

int32_t FaceEditor::gridCellIndex(int16_t row, int16_t col) const {
    const long long i = static_cast<long long>(row) * c_.grid1->colCount() + col;
    if (i > INT32_MAX || i < INT32_MIN) err::raise(err::Overflow);
    return static_cast<int32_t>(i);
}

void FaceEditor::setFaceColor(float h, float k, float l, int32_t colour) {
    auto* g = c_.grid1;
    HiddenGrid hidden(g);
    g->setCol(kColourCol);
    for (int r = 1; r < g->rowCount(); ++r) {
        if (g->textMatrix(r, kDistanceCol).empty()) break;
        g->setRow(r);
        if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
            num(g->textMatrix(r, 4)) == l) {
            g->setCellBackColor(colour);
            break;
        }
    }
}

void FaceEditor::addFace(float h, float k, float l, float d, int32_t colour) {
    auto* g = c_.grid1;
    g->setRedraw(false);
    try {
        for (bool again = true; again;) {
            again = false;
            hideCellEditor();
            g->setCol(kColourCol);
            for (int r = 1; r < g->rowCount(); ++r) {
                g->setTextMatrix(r, 0, conv::str(r));
                if (hklEmpty(r)) {
                    g->setBackColor(r, kColourCol, colour);
                    g->setTextMatrix(r, 0, conv::str(r));
                    g->setTextMatrix(r, 2, formatValue(h));
                    g->setTextMatrix(r, 3, formatValue(k));
                    g->setTextMatrix(r, 4, formatValue(l));
                    g->setTextMatrix(r, 5, formatValue(d));
                    if (!(d > 0)) g->setTextMatrix(r, 5, "1");
                    break;
                }
                if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
                    num(g->textMatrix(r, 4)) == l) {
                    const int answer = platform::dialogs().msgBox(
                        "Do you want to replace the existing face\n" + formatValue(h) +
                            formatValue(k) + formatValue(l) + " ?",
                        platform::vbYesNo | platform::vbExclamation, "Face already exists");
                    if (answer != platform::vbYes) break;
                    // Only the matching face goes; faces the user ticked stay.
                    std::vector<KeptRow> kept;
                    const int n = g->rowCount();
                    for (int i = 1; i < n; ++i) {
                        if (i == r) continue;
                        const bool filled = !hklEmpty(i) || !g->textMatrix(i, 5).empty();
                        if (filled)
                            kept.push_back({g->backColor(i, kColourCol), g->textMatrix(i, 2),
                                            g->textMatrix(i, 3), g->textMatrix(i, 4),
                                            g->textMatrix(i, 5)});
                    }
                    rewriteRows(kept);
                    g->setRedraw(false);
                    again = true;
                    break;
                }
            }
        }
    } catch (const std::exception&) {
    }
    fixDecimalCommas();
    g->setRedraw(true);
    g->viewport()->update();
}

void FaceEditor::fixDecimalCommas() {
    for (auto* f : c_.tfUC)
        if (f->text().contains(',')) f->setText(f->text().replace(',', '.'));
    auto* g = c_.grid1;
    for (int r = 1; r < g->rowCount(); ++r)
        for (int c = 2; c <= kDistanceCol; ++c) {
            const std::string t = g->textMatrix(r, c);
            if (t.find(',') != std::string::npos) g->setTextMatrix(r, c, conv::fixDecimalPoint(t));
        }
}

void FaceEditor::fillMissingDistances(int16_t autoAdjust) {
    auto* g = c_.grid1;
    for (int r = 1; r < g->rowCount(); ++r) {
        if (g->textMatrix(r, 2).empty() || g->textMatrix(r, 3).empty() ||
            g->textMatrix(r, 4).empty())
            continue;
        const std::string d = g->textMatrix(r, kDistanceCol);
        if (autoAdjust == 0 ? d.empty() : !(conv::val(d) > 0))
            g->setTextMatrix(r, kDistanceCol, "1");
    }
}

std::array<float, 6> FaceEditor::readCellFields() const {
    std::array<float, 6> cell{};
    for (int i = 0; i < 6; ++i) {
        // A number too large for the cell gives no cell at all; its users refuse that.
        try {
            cell[i] = num(c_.tfUC[i]->text().toStdString());
        } catch (const HabError&) {
            cell[i] = HUGE_VALF;
        }
    }
    return cell;
}

void FaceEditor::applyEditor(int16_t autoAdjust) {
    mBFDHQV4::CellArray cell{};
    try {
        hideCellEditor();
        fixDecimalCommas();
        fillMissingDistances(autoAdjust);
        cell = checkedCell();
    } catch (const HabError& ex) {
        refuseCell(ex);
        return;
    }
    try {
        mBFDHQV4::applyEditorFaces(cell, *c_.grid1, autoAdjust);
        auto& e = mBFDHQV4::engine();
        if (e.solidValid != 0) {
            e.crystalTitle = c_.tfTIT->text().toStdString();
            scene(hooks_.setBFDHData);
            scene(hooks_.setCellFrameData);
            scene(hooks_.zoomOrtho);
            scene(hooks_.Refresh);
        }
        if (e.twinApplied != 0) {
            const int answer = platform::dialogs().msgBox("Reapply Twinning Operators ?",
                                                          platform::vbYesNo | platform::vbQuestion);
            if (answer == platform::vbYes) {
                if (links::mainWindow().hideTwinDialog) links::mainWindow().hideTwinDialog();
            } else {
                e.twinApplied = 0;
            }
        }
    } catch (const HabError& ex) {
        // What was already written stays; the user learns why the crystal did not change.
        platform::showError(ex);
    }
}

std::array<float, 6> FaceEditor::checkedCell() const {
    std::array<float, 6> cell{};
    for (int i = 0; i < 6; ++i)
        cell[i] = conv::entry(conv::fixDecimalPoint(c_.tfUC[i]->text().toStdString()));
    mBFDHQV4::checkCell(cell);
    return cell;
}

void FaceEditor::acceptCell() {
    for (int i = 0; i < 6; ++i) {
        goodCell_[static_cast<size_t>(i)] = c_.tfUC[i]->text();
        c_.tfUC[i]->setModified(false);
    }
}

void FaceEditor::refuseCell(const HabError& why) {
    // The fields go back to the last cell that was good, so what they show is what a
    // recomputation will use.
    for (int i = 0; i < 6; ++i) {
        if (c_.tfUC[i]->text() != goodCell_[static_cast<size_t>(i)])
            c_.tfUC[i]->setText(goodCell_[static_cast<size_t>(i)]);
        c_.tfUC[i]->setModified(false);
    }
    platform::showError(why);
}

void FaceEditor::tfUC_Commit() {
    bool typed = false;
    for (auto* f : c_.tfUC) typed = typed || f->isModified();
    if (!typed) return;
    try {
        checkedCell();
        acceptCell();
    } catch (const HabError& ex) {
        refuseCell(ex);
    }
}

void FaceEditor::tfUC_Changed() {
    // Texts put in by the program (a document, New, the point group's constraints) are the
    // cell from then on when they hold one; what the user types waits for its commit.
    for (auto* f : c_.tfUC)
        if (f->isModified()) return;
    try {
        checkedCell();
        for (int i = 0; i < 6; ++i) goodCell_[static_cast<size_t>(i)] = c_.tfUC[i]->text();
    } catch (const HabError&) {
    }
}

// ---- selection, clipboard, distances --------------------------------------------------------
void FaceEditor::selectAllFaces() {
    auto* g = c_.grid1;
    hideCellEditor();
    HiddenGrid hidden(g);
    BusyPass pass;
    for (int r = 1; r < g->rowCount(); ++r) {
        const std::string joined = g->textMatrix(r, 2) + g->textMatrix(r, 3) + g->textMatrix(r, 4);
        if (joined.size() < 3) break;
        g->setTextMatrix(r, 0, kTick);
        setRowTint(r, kTickTint);
    }
}

void FaceEditor::unselectAllFaces() {
    auto* g = c_.grid1;
    hideCellEditor();
    HiddenGrid hidden(g);
    BusyPass pass;
    for (int r = 1; r < g->rowCount(); ++r) {
        g->setTextMatrix(r, 0, conv::str(r));
        setRowTint(r, kWhite);
    }
}

bool FaceEditor::copyFacesToClipboard() {
    if (links::editorState().textFocus != 0) return false;
    auto* g = c_.grid1;
    hideCellEditor();
    std::vector<ClipFace> faces;
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->setCol(kColourCol);
        for (int r = 1; r < g->rowCount(); ++r)
            if (isTicked(r))
                faces.push_back({g->textMatrix(r, 2), g->textMatrix(r, 3), g->textMatrix(r, 4),
                                 g->textMatrix(r, 5), g->backColor(r, kColourCol)});
    }
    if (faces.empty()) {
        platform::dialogs().msgBox("No faces selected for copying!",
                                   platform::vbOKOnly | platform::vbInformation);
        return false;
    }
    try {
        clipboard().setText(buildFaceClipboardText(faces));
    } catch (const std::exception& ex) {
        platform::dialogs().msgBox(std::string("Copy: Error ") + ex.what(), platform::vbOKOnly);
        return false;
    }
    beep();
    return true;
}

bool FaceEditor::pasteFacesFromClipboard() {
    if (links::editorState().textFocus != 0) return false;
    const std::string t = clipboard().text();
    if (!hasFaceClipboardMarker(t)) {
        platform::dialogs().msgBox("No face data on the clipboard",
                                   platform::vbOKOnly | platform::vbInformation);
        return false;
    }
    auto* g = c_.grid1;
    hideCellEditor();
    std::vector<ClipFace> faces;
    std::string fault;
    try {
        parseFaceClipboardText(t, &faces);
    } catch (const HabError& ex) {
        fault = ex.description;
    }
    int pasted = 0;
    bool noRoom = false;
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->setCol(kColourCol);
        // Faces go into free rows only: a filled row is never overwritten.
        int r = 1;
        for (const auto& f : faces) {
            while (r < g->rowCount() && !hklEmpty(r)) ++r;
            if (r >= g->rowCount()) {
                noRoom = true;
                break;
            }
            g->setTextMatrix(r, 2, f.h);
            g->setTextMatrix(r, 3, f.k);
            g->setTextMatrix(r, 4, f.l);
            g->setTextMatrix(r, 5, f.distance);
            g->setBackColor(r, kColourCol, f.colour);
            ++pasted;
            ++r;
        }
    }
    if (noRoom && pasted == 0) return false;
    if (noRoom && fault.empty()) fault = err::describe(err::Subscript);
    if (!fault.empty()) {
        platform::dialogs().msgBox("Paste: Error " + fault, platform::vbOKOnly);
        return false;
    }
    beep();
    return true;
}

void FaceEditor::rewriteRows(const std::vector<KeptRow>& rows) {
    auto* g = c_.grid1;
    setupGrid();
    if (static_cast<int>(rows.size()) >= g->rowCount())
        setGridRows(conv::toInt16(static_cast<long long>(rows.size()) + 10));
    HiddenGrid hidden(g);
    BusyPass pass;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        g->setBackColor(r, kColourCol, rows[i].colour);
        g->setTextMatrix(r, 0, conv::str(r));
        g->setTextMatrix(r, 2, rows[i].h);
        g->setTextMatrix(r, 3, rows[i].k);
        g->setTextMatrix(r, 4, rows[i].l);
        g->setTextMatrix(r, 5, rows[i].d);
        if (rows[i].ticked) {
            g->setTextMatrix(r, 0, kTick);
            setRowTint(r, kTickTint);
        }
    }
}

void FaceEditor::deleteRows(const std::vector<int>& rows, bool noApply) {
    auto* g = c_.grid1;
    hideCellEditor();
    std::vector<KeptRow> kept;
    {
        HiddenGrid hidden(g);
        for (int r = 1; r < g->rowCount(); ++r) {
            if (std::find(rows.begin(), rows.end(), r) != rows.end()) continue;
            if (hklEmpty(r) && g->textMatrix(r, kDistanceCol).empty()) continue;
            kept.push_back({g->backColor(r, kColourCol), g->textMatrix(r, 2), g->textMatrix(r, 3),
                            g->textMatrix(r, 4), g->textMatrix(r, 5), isTicked(r)});
        }
        rewriteRows(kept);
        refreshDistancePanel();
    }
    if (!noApply) applyEditor(0);
}

void FaceEditor::deleteFaces(bool deleteAbsent, bool noApply) {
    if (links::editorState().textFocus != 0) return;
    auto* g = c_.grid1;
    hideCellEditor();
    const auto& e = mBFDHQV4::engine();
    std::vector<KeptRow> kept;
    int removed = 0;
    {
        HiddenGrid hidden(g);
        g->setCol(kColourCol);
        int r = 1;
        for (; r < g->rowCount(); ++r) {
            if (g->textMatrix(r, kDistanceCol).empty()) break;
            const int face = r - 1;
            // Rows added since the last recomputation have no face record: they stay.
            const bool absent = face < e.faceCount && face < static_cast<int>(e.faceList.size()) &&
                                e.faceList[static_cast<size_t>(face)].present == 0;
            if (deleteAbsent ? absent : isTicked(r)) {
                ++removed;
                continue;
            }
            kept.push_back({g->backColor(r, kColourCol), g->textMatrix(r, 2), g->textMatrix(r, 3),
                            g->textMatrix(r, 4), g->textMatrix(r, 5)});
        }
        // Rows typed after the end of the list are the user's too: they move up with it.
        for (; r < g->rowCount(); ++r)
            if (!hklEmpty(r) || !g->textMatrix(r, kDistanceCol).empty())
                kept.push_back({g->backColor(r, kColourCol), g->textMatrix(r, 2),
                                g->textMatrix(r, 3), g->textMatrix(r, 4), g->textMatrix(r, 5)});
        if (removed > 0) rewriteRows(kept);
        beep();
    }
    if (!noApply) applyEditor(0);
}

void FaceEditor::tickFace(int16_t h, int16_t k, int16_t l) {
    auto* g = c_.grid1;
    HiddenGrid hidden(g);
    g->setCol(kColourCol);
    for (int r = 1; r < g->rowCount(); ++r) {
        if (g->textMatrix(r, kDistanceCol).empty()) break;
        if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
            num(g->textMatrix(r, 4)) == l) {
            g->setTextMatrix(r, 0, kTick);
            break;
        }
    }
}

void FaceEditor::shiftDistances(float delta) {
    try {
        auto& e = mBFDHQV4::engine();
        auto* g = c_.grid1;
        // A table the recomputation would refuse is not shifted at all.
        mBFDHQV4::checkFaceTable(*g);
        // The base belongs to the faces of the table as it is now: rows added since the last
        // recomputation rebuild it too, so every ticked row has its base distance.
        const int rows = tableFaceRows();
        if (static_cast<int>(baseDistances_.size()) - 1 != e.faceCount || e.faceCount != rows) {
            mBFDHQV4::CellArray cell = checkedCell();
            mBFDHQV4::applyEditorFaces(cell, *g, 0);
            baseDistances_.assign(static_cast<size_t>(e.faceCount) + 1, 0.f);
            for (int16_t i = 0; i < e.faceCount; ++i)
                baseDistances_[static_cast<size_t>(i)] = mBFDHQV4::getBFDHDistance(i);
        }
        hideCellEditor();
        int n = 0;
        {
            HiddenGrid hidden(g);
            g->setCol(kDistanceCol);
            BusyPass pass;
            for (int r = 1; r < g->rowCount(); ++r) {
                if (g->textMatrix(r, kDistanceCol).empty()) break;
                if (!isTicked(r)) continue;
                const size_t face = static_cast<size_t>(r - 1);
                if (face + 1 >= baseDistances_.size()) break;
                ++n;
                const float d = shiftedDistance(baseDistances_[face], delta);
                g->setTextMatrix(r, kDistanceCol, conv::str(d));
                g->setBackColor(r, kDistanceCol, kTickTint);
            }
        }
        if (n != 0) {
            doneEditCell();
            applyEditor(0);
        }
    } catch (const HabError& ex) {
        platform::showError(ex);
    }
}

void FaceEditor::randomizeDistances() {
    auto* g = c_.grid1;
    hideCellEditor();
    // Only rows the table has: a short table after a larger recomputation ends early.
    const int n = std::min<int>(mBFDHQV4::engine().faceCount, g->rowCount() - 1);
    float m = 0;
    for (int r = 1; r <= n; ++r) {
        const float d = num(g->textMatrix(r, kDistanceCol));
        if (d > 0 && d > m) m = d;
    }
    const float a = std::fabs(static_cast<float>(0.2f * m));
    UniformSource u = uniform ? uniform : clockSeededUniform();
    for (int r = 1; r <= n; ++r) {
        float d = num(g->textMatrix(r, kDistanceCol));
        if (!(d > 0)) continue;
        d = randomizedDistance(d, a, u());
        g->setTextMatrix(r, kDistanceCol, conv::format(d, "0.0###"));
    }
    applyEditor(0);
}

void FaceEditor::scaleDistances() {
    const auto answer =
        platform::dialogs().inputBox("Enter scale factor", "Scale Central Distances", "10");
    if (!answer) return;
    float f = 0;
    try {
        f = scaleFactor(answer);
        // Every scaled distance must still be a number the table can hold.
        auto* g = c_.grid1;
        for (int r = 1; r < g->rowCount(); ++r) {
            const std::string d = g->textMatrix(r, kDistanceCol);
            if (conv::val(d) == 0) break;
            conv::entry(scaledDistanceText(d, f));
        }
    } catch (const HabError& ex) {
        platform::showError(ex);
        return;
    }
    if (f == 0) return;
    auto* g = c_.grid1;
    for (int r = 1; r < g->rowCount(); ++r) {
        const std::string d = g->textMatrix(r, kDistanceCol);
        if (conv::val(d) == 0) break;
        g->setTextMatrix(r, kDistanceCol, scaledDistanceText(d, f));
    }
    applyEditor(0);
}

void FaceEditor::toggleDistancePanel() {
    c_.frDS->setVisible(c_.frDS->isHidden());
    platform::desktop().processEvents();
}

void FaceEditor::sliderChanged(int value) {
    const float delta = sliderDelta(value);
    thumbText_ = qs(sliderText(delta));
    if (c_.slD->isSliderDown()) QToolTip::showText(QCursor::pos(), thumbText_, c_.slD);
    shiftDistances(delta);
}

void FaceEditor::btDS_Click() {
    {
        QSignalBlocker block(c_.slD);
        c_.slD->setValue(0);
    }
    thumbText_ = qs(sliderText(0));
    shiftDistances(0);
}

void FaceEditor::btDS2_Click() {
    toggleDistancePanel();
}

// ---- in-place editing -----------------------------------------------------------------------
void FaceEditor::doneEditCell() {
    grid1_LeaveCell();
    c_.tfGRID->hide();
    c_.tfGRID->setEnabled(false);
    c_.tfGRID->clear();
}

void FaceEditor::selectCellAt(const QPoint& p) {
    const QPoint cell = c_.grid1->cellAt(p);
    if (cell.y() >= 1) c_.grid1->moveTo(cell.y(), cell.x());
}

bool FaceEditor::modifierHeld(Qt::KeyboardModifiers m) const {
    const auto& s = platform::shellState();
    return (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) || s.keyShift ||
           s.keyCtrl || s.keyAlt;
}

void FaceEditor::refreshDistancePanel() {
    auto* g = c_.grid1;
    c_.frDS->hide();
    for (int r = 1; r < g->rowCount(); ++r)
        if (isTicked(r) && conv::val(g->textMatrix(r, kDistanceCol)) > 0) {
            c_.frDS->show();
            break;
        }
}

void FaceEditor::grid1_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    if (button == Qt::RightButton) return;
    auto* g = c_.grid1;
    const int r0 = g->row();
    // The row after the last face is where a new face is typed: its number cells open the
    // editor, so an empty table can be filled by hand. Other rows without a distance are
    // left alone.
    const bool nextFace = r0 >= 1 && r0 == tableFaceRows() + 1 && g->col() >= 2;
    if (conv::val(g->textMatrix(r0, kDistanceCol)) == 0 && !nextFace) return;
    const bool editable = g->row() > 0 && g->col() > 1;
    c_.tfGRID->setEnabled(editable);
    c_.tfGRID->setVisible(editable);
    if (editable) grid1_EnterCell();
    const bool modifier = modifierHeld(mods);
    if (modifier) g->setRedraw(false);
    if (g->col() == 0) {
        const bool tick = g->text() != kTick;
        const int32_t c0 = g->backColor(r0, kColourCol);
        g->setText(tick ? std::string(kTick) : conv::str(r0));
        setRowTint(r0, tick ? kTickTint : kWhite);
        if (modifier)
            for (int i = 1; i < g->rowCount(); ++i)
                if (g->backColor(i, kColourCol) == c0 &&
                    conv::val(g->textMatrix(i, kDistanceCol)) > 0) {
                    g->setTextMatrix(i, 0, tick ? std::string(kTick) : conv::str(i));
                    setRowTint(i, tick ? kTickTint : kWhite);
                }
    }
    g->setRedraw(true);
    refreshDistancePanel();
}

void FaceEditor::grid1_MouseUp(Qt::MouseButton button, const QPoint& p) {
    if (button == Qt::RightButton && mnu20_) mnu20_->popup(c_.grid1->viewport()->mapToGlobal(p));
}

void FaceEditor::grid1_Scroll() {
    c_.tfGRID->hide();
}

void FaceEditor::grid1_SelChange() {
    auto* g = c_.grid1;
    if (g->col() != kColourCol || g->row() < 1) return;
    const bool ctrl = (g->lastModifiers & Qt::ControlModifier) || platform::shellState().keyCtrl;
    if (ctrl) {
        if (hooks_.takePaletteColour) hooks_.takePaletteColour(g->cellBackColor());
    } else if (hooks_.paletteColour) {
        g->setCellBackColor(hooks_.paletteColour());
    }
}

void FaceEditor::grid1_EnterCell() {
    if (busy() != 0) return;
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (!ed->isEnabled() || !g->isEnabled()) {
        ed->setText(qs(g->text()));
        return;
    }
    if (g->mouseRow() <= 0 || g->mouseCol() < 2) {
        ed->hide();
        return;
    }
    ed->clear();
    ed->hide();
    g->ensureCurrentVisible();
    ed->hide();
    const QRect global = g->currentCellGlobalRect();
    QWidget* parent = ed->parentWidget();
    const QPoint topLeft = parent ? parent->mapFromGlobal(global.topLeft()) : global.topLeft();
    ed->setGeometry(QRect(topLeft, global.size()));
    ed->setText(qs(g->text()));
    ed->setSelection(0, static_cast<int>(ed->text().size()));
    ed->show();
    ed->raise();
    trySetFocus(ed);
}

void FaceEditor::grid1_LeaveCell() {
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (busy() != 0 || !ed->isEnabled() || !g->isEnabled()) return;
    if (g->row() < 1 || g->col() < 2) return;
    ed->setText(qs(conv::fixDecimalPoint(ed->text().toStdString())));
    commitCell();
}

bool FaceEditor::commitCell() {
    auto* g = c_.grid1;
    const std::string typed = c_.tfGRID->text().toStdString();
    const auto s = filterCellText(typed);
    if (!s) {
        // Nothing left to store: a cleared cell keeps its number; letters are no number.
        if (trim(typed).empty()) return true;
        platform::showError(HabError(err::TypeMismatch, err::describe(err::TypeMismatch)));
        c_.tfGRID->setText(qs(g->text()));
        return false;
    }
    try {
        conv::entry(*s);
    } catch (const HabError& ex) {
        platform::showError(ex);
        c_.tfGRID->setText(qs(g->text()));
        return false;
    }
    if (g->text() != *s) g->setText(*s);
    return true;
}

bool FaceEditor::tfGRID_KeyDown(int keyCode) {
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (busy() != 0 || !ed->isEnabled() || !g->isEnabled()) return false;
    if (keyCode != KeyTab && (keyCode < KeyLeft || keyCode > KeyDown)) return false;
    // Every key that moves on stores what was typed first, whether it can move or not; Tab
    // goes on to the next cell as Right does.
    if (g->row() >= 1 && g->col() >= 2) {
        ed->setText(qs(conv::fixDecimalPoint(ed->text().toStdString())));
        if (!commitCell()) {
            trySetFocus(ed);
            return true;
        }
    }
    const CellPos to = cellKeyMove(keyCode == KeyTab ? int(KeyRight) : keyCode,
                                   {g->row(), g->col()}, g->rowCount() - 1);
    if (to.row != g->row() || to.col != g->col()) g->moveTo(to.row, to.col);
    ed->setText(qs(g->text()));
    trySetFocus(ed);
    return true;
}

bool FaceEditor::tfGRID_KeyPress(QKeyEvent* e) {
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (!ed->isEnabled() || !g->isEnabled()) return false;
    if (e->text() == ",") {
        ed->insert(".");
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    int r = g->row();
    int c = g->col();
    // Enter stores what leaving the cell would store, and nothing when that is empty.
    if (r >= 1 && c >= 2 && !commitCell()) {
        trySetFocus(ed);
        return true;
    }
    if (c < kDistanceCol) {
        ++c;
    } else if (r < g->rowCount() - 1) {
        ++r;
        c = kColourCol;
    }
    g->moveTo(r, c);
    ed->setText(qs(g->text()));
    trySetFocus(ed);
    return true;
}

bool FaceEditor::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::FocusIn:
            links::editorState().textFocus = -1;
            break;
        case QEvent::FocusOut:
            links::editorState().textFocus = 0;
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == c_.tfTIT) c_.tfTIT->clear();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, e);
}

// ---- Edit menu and commands -----------------------------------------------------------------
QMenu* FaceEditor::createEditMenu(QWidget* parent) {
    struct Item {
        const char* caption;
        const char* shortcut;
    };
    static const Item items[20] = {{"Recalculate", "Ctrl+Z"},
                                   {"-", ""},
                                   {"Clear Table", "Ctrl+D"},
                                   {"Select All Faces", "Ctrl+A"},
                                   {"Unselect All Faces", "Ctrl+X"},
                                   {"Delete Selected Faces", "Del"},
                                   {"Delete Absent Faces", ""},
                                   {"-", ""},
                                   {"BFDH Prediction", ""},
                                   {"Randomize Distances", ""},
                                   {"Auto-Adjust Distances", ""},
                                   {"Scale Distances", ""},
                                   {"-", ""},
                                   {"Make Twin", "Ctrl+T"},
                                   {"-", ""},
                                   {"Copy Selected Faces ", ""},
                                   {"Paste Copied Faces", ""},
                                   {"-", ""},
                                   {"Edit Form", "Ctrl+F"},
                                   {"Color Key", "Ctrl+K"}};
    mnu20_ = new QMenu("Edit", parent);
    mnu20_->setObjectName("mnu20");
    mnu2_.clear();
    for (int i = 0; i < 20; ++i) {
        QAction* a = std::string(items[i].caption) == "-" ? mnu20_->addSeparator()
                                                          : mnu20_->addAction(items[i].caption);
        a->setObjectName(QString("mnu2(%1)").arg(i));
        if (*items[i].shortcut) a->setShortcut(QKeySequence(items[i].shortcut));
        connect(a, &QAction::triggered, this, [this, i] { mnu2_Click(i); });
        mnu2_.push_back(a);
    }
    mnu2_[12]->setVisible(false);
    mnu2_[13]->setVisible(false);
    connect(mnu20_, &QMenu::aboutToShow, this, [this] { mnu20_Click(); });
    return mnu20_;
}

void FaceEditor::attachEditMenu(QMenu* menu) {
    mnu20_ = menu;
    mnu2_.assign(20, nullptr);
    for (QAction* a : menu->findChildren<QAction*>()) {
        const QString n = a->objectName();
        if (!n.startsWith("mnu2(")) continue;
        const int i = n.mid(5, n.size() - 6).toInt();
        if (i >= 0 && i < 20) mnu2_[static_cast<size_t>(i)] = a;
    }
    for (QAction* a : menu->actions()) {
        const QString n = a->objectName();
        if (!n.startsWith("mnu2(")) continue;
        const int i = n.mid(5, n.size() - 6).toInt();
        if (i >= 0 && i < 20) mnu2_[static_cast<size_t>(i)] = a;
    }
    connect(menu, &QMenu::aboutToShow, this, [this] { mnu20_Click(); });
}

QAction* FaceEditor::menuItem(int index) const {
    return index >= 0 && index < static_cast<int>(mnu2_.size()) ? mnu2_[static_cast<size_t>(index)]
                                                                : nullptr;
}

void FaceEditor::mnu2_Click(int index) {
    if (index <= 2 && platform::shellState().sidePage != 1 && hooks_.showEditorPage)
        hooks_.showEditorPage();
    switch (index) {
        case 0:
            doneEditCell();
            applyEditor(0);
            break;
        case 2:
            clearTable();
            break;
        case 3:
            selectAllFaces();
            break;
        case 4:
            unselectAllFaces();
            break;
        case 5:
            deleteFaces(false, false);
            break;
        case 6:
            deleteFaces(true, false);
            break;
        case 8:
            runBFDHPrediction();
            break;
        case 9: {
            doneEditCell();
            randomizeDistances();
            auto& sw = views::viewState().optionSwitch;
            if (sw[11] != 0) {
                sw[11] = 0;
                sw[8] = 0;
                if (hooks_.untickBlockModelNodes) hooks_.untickBlockModelNodes();
                scene(hooks_.setBFDHData);
                scene(hooks_.Refresh);
                scene(hooks_.Refresh);
            }
            break;
        }
        case 10:
            doneEditCell();
            applyEditor(-1);
            break;
        case 11:
            scaleDistances();
            break;
        case 13:
            if (hooks_.showTwinDialog) hooks_.showTwinDialog();
            break;
        case 15:
            platform::mainFrame().Msg(copyFacesToClipboard() ? "Selected faces copied to clipboard"
                                                             : "");
            break;
        case 16:
            platform::mainFrame().Msg(pasteFacesFromClipboard() ? "Faces pasted from clipboard"
                                                                : "Nothing pasted");
            break;
        case 18:
            doneEditCell();
            showFormEditor();
            break;
        case 19:
            doneEditCell();
            showColorKey();
            break;
        default:
            break;
    }
}

void FaceEditor::mnu20_Click() {
    const int p = c_.cmbPG->currentIndex();
    if (QAction* a = menuItem(18)) a->setEnabled(p > 0 && p < 33);
    if (QAction* a = menuItem(19)) a->setEnabled(p >= 6 && p < 33);
}

void FaceEditor::enableEditorControls(bool enable) {
    if (mnu20_) mnu20_->setEnabled(enable);
    c_.cmbPG->setEnabled(enable);
    for (auto* f : c_.tfUC) f->setEnabled(enable);
    c_.grid1->setEnabled(enable);
    c_.btADD->setEnabled(enable);
    if (enable) c_.btADD->setEnabled(c_.cmbPG->currentIndex() >= 1);
}

std::array<float, 6> FaceEditor::getUnitCell() const {
    return readCellFields();
}

int16_t FaceEditor::pointGroupNumber() const {
    return static_cast<int16_t>(std::max(0, c_.cmbPG->currentIndex()));
}

void FaceEditor::btADD_Click() {
    mBFDHQV4::setCellParameters(getUnitCell());
    int32_t colour = hooks_.paletteColour ? hooks_.paletteColour() : 0;
    if (hooks_.newFaceColor && hooks_.newFaceColor() != 0) colour = hooks_.newFaceColor();
    if (hooks_.showAddFace)
        hooks_.showAddFace(colour, pointGroupNumber(), c_.cmbPG->currentText().toStdString());
}

void FaceEditor::showAngleCalculator() {
    if (hooks_.showAngleCalculator) hooks_.showAngleCalculator(readCellFields());
}

void FaceEditor::hideTwinDialog() {
    if (!hooks_.twinDialogValues) return;  // no twin dialog: nothing to apply
    try {
        const TwinDialogValues v = hooks_.twinDialogValues();
        auto& t = mBFDHQV4::engine().twinSettings;
        t.twinType = v.twinType;
        t.randomShift = v.randomShift != 0 ? -1 : 0;
        t.useTwinColor = v.useTwinColor != 0 ? -1 : 0;
        t.twinColor = v.twinColor;
        t.twinAngle = v.twinAngle;
        t.compositionPlane = t.twinType == 2 ? v.compositionPlane : int16_t(0);
        t.twinVector = v.twinVector;
        t.twinHKL = v.twinHKL;
        switch (t.twinType) {
            case 0:
                mBFDHQV4::twinByTranslation(t.twinVector);
                break;
            case 1:
                mBFDHQV4::twinByRotation(t.twinVector, t.twinAngle);
                break;
            case 2:
                mBFDHQV4::twinByHalfTurn(t.compositionPlane);
                break;
            default:
                break;
        }
        scene(hooks_.setBFDHData);
        scene(hooks_.setCellFrameData);
        scene(hooks_.zoomOrtho);
        scene(hooks_.Refresh);
    } catch (const std::exception& ex) {
        platform::dialogs().msgBox(std::string("Error: ") + ex.what(), platform::vbOKOnly);
    }
}

void FaceEditor::showFormEditor() {
    mBFDHQV4::setCellParameters(getUnitCell());
    auto* g = c_.grid1;
    bool filled = false;
    for (int c = 2; c <= kDistanceCol; ++c) filled = filled || !trim(g->textMatrix(1, c)).empty();
    if (filled && hooks_.showFormEditor)
        hooks_.showFormEditor(pointGroupNumber(), c_.cmbPG->currentText().toStdString());
}

void FaceEditor::showColorKey() {
    mBFDHQV4::setCellParameters(getUnitCell());
    auto* g = c_.grid1;
    bool filled = false;
    for (int c = 2; c <= kDistanceCol; ++c) filled = filled || !trim(g->textMatrix(1, c)).empty();
    if (filled && hooks_.showColorKey)
        hooks_.showColorKey(pointGroupNumber(), c_.cmbPG->currentText().toStdString());
}

void FaceEditor::runBFDHPrediction() {
    auto& e = mBFDHQV4::engine();
    if (e.bfdhOptions.maxIndex == 0) e.bfdhOptions.maxIndex = 2;
    mBFDHQV4::CellArray cell{};
    try {
        cell = checkedCell();
    } catch (const HabError& ex) {
        refuseCell(ex);
        return;
    }
    try {
        mBFDHQV4::runBFDH(cell, hooks_.owner, 0);
    } catch (const HabError& ex) {
        // A cell whose planes cannot be counted (an edge so long that the index limit
        // overflows): the table keeps its faces.
        e.solidValid = 0;
        platform::showError(ex);
        return;
    }
    if (e.solidValid == 0) return;
    if (!c_.frDS->isHidden()) toggleDistancePanel();
    unselectAllFaces();
    e.crystalTitle = c_.tfTIT->text().toStdString();
    scene(hooks_.setBFDHData);
    scene(hooks_.setCellFrameData);
    scene(hooks_.Refresh);
    const double d4 =
        c_.grid1->rowCount() > 4 ? conv::val(c_.grid1->textMatrix(4, kDistanceCol)) : 0;
    if (c_.tfGRID->isVisible()) doneEditCell();
    if (!c_.tfGRID->isEnabled()) c_.tfGRID->setEnabled(true);
    if (d4 > 0) {
        const int answer =
            platform::dialogs().msgBox("This will replace current hkl list in the editor.",
                                       platform::vbOKCancel | platform::vbInformation);
        if (answer == platform::vbCancel) return;
    }
    BFDH2Editor();
}

void FaceEditor::BFDH2Editor() {
    auto& e = mBFDHQV4::engine();
    auto* g = c_.grid1;
    clearTable();
    int present = 0;
    for (int16_t i = 0; i < e.faceCount; ++i)
        if (e.faceList[static_cast<size_t>(i)].present != 0) ++present;
    // A prediction with more faces than the table's rows gets a table that holds them.
    if (present >= g->rowCount()) setGridRows(conv::toInt16(present + 10));
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->setCol(kColourCol);
        int r = 0;
        for (int16_t i = 0; i < e.faceCount; ++i) {
            const auto& f = e.faceList[static_cast<size_t>(i)];
            if (f.present == 0) continue;
            ++r;
            g->setBackColor(r, kColourCol, f.colour);
            for (int16_t col = 0; col < 4; ++col)
                g->setTextMatrix(r, 2 + col, conv::str(mBFDHQV4::getPlaneValue(i, col)));
        }
    }
    applyEditor(0);
}

void FaceEditor::AddHKL(int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter) {
    auto* g = c_.grid1;
    int row = 0;
    for (int r = 1; r < g->rowCount(); ++r) {
        if (trim(g->textMatrix(r, 2) + g->textMatrix(r, 3) + g->textMatrix(r, 4)).empty()) {
            row = r;
            break;
        }
        try {
            if (conv::cint(conv::val(g->textMatrix(r, 2))) == h &&
                conv::cint(conv::val(g->textMatrix(r, 3))) == k &&
                conv::cint(conv::val(g->textMatrix(r, 4))) == l &&
                num(g->textMatrix(r, kDistanceCol)) == d)
                return;
        } catch (const HabError&) {
            // An index too large for a face index is not this face.
        }
    }
    if (row == 0) return;  // every row holds a face: there is nowhere to cut from
    g->setTextMatrix(row, 2, conv::str(static_cast<long long>(h)));
    g->setTextMatrix(row, 3, conv::str(static_cast<long long>(k)));
    g->setTextMatrix(row, 4, conv::str(static_cast<long long>(l)));
    g->setTextMatrix(row, kDistanceCol, conv::str(d));
    mBFDHQV4::CellArray cell = getUnitCell();
    mBFDHQV4::applyEditorFaces(cell, *g, 0);
    if (clearAfter != 0)
        for (int c = 2; c <= kDistanceCol; ++c) g->setTextMatrix(row, c, "");
}

void FaceEditor::RemoveHKL(int16_t h, int16_t k, int16_t l, float d) {
    auto* g = c_.grid1;
    for (int r = 1; r < g->rowCount(); ++r)
        if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
            num(g->textMatrix(r, 4)) == l && num(g->textMatrix(r, kDistanceCol)) == d) {
            for (int c = 2; c <= kDistanceCol; ++c) g->setTextMatrix(r, c, "");
            return;
        }
}

// ---- cell fields and point groups -----------------------------------------------------------
void FaceEditor::initPointGroupList() {
    {
        QSignalBlocker block(c_.cmbPG);
        c_.cmbPG->clear();
        for (const auto& entry : pointGroupEntries()) c_.cmbPG->addItem(qs(entry));
    }
    selectPointGroup(0);
}

void FaceEditor::selectPointGroup(int n) {
    if (c_.cmbPG->currentIndex() == n)
        cmbPG_Click();
    else
        c_.cmbPG->setCurrentIndex(n);
}

void FaceEditor::cmbPG_Click() {
    const CrystalSystem system = crystalSystemOf(c_.cmbPG->currentText().toStdString());
    std::array<std::string, 6> fields;
    for (int i = 0; i < 6; ++i) fields[i] = c_.tfUC[i]->text().toStdString();
    const auto before = fields;
    applyCellConstraints(system, fields);
    // Written in the order alpha, beta, gamma, b, c.
    for (int i : {3, 4, 5, 1, 2})
        if (fields[i] != before[i]) c_.tfUC[i]->setText(qs(fields[i]));
    try {
        mBFDHQV4::setCellParameters(getUnitCell());
    } catch (const HabError&) {
        // Angles that cannot close a cell: the next recomputation reports it.
    }
    mBFDHQV4::setPointGroup(pointGroupNumber());
    c_.btADD->setEnabled(c_.cmbPG->currentIndex() > 0);
}

}  // namespace mQV4EDITOR
