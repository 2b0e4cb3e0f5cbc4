// The editor's controls and their wiring: the controls made for the main window, the
// handlers hooked to them, the engine's callbacks routed here, and the text fields' focus.

#include "editor/qt/face_editor.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "editor/clipboard.h"
#include "editor/qt/qt_clipboard.h"
#include "engine/links.h"

namespace mQV4EDITOR {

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
    // Hidden and disabled at first, so it cannot take the focus before a cell is being edited.
    c.tfGRID->setEnabled(false);
    static const char* const tips[6] = {
        "Lattice parameter 'a' in [A]", "Lattice parameter 'b' in [A]",
        "Lattice parameter 'c' in [A]", "Angle 'alpha' in [deg]",
        "Angle 'beta' in [deg]",        "Angle 'gamma' in [deg]"};
    // A usable cubic cell, which the FaceEditor constructor records as the first good cell.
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
    // A frame passed in keeps its name, visibility and layout; only a panel made here is named,
    // hidden and laid out.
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
    // Goes with the inverted appearance: wheel and page keys then move the thumb the way they
    // point. With only one of the two set, Page Up would push the thumb down.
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
        // The stretch of 1 gives the slider all spare height, while the buttons keep theirs.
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

// Wires the controls to the handlers. The callbacks hold this, so the controls must not raise
// events once the editor is gone.
FaceEditor::FaceEditor(const EditorControls& controls, EditorHooks hooks, QObject* parent)
    : QObject(parent), c_(controls), hooks_(std::move(hooks)) {
    auto* g = c_.grid1;
    g->onEnterCell = [this] { grid1_EnterCell(); };
    g->onLeaveCell = [this] { grid1_LeaveCell(); };
    g->onSelChange = [this] { grid1_SelChange(); };
    g->onScroll = [this] { grid1_Scroll(); };
    g->onMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        // The clicked cell becomes the current one first, so the handler works on it and not on
        // the cell left behind.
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
        // Taken before the signals are connected, so there is a good cell to return to from the
        // first edit on.
        goodCell_[i] = f->text();
        connect(f, &QLineEdit::editingFinished, this, [this] { tfUC_Commit(); });
        // textChanged fires on each change, also when code sets the text; editingFinished comes
        // only with Enter or the loss of focus, which is why committing hangs on that one.
        connect(f, &QLineEdit::textChanged, this, [this] { tfUC_Changed(); });
    }
    c_.tfTIT->installEventFilter(this);
    c_.tfGRID->installEventFilter(this);
    connect(c_.cmbPG, &QComboBox::currentIndexChanged, this, [this] { cmbPG_Click(); });
    connect(c_.slD, &QSlider::valueChanged, this, [this](int v) { sliderChanged(v); });
    connect(c_.btDS, &QPushButton::clicked, this, [this] { btDS_Click(); });
    connect(c_.btDS2, &QPushButton::clicked, this, [this] { btDS2_Click(); });
    connect(c_.btADD, &QPushButton::clicked, this, [this] { btADD_Click(); });
}

FaceEditor::~FaceEditor() {
    auto& links = links::editorState();
    // The linked grid shows whose callbacks are installed. If a second editor has called
    // installLinks since, the grid is its own, and destroying the first one must leave the links
    // alone.
    if (links.grid != c_.grid1) return;
    // The engine must not call back into an editor that is gone (another window's may stay).
    links.grid = nullptr;
    links::resetMainWindow();
}

// The links are shared by the whole program, so the last editor to call this receives the
// callbacks. They hold this, and the destructor has to remove them.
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

void FaceEditor::initEditor() {
    // Static because the clipboard is installed by address: it has to outlive this call, and
    // further editors use the same object.
    static QtClipboard desktopClipboard;
    installClipboard(&desktopClipboard);
    installLinks();
    setupGrid();
}

void FaceEditor::scene(const std::function<void()>& f) const {
    // Calling an empty std::function would throw std::bad_function_call.
    if (f) f();
}

// Watches the cell fields, the title and the in-place editor. Apart from the undo key, events are
// only observed and passed on.
bool FaceEditor::eventFilter(QObject* watched, QEvent* e) {
    // A line edit claims the undo key by accepting this event. Swallowing it leaves the key to the
    // shortcut; the title field is exempt and keeps its own undo.
    if (e->type() == QEvent::ShortcutOverride && watched != c_.tfTIT &&
        static_cast<QKeyEvent*>(e)->matches(QKeySequence::Undo)) {
        // Ctrl+Z is Recalculate, with what was just typed, in the number fields as well: the
        // field's own undo would put the old number back and recalculate nothing.
        return true;
    }
    // The in-place editor takes part only in the undo rule above; its focus does not change
    // textFocus.
    if (watched == c_.tfGRID) return QObject::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::FocusIn:
            // -1 while a cell field or the title has the focus, 0 after it leaves. Moving between
            // two of them sends FocusOut before FocusIn, so the value ends at -1.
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

}  // namespace mQV4EDITOR
