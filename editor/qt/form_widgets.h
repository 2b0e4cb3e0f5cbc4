// ColourSwatch, PalettePicture: pieces the form dialogs share.
#pragma once
// Pieces the form dialogs share: a label used as a colour swatch, the 48-colour palette
// picture, the list of forms of the face table, and placing a dialog over the 3D view.
#include <QLabel>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "editor/point_group_table.h"

namespace links {
class Grid;
}

namespace mQV4EDITOR {

QColor toQColor(int32_t rgb);
int32_t fromQColor(const QColor& c);

// A label painted in one colour; a click asks for a new colour (the caller decides how).
class ColourSwatch : public QLabel {
    Q_OBJECT
  public:
    explicit ColourSwatch(QWidget* parent = nullptr);
    int32_t colour() const { return colour_; }
    void setColour(int32_t rgb);
    std::function<void()> onClick;

  protected:
    void mousePressEvent(QMouseEvent* e) override;

  private:
    int32_t colour_ = 0;
};

// The colour palette pb: 47 stripes of the 48-colour table (shade = s mod 6, column = s div 6).
class PalettePicture : public QWidget {
    Q_OBJECT
  public:
    explicit PalettePicture(QWidget* parent = nullptr);
    static int32_t paletteColour(int shade, int column);
    // The colour of the stripe at a height in the picture.
    int32_t colourAt(int y) const;
    // "#<n>  RGB(r,g,b)" for a height in the picture.
    QString tipAt(int y) const;
    std::function<void(int32_t)> onPick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    double stripe() const;
};

// The face table's rows from row 1 on, as the form lists read them.
std::vector<TableFace> readFaceTable(const links::Grid& grid);

// Rebuilds a form list grid: headings "#", "Form", "Distance", one row per form with its
// number, "{ key }" and the distance of the key's face, the number cell in that face's
// colour. Row r of the list is table row r - 1. Returns the width the grid needs to show every
// column whole.
int showFormList(QTableWidget& grid, const FormList& forms);

// Puts a dialog over the top left corner of the owner's 3D view (glxCtl1), or of the owner.
void placeOverView(QWidget& dialog, QWidget* owner);

}  // namespace mQV4EDITOR
