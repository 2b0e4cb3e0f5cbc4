#include "editor/qt/face_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace mQV4EDITOR {

namespace {
constexpr int32_t kWhite = 0xFFFFFF;

QColor toQColor(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
int32_t fromQColor(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

FaceGrid::FaceGrid(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    // A number is one line: a distance never breaks at its point. The Distance column takes
    // the width the table has left beside it, so seven digits fit; a longer text is elided.
    setWordWrap(false);
    horizontalHeader()->setStretchLastSection(true);
    // Rows one line of text high, as a table of numbers is read; the style's default row is
    // nearly two lines, with the text at its top.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid shows no selection band: it would cover the face colours.
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (onScroll) onScroll();
    });
}

int32_t FaceGrid::buttonFaceColour() {
    return fromQColor(QApplication::palette().color(QPalette::Button));
}

void FaceGrid::check(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= columnCount()) err::raise(err::Subscript);
}

QTableWidgetItem* FaceGrid::cell(int row, int col) const {
    check(row, col);
    return row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
}

QTableWidgetItem* FaceGrid::ensureCell(int row, int col) {
    if (auto* it = cell(row, col)) return it;
    auto* it = new QTableWidgetItem;
    it->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (row == 0)
        setHorizontalHeaderItem(col, it);
    else
        setItem(row - 1, col, it);
    return it;
}

std::string FaceGrid::textMatrix(int row, int col) const {
    const auto* it = cell(row, col);
    return it ? it->text().toStdString() : std::string();
}

void FaceGrid::setTextMatrix(int row, int col, const std::string& text) {
    auto* it = cell(row, col);
    // An empty header keeps its item, or the header would show the column's number.
    if (!it && text.empty() && row != 0) return;
    if (!it) it = ensureCell(row, col);
    it->setText(qs(text));
}

void FaceGrid::setText(const std::string& text) {
    setTextMatrix(row_, col_, text);
}

int32_t FaceGrid::backColor(int row, int col) const {
    const auto* it = cell(row, col);
    if (!it || it->background().style() == Qt::NoBrush) return kWhite;
    return fromQColor(it->background().color());
}

void FaceGrid::setBackColor(int row, int col, int32_t colour) {
    ensureCell(row, col)->setBackground(toQColor(colour));
}

int32_t FaceGrid::cellBackColor() const {
    return backColor(row_, col_);
}
void FaceGrid::setCellBackColor(int32_t colour) {
    setBackColor(row_, col_, colour);
}

void FaceGrid::syncQtCurrent() {
    // Code that moves the current cell does not scroll the table.
    syncing_ = true;
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    if (row_ >= 1) setCurrentCell(row_ - 1, col_, QItemSelectionModel::NoUpdate);
    setAutoScroll(scroll);
    syncing_ = false;
}

void FaceGrid::ensureCurrentVisible() {
    if (row_ >= 1) scrollTo(model()->index(row_ - 1, col_));
}

void FaceGrid::moveTo(int row, int col) {
    check(row, col);
    if (row == row_ && col == col_) return;
    if (onLeaveCell) onLeaveCell();
    row_ = row;
    col_ = col;
    // A table that is not drawn moves its own current cell once, when drawing resumes: a pass
    // over every row (the tints after each build) would otherwise move it row by row. Only its
    // own switch counts: a window held from painting resumes without telling the table.
    if (redraw_)
        syncQtCurrent();
    else
        syncPending_ = true;
    if (onEnterCell) onEnterCell();
}

void FaceGrid::setRow(int row) {
    moveTo(row, col_);
}
void FaceGrid::setCol(int col) {
    moveTo(row_, col);
}

void FaceGrid::setRedraw(bool on) {
    redraw_ = on;
    setUpdatesEnabled(on);
    if (on && syncPending_) {
        syncPending_ = false;
        syncQtCurrent();
    }
}

void FaceGrid::setRowCount(int rows) {
    if (rows < 1) err::raise(err::InvalidCall);
    QTableWidget::setRowCount(rows - 1);
    rows_ = rows;
    if (row_ >= rows_) row_ = rows_ - 1;
    const int h = verticalHeader()->defaultSectionSize();
    horizontalHeader()->setFixedHeight(h);
}

void FaceGrid::clearAll() {
    clear();  // items and header items
    row_ = 0;
    col_ = 0;
}

void FaceGrid::setColWidthTwips(int col, int twips) {
    setColumnWidth(col, mQV4UTIL::twipsToPixelsX(conv::toInt16(twips)));
}

int FaceGrid::colWidthTwips(int col) const {
    return columnWidth(col) * platform::desktop().twipsPerPixelX();
}

int FaceGrid::topRow() const {
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

QRect FaceGrid::currentCellGlobalRect() const {
    if (row_ < 1) return {};
    QRect r = visualRect(model()->index(row_ - 1, col_));
    return QRect(viewport()->mapToGlobal(r.topLeft()), r.size());
}

QPoint FaceGrid::cellAt(const QPoint& p) const {
    const int r = rowAt(p.y());
    const int c = columnAt(p.x());
    if (r < 0 || c < 0) return {-1, -1};
    return {c, r + 1};
}

void FaceGrid::trackMouse(const QPoint& p) {
    const QPoint c = cellAt(p);
    if (c.y() >= 1) {
        mouseRow_ = c.y();
        mouseCol_ = c.x();
    }
}

void FaceGrid::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    trackMouse(p);
    lastModifiers = e->modifiers();
    setFocus(Qt::MouseFocusReason);
    const QPoint c = cellAt(p);
    if (e->button() == Qt::LeftButton && c.y() >= 1) {
        moveTo(c.y(), c.x());
        if (onSelChange) onSelChange();
    }
    if (onMouseDown) onMouseDown(e->button(), e->modifiers(), p);
}

void FaceGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (onMouseUp) onMouseUp(e->button(), e->modifiers(), e->position().toPoint());
}

void FaceGrid::mouseMoveEvent(QMouseEvent* e) {
    trackMouse(e->position().toPoint());
}

void FaceGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    // Keyboard moves inside the table go through the same handlers as every other move.
    if (syncing_ || !current.isValid()) return;
    moveTo(current.row() + 1, current.column());
}

}  // namespace mQV4EDITOR
