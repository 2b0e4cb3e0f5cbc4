/*
 * Paints the program's icons with QPainter calls. Every picture is a function working on a 32 by
 * 32 unit grid; toolIcon, programIcon and extensionIcon wrap one in a DrawnIcon engine and hand
 * that engine to a QIcon. Nothing is painted at that moment: when Qt asks for pixels, DrawnIcon
 * scales the grid to the requested size, runs the function and keeps the result in a cache by size
 * and mode. The shape helpers page, crystal and arcArrow draw with the caller's pen but leave
 * their own brush set in the painter, so whoever fills a shape after them sets a new one.
 */
#include "shell/qt/icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <functional>

namespace shell::qt {

namespace {

// Drawn on a 32-unit grid and rendered at 16 and 32 pixels.
using Painter = void (*)(QPainter&);

// A sheet 20 units wide and 26 high with its top right corner cut by 6 units; (x, y) is the top
// left corner. With x = 6 and y = 3 it covers 6..26 by 3..29, which still leaves room on the right
// of the grid for a mark.
void page(QPainter& p, qreal x, qreal y) {
    QPolygonF poly{{x, y}, {x + 14, y}, {x + 20, y + 6}, {x + 20, y + 26}, {x, y + 26}};
    p.setBrush(Qt::white);
    p.drawPolygon(poly);
    // These two lines close the small triangle at the cut corner, so it reads as a folded page.
    p.drawLine(QPointF(x + 14, y), QPointF(x + 14, y + 6));
    p.drawLine(QPointF(x + 14, y + 6), QPointF(x + 20, y + 6));
}

// Three faces that meet at the inner point m fill the outline of r. They take a lighter, the plain
// and a darker shade of c, which gives the look of light from the left; m lies 5% of the width
// right of the centre, so the two upper faces differ in width.
void crystal(QPainter& p, QRectF r, QColor c) {
    qreal cx = r.center().x(), w = r.width(), h = r.height();
    QPointF top(cx, r.top()), bot(cx, r.bottom());
    QPointF l(r.left(), r.top() + h * 0.35), rr(r.right(), r.top() + h * 0.35);
    QPointF bl(r.left(), r.top() + h * 0.65), br(r.right(), r.top() + h * 0.65);
    QPointF m(cx + w * 0.05, r.top() + h * 0.5);
    p.setBrush(c.lighter(130));
    p.drawPolygon(QPolygonF{top, l, bl, m});
    p.setBrush(c);
    p.drawPolygon(QPolygonF{top, m, br, rr});
    p.setBrush(c.darker(130));
    p.drawPolygon(QPolygonF{bl, bot, br, m});
}

// Angles are in degrees, counterclockwise from three o'clock, as QPainter counts them. drawArc
// wants sixteenths of a degree, hence the factor 16. The moving end is marked by a dot rather than
// an arrowhead.
void arcArrow(QPainter& p, QRectF r, int startDeg, int spanDeg) {
    p.setBrush(Qt::NoBrush);
    p.drawArc(r, startDeg * 16, spanDeg * 16);
    QPainterPath path;
    // arcMoveTo is used only to compute the point on the ellipse where the arc ends: a start of
    // 200 and a span of 300 end at 500, which is the same direction as 140 degrees.
    path.arcMoveTo(r, startDeg + spanDeg);
    QPointF e = path.currentPosition();
    p.setBrush(p.pen().color());
    p.drawEllipse(e, 2.6, 2.6);
}

// Draws the picture of toolbar button n in grid units. The dark pen set first is the outline for
// the cases that do not choose their own; a number without a case paints nothing and leaves the
// picture transparent.
void drawButton(QPainter& p, int n) {
    QPen pen(QColor(40, 40, 40), 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QColor blue(40, 110, 200), green(40, 150, 70), red(200, 50, 40), gold(220, 170, 30);
    switch (n) {
        case 1:
            page(p, 6, 3);
            p.setPen(QPen(gold, 2.5));
            p.drawLine(22, 20, 30, 20);
            p.drawLine(26, 16, 26, 24);
            break;
        case 2: {
            p.setBrush(gold);
            p.drawPolygon(QPolygonF{{2, 8}, {12, 8}, {15, 11}, {28, 11}, {28, 27}, {2, 27}});
            // The lighter front is painted after the back, so it covers the lower part of it and
            // the folder looks open.
            p.setBrush(gold.lighter(130));
            p.drawPolygon(QPolygonF{{6, 15}, {31, 15}, {28, 27}, {2, 27}});
            break;
        }
        case 3:
            p.setBrush(blue);
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 4, 14, 9));
            p.setBrush(QColor(220, 220, 220));
            p.drawRect(QRectF(9, 18, 14, 10));
            break;
        case 5:
            page(p, 3, 2);
            // The second sheet overlaps the first, so the order of these calls decides which one
            // lies in front.
            page(p, 10, 5);
            crystal(p, QRectF(13, 12, 12, 14), blue);
            break;
        case 6:
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(3, 12, 26, 12));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(8, 3, 16, 9));
            p.drawRect(QRectF(8, 20, 16, 9));
            p.setBrush(green);
            p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
            break;
        case 8:
            crystal(p, QRectF(5, 2, 22, 28), green);
            break;
        case 10:
            // In this case and the next two the crystal is drawn before the pen turns red, so its
            // edges stay dark and the arc passes over it. The box of the arc sets the apparent
            // axis: wide and flat here, narrow and tall in 11, a full circle in 12.
            crystal(p, QRectF(10, 8, 12, 16), blue);
            p.setPen(QPen(red, 2));
            arcArrow(p, QRectF(3, 10, 26, 12), 200, 300);
            break;
        case 11:
            crystal(p, QRectF(10, 8, 12, 16), blue);
            p.setPen(QPen(red, 2));
            arcArrow(p, QRectF(10, 3, 12, 26), 110, 300);
            break;
        case 12:
            crystal(p, QRectF(10, 8, 12, 16), blue);
            p.setPen(QPen(red, 2));
            arcArrow(p, QRectF(3, 3, 26, 26), 60, 300);
            break;
        case 14:
            p.setBrush(gold);
            p.drawPolygon(
                QPolygonF{{16, 3}, {30, 16}, {26, 16}, {26, 29}, {6, 29}, {6, 16}, {2, 16}});
            p.setBrush(Qt::white);
            p.drawRect(QRectF(13, 20, 6, 9));
            break;
        case 15:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2, 4, 28, 24));
            p.setBrush(blue);
            p.drawRect(QRectF(2, 4, 10, 24));
            break;
        case 16:
            p.setBrush(QColor(200, 220, 250));
            p.drawPolygon(QPolygonF{{4, 10}, {16, 4}, {28, 10}, {28, 24}, {16, 30}, {4, 24}});
            p.drawLine(4, 10, 16, 16);
            p.drawLine(16, 16, 28, 10);
            p.drawLine(16, 16, 16, 30);
            break;
        case 17:
            p.setBrush(red);
            p.drawEllipse(QRectF(2, 10, 12, 12));
            p.setBrush(QColor(40, 200, 220));
            p.drawEllipse(QRectF(18, 10, 12, 12));
            p.drawLine(14, 15, 18, 15);
            break;
        case 19:
            p.setPen(QPen(red, 2.4));
            p.drawLine(16, 16, 30, 16);
            p.setPen(QPen(green, 2.4));
            p.drawLine(16, 16, 16, 2);
            p.setPen(QPen(blue, 2.4));
            p.drawLine(16, 16, 5, 27);
            break;
        case 20:
            p.setPen(QPen(QColor(200, 0, 200), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(4, 10, 18, 18));
            p.drawLine(4, 10, 10, 4);
            p.drawLine(22, 10, 28, 4);
            p.drawLine(22, 28, 28, 22);
            p.drawLine(10, 4, 28, 4);
            p.drawLine(28, 4, 28, 22);
            break;
        case 21:
        case 22: {
            QFont f("Liberation Sans");
            // The pixel size counts grid units, because the painter is already scaled: 17 becomes
            // 8.5 pixels in a 16 pixel icon. The three letters of "hkl" need the smaller size to
            // fit the width.
            f.setPixelSize(n == 21 ? 17 : 13);
            f.setBold(true);
            p.setFont(f);
            p.setPen(n == 21 ? blue : red);
            p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, n == 21 ? "12" : "hkl");
            break;
        }
        case 23:
            p.setBrush(QColor(200, 220, 250));
            p.drawPolygon(QPolygonF{{2, 24}, {20, 24}, {30, 30}, {12, 30}});
            p.setPen(QPen(gold.darker(120), 2.4));
            p.drawLine(16, 27, 16, 5);
            p.drawLine(16, 5, 12, 10);
            p.drawLine(16, 5, 20, 10);
            break;
        default:
            break;
    }
}

// A picture drawn on the 32-unit grid at the size it is asked for, when it is first asked
// for: the window is built without drawing every picture at every size, and a toolbar draws
// each of its pictures once, at the size it shows.
class DrawnIcon : public QIconEngine {
  public:
    // Takes the drawing function and the sizes to report; nothing is drawn here. The function may
    // run much later, so whatever it captures must stay valid as long as the icon does.
    DrawnIcon(std::function<void(QPainter&)> draw, QList<QSize> sizes)
        : draw_(std::move(draw)), sizes_(std::move(sizes)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Pictures are square, so the shorter side counts: a request for 24 by 16 gives 16 by 16.
        // The lower bound of 1 keeps an empty request from making a null pixmap, on which no
        // painter can begin.
        const int side = std::max(1, std::min(size.width(), size.height()));
        // The mode takes the low 8 bits: side 32 gives 8192 for Normal (0) and 8193 for Disabled
        // (1). The state is not part of the key, so on and off share one picture.
        const quint64 key = (quint64(side) << 8) | quint64(mode);
        if (auto it = cache_.constFind(key); it != cache_.constEnd()) return *it;
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with pm before the style
            // reads the pixmap and pm is replaced.
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // At side 16 the factor is 0.5, so a pen 1.6 units wide becomes 0.8 pixels wide.
            p.scale(side / 32.0, side / 32.0);
            draw_(p);
        }
        if (mode != QIcon::Normal) {
            // Greyed as the style greys any picture of a disabled button.
            QStyleOption opt;
            opt.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
        }
        cache_.insert(key, pm);
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Asks for device pixels, so the picture stays sharp on a scaled screen: a 16 by 16
        // rectangle at ratio 2 draws a 32 pixel pixmap into it. Without a device the ratio counts
        // as 1.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * dpr, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    // The copy gets the function and the sizes but starts with an empty cache, so it draws again
    // on demand.
    QIconEngine* clone() const override { return new DrawnIcon(draw_, sizes_); }
    QString key() const override { return QStringLiteral("DrawnIcon"); }

  private:
    std::function<void(QPainter&)> draw_;
    QList<QSize> sizes_;
    QHash<quint64, QPixmap> cache_;
};

}  // namespace

// The button number is captured by value because the drawing runs after this function has
// returned. The QIcon owns the engine and deletes it.
QIcon toolIcon(int button) {
    return QIcon(new DrawnIcon([button](QPainter& p) { drawButton(p, button); },
                               {QSize(16, 16), QSize(24, 24), QSize(32, 32)}));
}

QIcon programIcon() {
    return QIcon(new DrawnIcon(
        [](QPainter& p) {
            // drawButton is not involved here, so the outline pen has to be set before crystal
            // uses it.
            p.setPen(QPen(QColor(30, 30, 60), 1.2));
            crystal(p, QRectF(5, 1, 22, 30), QColor(0, 155, 155));
        },
        {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));
}

QIcon extensionIcon(bool horizontal) {
    return QIcon(new DrawnIcon(
        [horizontal](QPainter& p) {
            // Two chevrons pointing where the bar goes on.
            p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if (!horizontal) {
                // Turns the same chevrons to point down for a vertical bar. The point (x, y) lands
                // at (32 - y, x), so the first tip moves from (15, 16) to (16, 15); without the
                // shift by 32 the picture would fall outside the grid.
                p.translate(32, 0);
                p.rotate(90);
            }
            for (qreal x : {9.0, 17.0}) p.drawPolyline(QPolygonF{{x, 9}, {x + 6, 16}, {x, 23}});
        },
        {QSize(8, 8), QSize(16, 16), QSize(32, 32)}));
}

}  // namespace shell::qt
