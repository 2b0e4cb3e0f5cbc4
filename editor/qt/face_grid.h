// FaceGrid: the face table control grid1.
#pragma once
// The face table control grid1: a table of texts with a fixed header row 0, a background
// colour per cell and one current cell that code and user move alike. Moving the current
// cell runs the leave-cell handler on the old cell and the enter-cell handler on the new one,
// whoever moves it, as the editor's commit logic expects.
#include <QTableWidget>
#include <functional>

#include "engine/grid.h"

namespace mQV4EDITOR {

class FaceGrid : public QTableWidget, public links::Grid {
    Q_OBJECT
  public:
    explicit FaceGrid(QWidget* parent = nullptr);

    // ---- links::Grid (row 0 is the header row) ----
    int rowCount() const override { return rows_; }
    int colCount() const override { return columnCount(); }
    void setRowCount(int rows) override;
    std::string textMatrix(int row, int col) const override;
    void setTextMatrix(int row, int col, const std::string& text) override;
    int row() const override { return row_; }
    int col() const override { return col_; }
    void setRow(int row) override;
    void setCol(int col) override;
    int32_t backColor(int row, int col) const override;
    void setBackColor(int row, int col, int32_t colour) override;
    int32_t cellBackColor() const override;
    void setCellBackColor(int32_t colour) override;
    void setText(const std::string& text) override;
    void setRedraw(bool on) override;

    // ---- the widget's own ----
    // Every text and background gone, header texts included.
    void clearAll();
    std::string text() const { return textMatrix(row_, col_); }
    void moveTo(int row, int col);
    // Scrolls the current cell into view.
    void ensureCurrentVisible();
    void setColWidthTwips(int col, int twips);
    int colWidthTwips(int col) const;
    // The first visible face row.
    int topRow() const;
    // Row and column under the pointer at its last move or press over the table (row 0 for
    // the header); -1 when the pointer has not been over the table yet.
    int mouseRow() const { return mouseRow_; }
    int mouseCol() const { return mouseCol_; }
    // The current cell's rectangle in global screen coordinates.
    QRect currentCellGlobalRect() const;
    // The cell (row >= 1) under a point of the table's viewport, or {-1, -1}.
    QPoint cellAt(const QPoint& viewportPos) const;
    // The button-face colour of the row-number column.
    static int32_t buttonFaceColour();

    // Handlers the editor installs.
    // Modifier keys of the last press on the table.
    Qt::KeyboardModifiers lastModifiers;
    std::function<void()> onEnterCell;
    std::function<void()> onLeaveCell;
    std::function<void()> onSelChange;
    std::function<void()> onScroll;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> onMouseDown;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> onMouseUp;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The second press of a double click is a press like any other (ticking twice quickly).
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    QTableWidgetItem* cell(int row, int col) const;
    QTableWidgetItem* ensureCell(int row, int col);
    void check(int row, int col) const;
    void trackMouse(const QPoint& viewportPos);
    void syncQtCurrent();

    int rows_ = 1;
    int row_ = 0;
    int col_ = 0;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    bool syncing_ = false;
    bool syncPending_ = false;  // the current cell moved while the table was not drawn
    bool redraw_ = true;        // setRedraw's state, whatever the window's updates are
};

}  // namespace mQV4EDITOR
