/*
 * Keeps a table of texts and background colours in memory, in two parallel row-major arrays that
 * share one index calculation and its bounds check. Cells are reached either by explicit row and
 * column or through a current cell, which setRow and setCol move and setText and the cell colour
 * calls then use. Resizing rebuilds both arrays together so that they stay in step.
 */
#include "engine/grid.h"

#include "platform/errors.h"

namespace links {

namespace {
constexpr int32_t kWhite = 0xFFFFFF;
}

MemoryGrid::MemoryGrid(int rows, int cols)
    : rows_(rows),
      cols_(cols),
      text_(static_cast<std::size_t>(rows * cols)),
      back_(static_cast<std::size_t>(rows * cols), kWhite) {}

std::size_t MemoryGrid::index(int row, int col) const {
    // A cell outside the table is the control's "subscript out of range".
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) err::raise(err::Subscript);
    // With 6 columns, row 2, column 5 is element 2 * 6 + 5 = 17.
    return static_cast<std::size_t>(row * cols_ + col);
}

std::string MemoryGrid::textMatrix(int row, int col) const {
    return text_[index(row, col)];
}

void MemoryGrid::setTextMatrix(int row, int col, const std::string& text) {
    text_[index(row, col)] = text;
}

void MemoryGrid::setRow(int row) {
    // Called only for its check: a bad row raises before the current cell moves.
    index(row, 0);
    row_ = row;
}

void MemoryGrid::setCol(int col) {
    index(0, col);
    col_ = col;
}

int32_t MemoryGrid::cellBackColor() const {
    return back_[index(row_, col_)];
}

void MemoryGrid::setCellBackColor(int32_t colour) {
    back_[index(row_, col_)] = colour;
}

void MemoryGrid::setText(const std::string& text) {
    text_[index(row_, col_)] = text;
}

void MemoryGrid::setRedraw(bool on) {
    // Counts the calls that switch redrawing off, even when it is off already.
    if (!on) ++redrawOff_;
    redraw_ = on;
}

int32_t MemoryGrid::backColor(int row, int col) const {
    return back_[index(row, col)];
}

void MemoryGrid::setBackColor(int row, int col, int32_t colour) {
    back_[index(row, col)] = colour;
}

void MemoryGrid::setRowCount(int rows) {
    if (rows < 1) err::raise(err::InvalidCall);
    std::vector<std::string> text(static_cast<std::size_t>(rows * cols_));
    std::vector<int32_t> back(static_cast<std::size_t>(rows * cols_), kWhite);
    // Rows present in both sizes are copied and added rows stay empty and white. rows_ must still
    // hold the old count here, since index checks against it.
    for (int r = 0; r < rows && r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            text[static_cast<std::size_t>(r * cols_ + c)] = text_[index(r, c)];
            back[static_cast<std::size_t>(r * cols_ + c)] = back_[index(r, c)];
        }
    text_.swap(text);
    back_.swap(back);
    rows_ = rows;
    // At least one row remains, so the current row lands on a valid one.
    if (row_ >= rows_) row_ = rows_ - 1;
}

// Leaves the current cell alone. The table needs at least six columns.
void MemoryGrid::setFace(int row, const std::string& h, const std::string& k, const std::string& l,
                         const std::string& distance, int32_t colour) {
    setTextMatrix(row, 2, h);
    setTextMatrix(row, 3, k);
    setTextMatrix(row, 4, l);
    setTextMatrix(row, 5, distance);
    setBackColor(row, 1, colour);
}

}  // namespace links
