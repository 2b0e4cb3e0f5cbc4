// ColorPalette: the face colour palette pbCOL.
#pragma once
// The face colour palette pbCOL beside the face table: a grey ramp, a grid of hues and
// luminances and a swatch of the current colour. The current colour, paletteColour, is the
// decimal text of a 32-bit RGB colour in the widget's "tag" property; setting the tag from
// outside (the face table's Ctrl selection) redraws the swatch.
#include <QImage>
#include <QWidget>
#include <cstdint>

#include "views/qt/option_hooks.h"

namespace views {

class ColorPalette : public QWidget {
    Q_OBJECT
  public:
    explicit ColorPalette(OptionHooks hooks, QWidget* parent = nullptr);

    void drawColorPalette(float x, float y, int16_t swatchOnly);
    void pbCOL_MouseDown(int16_t button, int16_t shift, float x, float y);
    void pbCOL_MouseMove(int16_t button, int16_t shift, float x, float y);
    void pbCOL_MouseUp(int16_t, int16_t, float, float) {}

    int32_t paletteColour() const;
    void setPaletteColour(int32_t c);
    // The colour at (x, y), coordinates rounded; -1 where there is none.
    int32_t pixel(float x, float y) const;
    const QImage& image() const { return image_; }

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    void paintFacesIn(float x, float y);

    OptionHooks hooks_;
    QImage image_;
    bool settingTag_ = false;
};

}  // namespace views
