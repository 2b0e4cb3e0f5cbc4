/*
 * Shows the forms found in a face table and deletes the selected one or replaces it by the form of
 * typed indices. init() sets up the context and the table, then fillFormList() rebuilds forms and
 * the list through refresh(); a selection makes showSelectedForm() copy key, distance and colour
 * into the fields. List row r stands for forms.keys[r - 1], so both must change together.
 * bt_Click() edits the table through the editor and refills the list, which closes the dialog once
 * no form is left.
 */
#include "editor/qt/form_editor_dialog.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "editor/face_text.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/form_widgets.h"
#include "engine/grid.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace mQV4EDITOR {

namespace {
std::string text(const QLineEdit* f) {
    return f->text().toStdString();
}
}  // namespace

dlgEditForm::dlgEditForm(FaceEditor& editor, std::function<void(bool)> enableEditor, QWidget* owner)
    : QDialog(owner), editor_(editor), enableEditor_(std::move(enableEditor)) {
    setObjectName("dlgEditForm");
    setWindowTitle(" Form Editor");
    lb1 = new QLabel(this);
    lb1->setObjectName("lb1");
    grid = new QTableWidget(this);
    grid->setObjectName("grid");
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    connect(grid, &QTableWidget::itemSelectionChanged, this, [this] { showSelectedForm(); });
    Label2 = new QLabel("Color          H K L               Distance", this);
    lbCOL = new ColourSwatch(this);
    lbCOL->setObjectName("lbCOL");
    lbCOL->setToolTip("Set Color for new Face/Form");
    lbCOL->onClick = [this] { lbCOL_Click(); };
    for (int i = 0; i < 2; ++i) {
        tfHKL[i] = new QLineEdit(i == 0 ? "0" : "1", this);
        tfHKL[i]->setObjectName(QString("tfHKL(%1)").arg(i));
        tfHKL[i]->setToolTip("Format: h SPACE k SPACE l");
        tfHKL[i]->installEventFilter(this);
    }
    // Replace Form needs three non-blank characters: "1 0 0" counts as 3 and enables it, "1 0" as
    // 2 and does not. The slot uses bt[1], made further down; the start texts were set before the
    // connection, so no signal comes in between.
    connect(tfHKL[0], &QLineEdit::textChanged, this, [this] {
        std::string s;
        for (char c : conv::trim(text(tfHKL[0])))
            if (c != ' ') s += c;
        bt[1]->setEnabled(s.size() >= 3);
    });
    const char* captions[2] = {"Delete Form", "Replace Form"};
    for (int i = 0; i < 2; ++i) {
        bt[i] = new QPushButton(captions[i], this);
        bt[i]->setObjectName(QString("bt(%1)").arg(i));
        bt[i]->setToolTip(captions[i]);
        // Push buttons in a QDialog are auto-default; left so, Enter in a text field could press
        // Delete Form.
        bt[i]->setAutoDefault(false);
        bt[i]->setEnabled(false);
        connect(bt[i], &QPushButton::clicked, this, [this, i] { bt_Click(i); });
    }
    // The heading over the fields is shown whole, however wide the font draws it.
    const int heading = Label2->fontMetrics().horizontalAdvance(Label2->text()) + 4;
    setFixedSize(std::max(int(mQV4UTIL::twipsToPixelsX(2910)), heading + 12),
                 mQV4UTIL::twipsToPixelsY(3705));
    placeControls();
    placeOverView(*this, owner);
    if (enableEditor_) enableEditor_(false);
}

void dlgEditForm::placeControls() {
    const int w = width();
    lb1->setGeometry(6, 4, w - 12, 18);
    grid->setGeometry(6, 24, w - 12, 128);
    Label2->setGeometry(6, 158, w - 12, 16);
    lbCOL->setGeometry(6, 176, 30, 22);
    tfHKL[0]->setGeometry(40, 176, 90, 22);
    tfHKL[1]->setGeometry(134, 176, w - 140, 22);
    // At w = 200 the buttons are 92 wide and start at 6 and 102, so the second ends at 194 = w -
    // 6, in line with the list.
    for (int i = 0; i < 2; ++i)
        bt[i]->setGeometry(6 + i * ((w - 12) / 2 + 2), 206, (w - 12) / 2 - 2, 24);
}

void dlgEditForm::init(int32_t colour, int16_t pointGroupNumber, const std::string& pointGroupText,
                       links::Grid* g, const std::string& hklText) {
    ctx.pointGroupNumber = pointGroupNumber;
    ctx.pointGroupText = pointGroupText;
    tfHKL[0]->setText(QString::fromStdString(hklText));
    pointGroupSymbol = pointGroupSymbolOf(pointGroupText);
    lbCOL->setColour(colour);
    if (pointGroupNumber > 0) ctx.loadPointGroup();
    ctx.setupCellMatrix(editor_.getUnitCell());
    // Must be set before the fill, as refresh() does nothing without it; the pointer is not owned
    // and is read again at each refill.
    faceGrid = g;
    fillFormList();
}

bool dlgEditForm::refresh() {
    if (!faceGrid) return false;
    try {
        FormList list = buildFormList(ctx, readFaceTable(*faceGrid));
        // The new list replaces forms only once it is complete, and before the grid is rebuilt:
        // clearing the grid can fire showSelectedForm(), which pairs grid rows with forms.keys.
        forms = std::move(list);
    } catch (const HabError&) {
        // A face without three indices ends the listing; the list keeps what it showed.
        return false;
    }
    lb1->setText(QString::fromStdString(formsPresentText(formCount(), pointGroupSymbol)));
    // The dialog grows to show the list's columns whole; it does not shrink again.
    const int listWidth = showFormList(*grid, forms);
    if (listWidth + 12 > width()) {
        setFixedWidth(listWidth + 12);
        placeControls();
    }
    return true;
}

// After a failed refresh forms still holds the old list, so the dialog stays open; it closes only
// when there is no form at all, as after a first listing that failed.
void dlgEditForm::fillFormList() {
    if (refresh()) selectRow(1);
    if (formCount() == 0) reject();
}

int dlgEditForm::selectedRow() const {
    const auto rows =
        grid->selectionModel() ? grid->selectionModel()->selectedRows() : QModelIndexList{};
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void dlgEditForm::selectRow(int row) {
    if (row >= 1 && row <= grid->rowCount()) {
        grid->setCurrentCell(row - 1, 2);
        grid->selectRow(row - 1);
    }
    // Called directly as well, because selecting a row that is already selected sends no change
    // signal.
    showSelectedForm();
}

void dlgEditForm::showSelectedForm() {
    const int r = selectedRow();
    if (r >= 1 && r <= formCount()) {
        const std::string& key = forms.keys[static_cast<size_t>(r - 1)];
        tfHKL[0]->setText(QString::fromStdString(key));
        bt[0]->setEnabled(true);
        if (const FormFace* f = forms.faceOf(key)) {
            lbCOL->setColour(static_cast<int32_t>(conv::val(f->colour)));
            tfHKL[1]->setText(QString::fromStdString(f->distance));
        }
        // Comes after setText(), whose textChanged slot sets the same button by the length of the
        // text.
        bt[1]->setEnabled(true);
    } else {
        bt[1]->setEnabled(false);
    }
}

void dlgEditForm::lbCOL_Click() {
    const auto c = platform::dialogs().chooseColor(lbCOL->colour());
    lbCOL->setColour(c ? static_cast<int32_t>(*c) : lbCOL->colour());
}

void dlgEditForm::deleteSelectedForm(bool noApply) {
    const int r = selectedRow();
    if (r < 1 || r > formCount()) return;
    // Exactly the rows of this form go, found by their place in the table: rows the user
    // ticked stay, and faces whose indices are no whole numbers go too.
    const std::string key = forms.keys[static_cast<size_t>(r - 1)];
    std::vector<int> rows;
    for (const FormFace& f : forms.faces)
        if (f.key == key) rows.push_back(f.row);
    // All rows go in one call, because the row numbers hold only for the table as it was last
    // read.
    editor_.deleteRows(rows, noApply);
}

std::vector<Vec3f> dlgEditForm::replacingFaces(float& distance) {
    distance = readFormDistance(text(tfHKL[1]));
    std::string s = conv::trim(commaToPoint(text(tfHKL[0])));
    // Three characters without blanks are taken as one index each: "110" becomes "1 1 0". "-110"
    // has four characters, stays one part and is refused, so such indices must be typed with
    // blanks.
    if (s.find(' ') == std::string::npos && s.size() == 3)
        s = std::string{s[0], ' ', s[1], ' ', s[2]};
    const auto p = mQV4UTIL::splitBlanks(s);
    if (p.size() != 3 || p[0].empty()) throw HabError(err::InvalidCall, "Invalid HKL");
    const Vec3f hkl{readIndex(p[0]), readIndex(p[1]), readIndex(p[2])};
    std::vector<Vec3f> faces = ctx.formOf(hkl);
    // Every face of the new form must be one the table can hold.
    conv::asField(indexField(), [&faces] {
        // Only the exception matters here; the formatted text is dropped.
        for (const Vec3f& f : faces)
            for (float x : f) formatValue(x);
    });
    return faces;
}

void dlgEditForm::bt_Click(int index) {
    try {
        if (index == 0) {
            deleteSelectedForm(false);
        } else {
            // The new form is read and checked before the old one goes.
            tfHKL[1]->setText(QString::fromStdString(conv::trim(commaToPoint(text(tfHKL[1])))));
            float d = 0;
            std::vector<Vec3f> faces;
            try {
                faces = replacingFaces(d);
            } catch (const HabError& e) {
                if (e.description == "Invalid HKL")
                    platform::dialogs().msgBox(e.description, platform::vbCritical, "Replace Form");
                else
                    platform::showError(e, windowTitle().toStdString());
                // Leaves without the refill below, which would overwrite the typed text with the
                // key of the first form.
                return;
            }
            // Deletes without applying, so that the removal and the new faces reach applyEditor()
            // together.
            deleteSelectedForm(true);
            for (const Vec3f& f : faces) editor_.addFace(f[0], f[1], f[2], d, lbCOL->colour());
            editor_.applyEditor(0);
        }
    } catch (const HabError& e) {
        platform::showError(e, windowTitle().toStdString());
    }
    // Runs after an editor error too, so the list follows whatever state the table was left in.
    fillFormList();
}

bool dlgEditForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick)
        for (auto* f : tfHKL)
            if (watched == f) f->clear();
    return QDialog::eventFilter(watched, e);
}

// QDialog leads accept, reject and the close button here, so this is the one place that enables
// the editor again. closed_ is set before the callback and keeps it to a single call.
void dlgEditForm::done(int result) {
    if (!closed_) {
        closed_ = true;
        if (enableEditor_) enableEditor_(true);
    }
    QDialog::done(result);
}

}  // namespace mQV4EDITOR
