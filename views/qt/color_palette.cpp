/*
 * Paints the palette into an off-screen image and picks colours by reading pixels back from it, so
 * a pick matches what is on display. Mouse events are turned into button numbers; the left button
 * picks a colour and redraws, the right one hands the colour under the pointer to the hooks. The
 * current colour lives as text in the "tag" property, and settingTag_ tells the widget's own
 * writes from outside ones, which event() answers by redrawing the swatch.
 */
#include "views/qt/color_palette.h"

#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>

#include "engine/colors.h"
#include "platform/conv.h"
#include "platform/services.h"
#include "views/option_logic.h"
#include "views/qt/light_colors.h"

namespace views {

namespace {

// Red sits in the lowest byte, the reverse of QRgb: 255 is pure red, 16711680 pure blue.
QColor qcolour(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int buttonMask(Qt::MouseButtons b) {
    int m = 0;
    if (b & Qt::LeftButton) m |= 1;
    if (b & Qt::RightButton) m |= 2;
    if (b & Qt::MiddleButton) m |= 4;
    return m;
}

// The picture's own background, seen in the gap between the hue grid and the swatch.
const QColor kBack(240, 240, 240);

}  // namespace

ColorPalette::ColorPalette(OptionHooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)) {
    setObjectName("pbCOL");
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(kBack);
    // Red 0, green 255, blue 255: cyan. This sets the tag alone; resizeEvent does the first
    // drawing.
    setPaletteColour(16776960);
}

int32_t ColorPalette::paletteColour() const {
    return conv::clng(conv::val(property("tag").toString().toStdString()));
}

// Stores the colour without drawing it. setProperty delivers its change event before returning,
// and the raised flag makes event() pass over it; otherwise a pick inside drawColorPalette would
// start a second draw. Callers redraw the swatch themselves.
void ColorPalette::setPaletteColour(int32_t c) {
    settingTag_ = true;
    setProperty("tag", QString::fromStdString(conv::str(static_cast<long long>(c))));
    settingTag_ = false;
}

int32_t ColorPalette::pixel(float x, float y) const {
    const int px = conv::clng(x), py = conv::clng(y);
    if (!image_.valid(px, py)) return -1;
    const QRgb c = image_.pixel(px, py);
    // The inverse of qcolour: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    return qRed(c) + 256 * qGreen(c) + 65536 * qBlue(c);
}

// Draws grid, grey ramp and swatch, or the swatch alone when swatchOnly is nonzero. A full draw
// also picks the colour at (x, y), except at (0, 0), which stands for "no point", and in the
// swatch's columns.
void ColorPalette::drawColorPalette(float x, float y, int16_t swatchOnly) {
    const int w = conv::cint(width()), h = conv::cint(height());
    // The loops below run from row 0 to row h inclusive, so the image is one row taller than the
    // widget.
    if (image_.size() != QSize(std::max(1, w), std::max(1, h) + 1)) {
        image_ = QImage(std::max(1, w), std::max(1, h) + 1, QImage::Format_RGB32);
        image_.fill(kBack);
    }
    {
        QPainter p(&image_);
        if (!swatchOnly) {
            for (int i = 0; i <= 99; ++i) {
                const int16_t hue = options::palette::columnHue(i);
                const int x1 = options::palette::columnLeft(i, w),
                          x2 = options::palette::columnRight(i, w);
                for (int row = 0; row <= h; ++row) {
                    const int32_t c =
                        mHSBRGB::HSBtoRGB(hue, 239, options::palette::rowLuminance(row, h));
                    // A QRect made from two points includes both, so each cell is two rows tall
                    // and the next row paints over its lower half.
                    p.fillRect(QRect(QPoint(x1, row), QPoint(x2, row + 1)), qcolour(c));
                }
            }
            for (int row = 0; row <= h; ++row) {
                const int g = options::palette::greyLevel(row, h);
                p.fillRect(QRect(0, row, 8, 1), QColor(g, g, g));
            }
            if (!(x == 0 && y == 0) && !(x >= w - 10)) {
                // Read after the drawing above, so it is a colour of the fresh palette.
                p.end();
                const int32_t c = pixel(x, y);
                if (c != -1) setPaletteColour(c);
                p.begin(&image_);
            }
        }
        const int32_t c = paletteColour();
        // Painted after the pick, so the swatch shows the new colour. With w = 200 it starts at
        // column 190; what falls outside the image is clipped.
        p.fillRect(QRect(QPoint(w - 10, 0), QPoint(w, h)), qcolour(c));
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // A stroked rectangle covers one pixel more than its size: corners (w - 10, 0), (w - 1, h -
        // 1).
        p.drawRect(w - 10, 0, 9, h - 1);
    }
    update();
}

void ColorPalette::paintFacesIn(float x, float y) {
    // Each step goes on when one before it fails.
    int32_t c = -1;
    try {
        c = pixel(x, y);
    } catch (...) {
    }
    // Outside the image there is no colour, and no hook is called.
    if (c == -1) return;
    try {
        if (hooks_.setFacesData) hooks_.setFacesData(c);
    } catch (...) {
    }
    try {
        if (hooks_.Refresh) hooks_.Refresh();
    } catch (...) {
    }
    try {
        if (hooks_.setMonoColour) hooks_.setMonoColour(c);
    } catch (...) {
    }
}

void ColorPalette::pbCOL_MouseDown(int16_t button, int16_t, float x, float y) {
    const float w = static_cast<float>(width());
    try {
        // The swatch opens the colour dialog. Cancelling leaves the tag and the picture alone;
        // after a choice, the left button's full draw below takes no pixel at this x, so the
        // chosen colour stays.
        if (x > w - 10) {
            auto chosen = platform::dialogs().chooseColor(paletteColour());
            if (!chosen) return;
            setPaletteColour(conv::clng(static_cast<double>(*chosen)));
        }
        if (button == 1) drawColorPalette(x, y, 0);
    } catch (...) {
        return;
    }
    if (button == 2) paintFacesIn(x, y);
}

void ColorPalette::pbCOL_MouseMove(int16_t button, int16_t, float x, float y) {
    const float w = static_cast<float>(width());
    setToolTip(QString::fromStdString(options::palette::toolTip(x, w)));
    if (!(x < w - 10)) return;
    // The button is a mask of all those held, so left and right together give 3 and match neither
    // branch.
    if (button == 1) {
        const int32_t c = pixel(x, y);
        if (c == -1) return;
        setPaletteColour(c);
        drawColorPalette(x, y, 1);
        // Lets the pending paint through, so the swatch follows the pointer during the drag.
        platform::desktop().processEvents();
    } else if (button == 2) {
        paintFacesIn(x, y);
    }
}

bool ColorPalette::event(QEvent* e) {
    // The property already holds its new value when this event arrives, so the redraw can read it
    // back.
    if (e->type() == QEvent::DynamicPropertyChange && !settingTag_ &&
        static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "tag")
        drawColorPalette(-1, -1, 1);
    return QWidget::event(e);
}

void ColorPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void ColorPalette::resizeEvent(QResizeEvent*) {
    // The point (0, 0) keeps the current colour while everything is redrawn at the new size.
    drawColorPalette(0, 0, 0);
}

void ColorPalette::mousePressEvent(QMouseEvent* e) {
    pbCOL_MouseDown(static_cast<int16_t>(buttonMask(e->button())), 0,
                    static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

void ColorPalette::mouseMoveEvent(QMouseEvent* e) {
    pbCOL_MouseMove(static_cast<int16_t>(buttonMask(e->buttons())), 0,
                    static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

void ColorPalette::mouseReleaseEvent(QMouseEvent*) {}

}  // namespace views
