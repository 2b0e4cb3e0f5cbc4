/*
 * Colours the forms of the face table by their place in a triangle of three corner faces and
 * paints the table's faces with the result. After construction init must run: it lists the forms
 * and calls InitColors, which reads the corners and hands over to MapKey for one colour per form.
 * ApplyColors then writes those colours through the editor; keyValid_ tells it whether there are
 * any. The editing commands are disabled from the constructor until done.
 */
#include "editor/qt/color_key_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "editor/qt/face_editor.h"
#include "editor/qt/form_widgets.h"
#include "engine/grid.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/qt/qt_services.h"
#include "platform/services.h"

namespace mQV4EDITOR {

dlgEBSDColors::dlgEBSDColors(FaceEditor& editor, std::function<void(bool)> enableEditor,
                             QWidget* owner)
    : QDialog(owner), editor_(editor), enableEditor_(std::move(enableEditor)) {
    setObjectName("dlgEBSDColors");
    setWindowTitle(" Apply Color Key   (test)");
    // Wide enough for the title bar to show the caption whole.
    setFixedSize(std::max(220, platform::qt::captionWidth(*this, windowTitle())), 300);
    Label1 = new QLabel("Color Key", this);
    Label1->setGeometry(6, 4, 100, 16);
    const char* texts[3] = {"001", "011", "111"};
    // Red sits in the lowest byte: 0x0000FF is the red corner and 0xFF0000 the blue one.
    const int32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int i = 0; i < 3; ++i) {
        lb[i] = new QLabel(this);
        lb[i]->setObjectName(QString("lb(%1)").arg(i));
        lb[i]->setAutoFillBackground(true);
        QPalette p = lb[i]->palette();
        p.setColor(QPalette::Window, toQColor(colours[i]));
        lb[i]->setPalette(p);
        lb[i]->setGeometry(6 + i * 70, 22, 16, 22);
        tf[i] = new QLineEdit(texts[i], this);
        tf[i]->setObjectName(QString("tf(%1)").arg(i));
        tf[i]->setGeometry(24 + i * 70, 22, 48, 22);
    }
    cb1 = new QCheckBox("Axes ratios", this);
    cb1->setObjectName("cb1");
    cb1->setToolTip("Use axes ratios");
    cb1->setGeometry(6, 48, 200, 20);
    const char* captions[2] = {"Get Colors", "Apply Colors"};
    for (int i = 0; i < 2; ++i) {
        bt[i] = new QPushButton(captions[i], this);
        bt[i]->setObjectName(QString("bt(%1)").arg(i));
        bt[i]->setToolTip(captions[i]);
        // Without this, Enter in a corner field would press one of the buttons, as QDialog makes
        // its push buttons auto-default.
        bt[i]->setAutoDefault(false);
        bt[i]->setGeometry(6 + i * 106, 72, 100, 24);
    }
    connect(bt[0], &QPushButton::clicked, this, [this] { InitColors(); });
    connect(bt[1], &QPushButton::clicked, this, [this] { ApplyColors(); });
    lb1 = new QLabel(this);
    lb1->setObjectName("lb1");
    lb1->setGeometry(6, 100, width() - 12, 18);
    grid = new QTableWidget(this);
    grid->setObjectName("grid");
    grid->setGeometry(6, 120, width() - 12, 174);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->verticalHeader()->setDefaultSectionSize(18);
    placeOverView(*this, owner);
    // Matched by the call with true in done, so the dialog has to be closed through done to give
    // the commands back.
    if (enableEditor_) enableEditor_(false);
}

// The colour and the last text are not used. A null grid lists no forms, and the dialog then
// closes itself.
void dlgEBSDColors::init(int32_t, int16_t pointGroupNumber, const std::string& pointGroupText,
                         links::Grid* g, const std::string&) {
    ctx.pointGroupNumber = pointGroupNumber;
    ctx.pointGroupText = pointGroupText;
    pointGroupSymbol = pointGroupSymbolOf(pointGroupText);
    if (pointGroupNumber > 0) ctx.loadPointGroup();
    ctx.setupCellMatrix(editor_.getUnitCell());
    faceGrid = g;
    try {
        // If reading the table throws, the assignment does not happen; forms stays empty in a new
        // dialog and the count check below closes it.
        if (faceGrid) forms = buildFormList(ctx, readFaceTable(*faceGrid));
        lb1->setText(QString::fromStdString(formsPresentText(formCount(), pointGroupSymbol)));
        // The dialog grows to show the list's columns whole.
        const int listWidth = showFormList(*grid, forms);
        if (listWidth > grid->width()) {
            // 12 is the margin of 6 on either side of the list.
            setFixedWidth(listWidth + 12);
            lb1->resize(listWidth, lb1->height());
            grid->resize(listWidth, grid->height());
        }
    } catch (const HabError&) {
        // A face without three indices ends the listing.
    }
    // With nothing to colour, reject ends in done, which also enables the editing commands again.
    if (formCount() == 0) {
        reject();
        return;
    }
    // Colours are numbered from 1 while forms.keys starts at 0: four forms need five entries, and
    // form r has its key at r - 1.
    formColours.assign(static_cast<size_t>(formCount()) + 1, 0);
    keyValid_ = false;
    // A point group without default corners keeps what the fields hold, at first 001, 011 and 111.
    if (const auto corners = defaultKeyCorners(pointGroupNumber))
        for (int i = 0; i < 3; ++i)
            tf[i]->setText(QString::fromStdString((*corners)[static_cast<size_t>(i)]));
    InitColors();
}

// All three fields are read before the key is touched, so an unreadable corner leaves the earlier
// key in place.
void dlgEBSDColors::InitColors() {
    try {
        std::array<std::array<int16_t, 3>, 3> corners{};
        for (int i = 0; i < 3; ++i) {
            const auto c = readCorner(tf[i]->text().toStdString());
            if (!c) {
                platform::dialogs().msgBox("Please type SPACE between h k l", platform::vbCritical);
                return;
            }
            corners[static_cast<size_t>(i)] = *c;
        }
        setKeyCorners(key, corners);
        // Zero means that the corners lie in one plane and enclose no triangle of directions: 001,
        // 011 and 010 do so, while 001, 011 and 111 have the determinant -1 and pass.
        if (checkCorners(ctx, key) == 0.f) {
            platform::dialogs().msgBox(
                "The three vectors for the corners of the color triangle do not span a volume!",
                platform::vbCritical, "Input Error");
            return;
        }
        MapKey();
    } catch (const HabError& e) {
        // The list keeps the colours it showed; the user learns why.
        platform::showError(e, windowTitle().toStdString());
    }
}

// Expects a key whose corners InitColors has checked. The axes-ratio box is read here and has no
// handler of its own in this class, so ticking it shows no effect until the colours are fetched
// again.
void dlgEBSDColors::MapKey() {
    const CellValues cell = editor_.getUnitCell();
    // All colours first: a form that fails leaves the list and the key as they were.
    std::vector<int32_t> colours(static_cast<size_t>(formCount()) + 1, 0);
    for (int r = 1; r <= formCount(); ++r) {
        const auto faces = formFaceList(ctx, forms.keys[static_cast<size_t>(r - 1)]);
        colours[static_cast<size_t>(r)] = keyColour(ctx, key, faces, cb1->isChecked(), cell);
    }
    formColours = colours;
    keyValid_ = true;
    for (int r = 1; r <= formCount(); ++r)
        if (QTableWidgetItem* it = grid->item(r - 1, 0)) {
            grid->setCurrentItem(it);
            it->setBackground(toQColor(formColours[static_cast<size_t>(r)]));
        }
}

void dlgEBSDColors::ApplyColors() {
    // Without key colours there is nothing to paint with: the corners are read again, and
    // when they still give none, their message has been shown and the table stays.
    if (!keyValid_) InitColors();
    if (!keyValid_) return;
    try {
        if (formColours.size() < static_cast<size_t>(formCount()) + 1) return;
        for (int r = 1; r <= formCount(); ++r)
            for (const std::string& face :
                 formFaceList(ctx, forms.keys[static_cast<size_t>(r - 1)])) {
                // Each face comes as text with blanks between the indices: "1 0 -1" gives 1, 0 and
                // -1.
                const auto p = mQV4UTIL::splitBlanks(face);
                editor_.setFaceColor(
                    static_cast<float>(conv::val(p.at(0))), static_cast<float>(conv::val(p.at(1))),
                    static_cast<float>(conv::val(p.at(2))), formColours[static_cast<size_t>(r)]);
            }
        // Runs once after all faces are painted, so the table is applied once and not per face.
        editor_.applyEditor(0);
    } catch (const HabError& e) {
        platform::showError(e, windowTitle().toStdString());
    }
}

// Accepting, rejecting and the close box all arrive here. closed_ is set before the callback, so
// the commands are enabled once even if done is entered again.
void dlgEBSDColors::done(int result) {
    if (!closed_) {
        closed_ = true;
        if (enableEditor_) enableEditor_(true);
    }
    QDialog::done(result);
}

}  // namespace mQV4EDITOR
