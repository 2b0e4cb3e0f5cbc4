/*
 * Shows the vector view's image in a widget and turns mouse drags on it into drags of the 3D
 * scene. VectorPicture keeps the 32-bit image that the view clears, reads, writes and letters, and
 * sends its mouse events as signals. VectorView feeds the view with the scene's matrix and zoom,
 * passes the drags to the canvas's handlers, or to the scene if there are none, and then
 * refreshes. The picture's tag marks a running drag and holds back Display2 meanwhile.
 */
#include "views/qt/vector_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "views/qt/canvas_handlers.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/scene_math.h"

namespace views {

namespace {

// Packs the modifiers into bits: Shift 1, Control 2, Alt 4, so Shift with Control gives 3.
int shiftOf(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// Left is 1, right 2, middle 4; left and right held together give 3.
int buttonBits(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}

QColor qColour(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

VectorPicture::VectorPicture(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VectorPicture::setBackColor(int32_t colour) {
    setProperty("backColor", colour);
    QPalette p = palette();
    p.setColor(QPalette::Window, qColour(colour));
    setPalette(p);
    update();
}

// Reads the palette rather than the property, so a palette set from outside counts too.
int32_t VectorPicture::backColor() const {
    const QColor c = palette().color(QPalette::Window);
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Must run before bits or text are exchanged: it makes the image, and the other drawing calls do
// nothing while that is null. A new size replaces the image.
void VectorPicture::clearToBackground() {
    persistent_ = true;
    const QSize s(std::max(width(), 1), std::max(height(), 1));
    if (image_.size() != s) image_ = QImage(s, QImage::Format_RGB32);
    image_.fill(qColour(backColor()));
}

// Copies no more than the image holds and returns the bytes copied. An image of 100 x 50 gives at
// most 20000, and buffer must have room for what is copied.
int32_t VectorPicture::getBitmapBits(int32_t bytes, uint32_t* buffer) {
    if (image_.isNull() || bytes <= 0) return 0;
    const qsizetype n = std::min<qsizetype>(bytes, image_.sizeInBytes());
    std::memcpy(buffer, image_.constBits(), static_cast<size_t>(n));
    return static_cast<int32_t>(n);
}

void VectorPicture::setBitmapBits(int32_t bytes, const uint32_t* buffer) {
    if (image_.isNull() || bytes <= 0) return;
    // Whole pixels only: bytes = 10 writes 2 pixels and ignores the last 2 bytes.
    const qsizetype n = std::min<qsizetype>(bytes, image_.sizeInBytes()) / 4;
    auto* dst = reinterpret_cast<uint32_t*>(image_.bits());
    // The view leaves the top byte clear; the image wants its pixels opaque.
    for (qsizetype i = 0; i < n; ++i) dst[i] = buffer[i] | 0xFF000000u;
}

void VectorPicture::textOut(int x, int y, const std::string& text) {
    if (image_.isNull()) return;
    QPainter p(&image_);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(x, y, image_.width(), image_.height()), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(text));
}

void VectorPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qColour(backColor()));
    // Until the first clearToBackground there is no image, and the plain background shows.
    if (persistent_ && !image_.isNull()) p.drawImage(0, 0, image_);
}

void VectorPicture::mousePressEvent(QMouseEvent* e) {
    // button() is the one button that changed; during a move buttons() gives all that are held,
    // which is 0 for plain hovering.
    emit MouseDown(buttonBits(e->button()), shiftOf(e->modifiers()), e->position().x(),
                   e->position().y());
}

void VectorPicture::mouseMoveEvent(QMouseEvent* e) {
    emit MouseMove(buttonBits(e->buttons()), shiftOf(e->modifiers()), e->position().x(),
                   e->position().y());
}

void VectorPicture::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(buttonBits(e->button()), shiftOf(e->modifiers()), e->position().x(),
                 e->position().y());
    // Click follows MouseUp, so the drag mark is already gone when its handler runs. A release
    // outside the picture is no click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

VectorView::VectorView(VectorPicture* pb1, QWidget* mainCanvas, QObject* parent)
    : QObject(parent), pb1_(pb1), canvas_(mainCanvas) {
    vectorView.matrixSource = [](std::array<float, 16>& m) {
        if (glScene) glScene->CX_GetMatrix(m);
    };
    // The picture shows the crystal at the 3D view's zoom: whole at zoom 0, and the wheel
    // and the zoom drag work on what is shown.
    vectorView.zoomSource = [] {
        clHiddenLine::Zoom z;
        if (glScene) {
            // The box is brought up to date first, since both the half width and the radius come
            // from it.
            glScene->calcSceneBox();
            z.halfWidth = orthoHalfWidth(glScene->box, glScene->m_TranslateZ);
            z.radius = glScene->box.radius;
        }
        return z;
    };
    vectorView.setControls(pb1);
    connect(pb1, &VectorPicture::Click, this, &VectorView::pb1_Click);
    connect(pb1, &VectorPicture::MouseDown, this, &VectorView::pb1_MouseDown);
    connect(pb1, &VectorPicture::MouseMove, this, &VectorView::pb1_MouseMove);
    connect(pb1, &VectorPicture::MouseUp, this, &VectorView::pb1_MouseUp);
}

void VectorView::pb1_Click() {
    vectorView.Refresh();
}

void VectorView::pb1_MouseDown(int button, int shift, float x, float y) {
    if (!pb1_) return;
    // While this mark stands Display2 draws nothing, so a redraw asked for by the scene does not
    // add a second frame to each move.
    pb1_->tag = "M";
    // The drag starts exactly as on the 3D canvas, through the canvas's own handlers.
    if (auto* h = canvas_ ? canvas_->findChild<CanvasHandlers*>() : nullptr)
        h->onMouseDown(button, shift, x, y);
    else if (glScene && button > 0)
        glScene->MouseDown(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
}

void VectorView::pb1_MouseMove(int button, int shift, float x, float y) {
    // Hovering with no button held neither turns the scene nor draws.
    if (button == 0) return;
    if (auto* h = canvas_ ? canvas_->findChild<CanvasHandlers*>() : nullptr)
        h->onMouseMove(button, shift, x, y);
    else if (glScene)
        glScene->MouseMove(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
    // Drawn after the scene has moved, so the frame shows the new matrix.
    vectorView.Refresh();
}

void VectorView::pb1_MouseUp(int button, int shift, float x, float y) {
    // Cleared before the release is passed on, so a Display2 called from there may draw again.
    if (pb1_) pb1_->tag.clear();
    if (auto* h = canvas_ ? canvas_->findChild<CanvasHandlers*>() : nullptr)
        h->onMouseUp(button, shift, x, y);
    else if (glScene)
        glScene->MouseUp(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
}

void VectorView::Display2() {
    if (pb1_ && pb1_->tag.isEmpty() && pb1_->isVisible()) vectorView.Refresh();
}

void VectorView::showPage(int32_t background) {
    if (!pb1_) return;
    // The colour has to be set before Refresh, because clearToBackground fills the image with it.
    pb1_->setBackColor(background);
    pb1_->setVisible(true);
    pb1_->raise();
    vectorView.Refresh();
}

void VectorView::hidePage() {
    if (pb1_) pb1_->setVisible(false);
}

}  // namespace views
