// Grid, MemoryGrid: the face table as the engine and the editor reach it.
#pragma once
// The face table as the engine and the editor reach it: a grid of texts with a fixed header
// row 0 and a background colour per cell. The engine moves a current cell and reads or writes
// through it, as the table control it was written against worked. The face table window
// implements Grid on its widget; MemoryGrid keeps everything in memory for tests and batch
// work. A cell outside the table is err::Subscript in both.
#include <cstdint>
#include <string>
#include <vector>

namespace links {

class Grid {
  public:
    virtual ~Grid() = default;
    // Rows including the header row 0.
    virtual int rowCount() const = 0;
    virtual int colCount() const = 0;
    // Rows including the header row (at least 1, else err::InvalidCall); rows that stay keep
    // their cells, new ones are empty and white, and a current row beyond the end moves to
    // the last row.
    virtual void setRowCount(int rows) = 0;
    virtual std::string textMatrix(int row, int col) const = 0;
    virtual void setTextMatrix(int row, int col, const std::string& text) = 0;
    // The current cell.
    virtual int row() const = 0;
    virtual int col() const = 0;
    virtual void setRow(int row) = 0;
    virtual void setCol(int col) = 0;
    // Backgrounds, 32-bit RGB with red in the low byte; a cell never coloured is white.
    virtual int32_t backColor(int row, int col) const = 0;
    virtual void setBackColor(int row, int col, int32_t colour) = 0;
    // Background of the current cell.
    virtual int32_t cellBackColor() const = 0;
    virtual void setCellBackColor(int32_t colour) = 0;
    // Text of the current cell.
    virtual void setText(const std::string& text) = 0;
    // Off while many cells change, so the table repaints once.
    virtual void setRedraw(bool on) = 0;
};

class MemoryGrid : public Grid {
  public:
    // rows includes the header row; cells start empty on a white background.
    explicit MemoryGrid(int rows = 199, int cols = 6);

    int rowCount() const override { return rows_; }
    int colCount() const override { return cols_; }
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

    bool redraw() const { return redraw_; }
    // Times the redraw switch was turned off.
    int redrawOffCount() const { return redrawOff_; }
    // One face row: h, k, l and the distance as texts, the colour as column 1's background.
    void setFace(int row, const std::string& h, const std::string& k, const std::string& l,
                 const std::string& distance, int32_t colour = 0x00FFFF00);

  private:
    std::size_t index(int row, int col) const;
    int rows_;
    int cols_;
    int row_ = 0;
    int col_ = 0;
    bool redraw_ = true;
    int redrawOff_ = 0;
    std::vector<std::string> text_;
    std::vector<int32_t> back_;
};

}  // namespace links
