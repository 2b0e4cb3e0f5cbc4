/*
 * Shows the stereographic net in a widget made of three stacked images and wires the page's
 * controls to the net drawing. picture_ is the background, image_ the persistent drawing over it
 * and screen_ the passing drawing over that. target() sends pixels, lines, circles and text to
 * image_ or screen_ depending on persistent_, and paintEvent shows that same image. The page reads
 * its buttons afresh for each option change and, on a double click, draws once in persistent mode
 * to get a complete image for the clipboard.
 */
#include "views/qt/stereo_net.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QRadioButton>

#include "platform/services.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace views {

namespace {

constexpr int kSide = 237;

// Colours carry red in the low byte: 0x0000FF is pure red, 0xFF0000 pure blue.
QColor qColour(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int16_t checkValue(const QCheckBox* c) {
    switch (c->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

QImage stereoBackgroundPicture() {
    QImage img(kSide, kSide, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lit from the upper left, so the sphere reads as a globe under the net.
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    QRadialGradient g(centre, 116, QPointF(kSide / 2.0 - 40, kSide / 2.0 - 45));
    g.setColorAt(0.0, QColor(252, 252, 255));
    g.setColorAt(0.55, QColor(196, 206, 224));
    g.setColorAt(1.0, QColor(118, 132, 160));
    p.setPen(QPen(QColor(96, 104, 124), 1));
    p.setBrush(g);
    // The centre is at 118.5, so a radius of 115.5 leaves 3 pixels of white on each side.
    p.drawEllipse(centre, 115.5, 115.5);
    return img;
}

StereoNetPicture::StereoNetPicture(QWidget* parent) : QWidget(parent) {
    // paintEvent covers the whole widget with an image of the same size, so Qt need not erase it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f("Arial");
    f.setPointSizeF(6);
    setFont(f);
    setToolTip("Double-click to copy to clipboard");
    setFixedSize(kSide, kSide);
}

// Brings the three images to the widget's size. Old content stays at the top left and new area is
// white; the minimum of 1 avoids a null image, which no painter can open.
void StereoNetPicture::ensureImages() {
    const QSize s(std::max(QWidget::width(), 1), std::max(QWidget::height(), 1));
    for (QImage* i : {&picture_, &image_, &screen_}) {
        if (i->size() == s) continue;
        QImage n(s, QImage::Format_RGB32);
        n.fill(Qt::white);
        if (!i->isNull()) {
            QPainter p(&n);
            p.drawImage(0, 0, *i);
        }
        *i = n;
    }
}

QImage& StereoNetPicture::target() {
    ensureImages();
    return persistent_ ? image_ : screen_;
}

void StereoNetPicture::setPersistent(bool on) {
    ensureImages();
    persistent_ = on;
    // Passing drawing restarts from the persistent image, which drops whatever screen_ held
    // before.
    if (!on) screen_ = image_;
    update();
}

void StereoNetPicture::layBackgroundPicture() {
    // The source is made once and then kept; a source set from outside beforehand is used as it
    // is.
    if (backgroundSource.isNull() && makeBackground) backgroundSource = makeBackground();
    ensureImages();
    picture_.fill(Qt::white);
    {
        // The inner block ends the painter before picture_ is copied to the other two images.
        QPainter p(&picture_);
        p.drawImage(0, 0, backgroundSource);
    }
    image_ = picture_;
    screen_ = picture_;
    update();
}

// Clears one layer down: persistent drawing goes back to the background, passing drawing goes back
// to the persistent image, so the net survives and the poles go.
void StereoNetPicture::cls() {
    ensureImages();
    if (persistent_)
        image_ = picture_;
    else
        screen_ = image_;
    update();
}

void StereoNetPicture::clipEllipse(int left, int top, int right, int bottom) {
    // QRect takes a width and a height, so right and bottom lie just outside the region: left 10
    // and right 20 cover columns 10 to 19.
    clip_ = QRegion(QRect(left, top, right - left, bottom - top), QRegion::Ellipse);
}

void StereoNetPicture::clipRect(int left, int top, int right, int bottom) {
    clip_ = QRegion(QRect(left, top, right - left, bottom - top));
}

bool StereoNetPicture::inClip(int x, int y) const {
    if (x < 0 || y < 0 || x >= QWidget::width() || y >= QWidget::height()) return false;
    // An empty region means no clipping, not that everything is cut away.
    return clip_.isEmpty() || clip_.contains(QPoint(x, y));
}

// Returns -1 outside the picture or the clip region, a value no colour can have; white reads as
// 16777215.
int32_t StereoNetPicture::getPixel(int x, int y) {
    QImage& t = target();
    if (!inClip(x, y)) return -1;
    const QRgb c = t.pixel(x, y);
    return qRed(c) + 256 * qGreen(c) + 65536 * qBlue(c);
}

void StereoNetPicture::setPixel(int x, int y, int32_t c) {
    QImage& t = target();
    if (!inClip(x, y)) return;
    t.setPixel(x, y, qColour(c).rgb());
    update();
}

void StereoNetPicture::line(float x1, float y1, float x2, float y2, int32_t colour) {
    QPainter p(&target());
    if (!clip_.isEmpty()) p.setClipRegion(clip_);
    // Pen width 0 is Qt's cosmetic pen, one pixel wide under any transform.
    QPen pen(qColour(colour), 0, dotted_ ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    update();
}

void StereoNetPicture::circle(float x, float y, float r, int32_t colour) {
    QPainter p(&target());
    if (!clip_.isEmpty()) p.setClipRegion(clip_);
    p.setPen(QPen(qColour(colour), 0));
    p.setBrush(fillTransparent_ ? QBrush(Qt::NoBrush) : QBrush(qColour(fillColour_)));
    p.drawEllipse(QPointF(x, y), r, r);
    update();
}

void StereoNetPicture::text(int x, int y, const std::string& s) {
    QImage& t = target();
    QPainter p(&t);
    p.setFont(font());
    p.setPen(Qt::black);
    // x, y is the top left of the text, not its baseline. The clip region is not applied here.
    p.drawText(QRect(x, y, t.width(), t.height()), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(s));
    update();
}

void StereoNetPicture::paintEvent(QPaintEvent*) {
    ensureImages();
    QPainter p(this);
    p.drawImage(0, 0, shown());
}

void StereoNetPicture::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick();
}

StereoNetPage::StereoNetPage(QWidget* fr4, QObject* parent) : QObject(parent) {
    // Without a scene the matrix is left as the caller filled it.
    mWULFF::matrixSource() = [](std::array<float, 16>& m) {
        if (glScene) glScene->CX_GetMatrix(m);
    };
    imgSP_ = new QLabel(fr4);
    imgSP_->setObjectName("imgSP");
    imgSP_->setVisible(false);

    pbSP_ = new StereoNetPicture(fr4);
    pbSP_->setObjectName("pbSP");
    // Runs when the net is first laid, and gives imgSP the same sphere on the way.
    pbSP_->makeBackground = [this] {
        const QImage sphere = stereoBackgroundPicture();
        imgSP_->setPixmap(QPixmap::fromImage(sphere));
        return sphere;
    };
    pbSP_->move(1, 4);
    connect(pbSP_, &StereoNetPicture::DblClick, this, &StereoNetPage::pbSP_DblClick);

    const char* checks[4] = {"Draw Wulff-net", "Draw Lines", "Draw poles in black",
                             "Show HKL Labels"};
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(checks[i], fr4);
        c->setObjectName(QString("optSP(%1)").arg(i));
        c->setGeometry(8, 250 + 22 * i, 220, 20);
        // clicked is not sent by setChecked, so setting a box from code redraws nothing.
        connect(c, &QCheckBox::clicked, this, [this, i] { optSP_Click(i); });
        optSP_[static_cast<size_t>(i)] = c;
    }
    const char* radios[3] = {"Upper Hemisphere", "Lower Hemisphere", "Both Hemispheres"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(radios[i], fr4);
        r->setObjectName(QString("rbSP(%1)").arg(i));
        r->setGeometry(8, 346 + 22 * i, 220, 20);
        r->setChecked(i == 0);
        connect(r, &QRadioButton::clicked, this, [this, i] { rbSP_Click(i); });
        rbSP_[static_cast<size_t>(i)] = r;
    }
}

// The index is not needed: the hemisphere mode (0 upper, 1 lower, 2 both) and the four box states
// are passed together, which lets rbSP_Click share this path.
void StereoNetPage::optSP_Click(int) {
    if (!pbSP_) return;
    const int16_t mode = rbSP_[1]->isChecked() ? 1 : rbSP_[2]->isChecked() ? 2 : 0;
    mWULFF::WULFF_setOptions(*pbSP_, mode, checkValue(optSP_[0]), checkValue(optSP_[1]),
                             checkValue(optSP_[2]), checkValue(optSP_[3]));
}

void StereoNetPage::rbSP_Click(int index) {
    optSP_Click(index);
}

void StereoNetPage::WULFF_draw() {
    if (pbSP_) mWULFF::WULFF_draw(*pbSP_);
}

void StereoNetPage::pbSP_DblClick() {
    if (!pbSP_) return;
    // The net is built (and then kept) first: building it ends persistent drawing, and the
    // copy must hold the poles too.
    if (pbSP_->tag().empty()) mWULFF::WULFF_draw(*pbSP_);
    // From here the poles are drawn into image_, the one that is copied.
    pbSP_->setPersistent(true);
    mWULFF::WULFF_draw(*pbSP_);
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setImage(pbSP_->persistentImage());
    pbSP_->setPersistent(false);
    // image_ now holds poles as well as the net. The empty tag marks the net as not built, so the
    // next double click builds it again.
    pbSP_->setTag("");
    platform::dialogs().msgBox("Image copied to clipboard", platform::vbOKOnly);
}

}  // namespace views
