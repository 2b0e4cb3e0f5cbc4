/*
 * Gives the form dialogs their colour swatch, palette picture, form list and position. Colours
 * travel as integers with red in the lowest byte, and toQColor() and fromQColor() convert them at
 * the edge to Qt. Both widgets report clicks through a callback that may be unset. In the palette,
 * picking, tip and painting share stripe() and the same split of the stripe number into shade and
 * column. readFaceTable() supplies the rows from which a caller builds the list that
 * showFormList() displays.
 */
#include "editor/qt/form_widgets.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "engine/grid.h"
#include "engine/util.h"
#include "platform/conv.h"

namespace mQV4EDITOR {

// Red is the lowest byte: 0xFF8080 gives red 128, green 128, blue 255; the top byte is ignored.
QColor toQColor(int32_t rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
int32_t fromQColor(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

ColourSwatch::ColourSwatch(QWidget* parent) : QLabel(parent) {
    // setColour() changes only the palette's Window colour, which the label fills its background
    // with only when this is on.
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setColour(int32_t rgb) {
    colour_ = rgb;
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(rgb));
    setPalette(p);
}

void ColourSwatch::mousePressEvent(QMouseEvent* e) {
    if (onClick) onClick();
    e->accept();
}

// ---- palette ------------------------------------------------------------------------------

int32_t PalettePicture::paletteColour(int shade, int column) {
    // clang-format off
    static const int table[6][8][3] = {
        {{255, 255, 255}, {255, 192, 192}, {255, 224, 192}, {255, 255, 192}, {192, 255, 192}, {192, 255, 255}, {192, 192, 255}, {255, 192, 255}},
        {{224, 224, 224}, {255, 128, 128}, {255, 192, 128}, {255, 255, 128}, {128, 255, 128}, {128, 255, 255}, {128, 128, 255}, {255, 128, 255}},
        {{192, 192, 192}, {255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}},
        {{128, 128, 128}, {192, 0, 0}, {192, 64, 0}, {192, 192, 0}, {0, 192, 0}, {0, 192, 192}, {0, 0, 192}, {192, 0, 192}},
        {{64, 64, 64}, {128, 0, 0}, {128, 64, 0}, {128, 128, 0}, {0, 128, 0}, {0, 128, 128}, {0, 0, 128}, {128, 0, 128}},
        {{0, 0, 0}, {64, 0, 0}, {128, 64, 64}, {64, 64, 0}, {0, 64, 0}, {0, 64, 64}, {0, 0, 64}, {64, 0, 64}}};
    // clang-format on
    const int* c = table[shade][column];
    // The indices are not checked, so shade must be 0 to 5 and column 0 to 7. Shade 2, column 2
    // gives 255 + 128 * 256 = 33023.
    return c[0] | (c[1] << 8) | (c[2] << 16);
}

PalettePicture::PalettePicture(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held, and those are the ones
    // mouseMoveEvent() skips, so no tip would be set.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

double PalettePicture::stripe() const {
    return height() / 47.0;
}

int32_t PalettePicture::colourAt(int y) const {
    // With height 470 a stripe is 10 high: y = 137 gives s = 13, so shade 1, column 2. The clamp
    // keeps positions outside the picture on the first or last stripe.
    const int s = std::clamp(static_cast<int>(y / stripe()), 0, 46);
    return paletteColour(s % 6, s / 6);
}

QString PalettePicture::tipAt(int y) const {
    const int32_t c = colourAt(y);
    const int n = conv::clng(y / stripe() + 0.5);
    return QString::fromStdString("#" + conv::str(n) + "  RGB(" + conv::str(c & 0xFF) + "," +
                                  conv::str((c >> 8) & 0xFF) + "," + conv::str((c >> 16) & 0xFF) +
                                  ")");
}

void PalettePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double h = stripe();
    p.setPen(Qt::black);
    for (int s = 0; s < 47; ++s) {
        // Each top is computed from s, so the fractions of the stripe height do not add up down
        // the picture.
        const int y = conv::clng(s * h);
        const QRect r(0, y, width() - 1, static_cast<int>(h));
        p.fillRect(r, toQColor(paletteColour(s % 6, s / 6)));
        p.drawRect(r);
    }
    // Starts outside the widget, so only its right and bottom lines show.
    p.drawRect(QRect(-1, -1, width(), height()));
}

void PalettePicture::mousePressEvent(QMouseEvent* e) {
    if (onPick) onPick(colourAt(static_cast<int>(e->position().y())));
}

void PalettePicture::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() != Qt::NoButton) return;
    setToolTip(tipAt(static_cast<int>(e->position().y())));
}

// ---- form list ----------------------------------------------------------------------------

std::vector<TableFace> readFaceTable(const links::Grid& grid) {
    std::vector<TableFace> rows;
    for (int r = 1; r < grid.rowCount(); ++r)
        rows.push_back({grid.textMatrix(r, 2), grid.textMatrix(r, 3), grid.textMatrix(r, 4),
                        grid.textMatrix(r, 5), grid.backColor(r, 1)});
    return rows;
}

int showFormList(QTableWidget& grid, const FormList& forms) {
    grid.clear();
    // clear() also dropped the headings, and labels are set only for columns that exist, so the
    // count comes first.
    grid.setColumnCount(3);
    grid.setHorizontalHeaderLabels({"#", "Form", "Distance"});
    grid.verticalHeader()->hide();
    grid.setWordWrap(false);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setRowCount(static_cast<int>(forms.keys.size()));
    for (size_t r = 0; r < forms.keys.size(); ++r) {
        const FormFace* f = forms.faceOf(forms.keys[r]);
        auto cell = [&](int col, const std::string& text) {
            auto* it = new QTableWidgetItem(QString::fromStdString(text));
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid.setItem(static_cast<int>(r), col, it);
            return it;
        };
        auto* number = cell(0, conv::str(static_cast<long long>(r + 1)));
        cell(1, "{ " + forms.keys[r] + " }");
        cell(2, f ? f->distance : std::string());
        if (f) number->setBackground(toQColor(static_cast<int32_t>(conv::val(f->colour))));
    }
    // A column is as wide as its longest text and its heading (a distance of seven digits,
    // the braces of a form of large indices), never narrower than its design width.
    const int widths[3] = {360, 1200, 900};
    // Room for the scroll bar is counted even when none is shown.
    int needed = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < 3; ++c) {
        // QTableView makes sizeHintForColumn() protected; through the base class it can be called.
        const int w = std::max({mQV4UTIL::twipsToPixelsX(static_cast<int16_t>(widths[c])),
                                static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(c),
                                grid.horizontalHeader()->sectionSizeHint(c)});
        grid.setColumnWidth(c, w);
        needed += w;
    }
    return needed;
}

void placeOverView(QWidget& dialog, QWidget* owner) {
    if (!owner) return;
    // The view is looked up by object name at any depth; if it is hidden or not found, the owner's
    // corner serves.
    QWidget* view = owner->findChild<QWidget*>("glxCtl1");
    const QPoint at = view && view->isVisible() ? view->mapToGlobal(QPoint(8, 0))
                                                : owner->mapToGlobal(QPoint(8, 0));
    dialog.move(at);
}

}  // namespace mQV4EDITOR
