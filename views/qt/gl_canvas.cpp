/*
 * Wraps the OpenGL context in a widget that emits signals for drawing and input, with small
 * objects that copy their settings into OpenGL when told to. A frame comes from renderFrame, which
 * clears the buffers and emits Render; redraw() calls it at once and paintGL when Qt asks for a
 * paint. Three members tie these together: fresh_ stops a frame from being rendered twice, held_
 * suspends rendering, and wanted_ remembers a request made meanwhile. The objects' apply and font
 * calls need a current context, as the slots of Init, InitGL, Resize and Render have.
 */
#include "views/qt/gl_canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSurfaceFormat>
#include <algorithm>
#include <vector>

namespace views {

QSurfaceFormat canvasFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setDepthBufferSize(24);
    f.setRedBufferSize(8);
    f.setGreenBufferSize(8);
    f.setBlueBufferSize(8);
    // No alpha: the clear colour's alpha of 0 and the blending of translucent faces would
    // otherwise leave a see-through frame, which every reader of the frame with its alpha
    // (a grab of the canvas, a window picture) shows in wrong colours.
    f.setAlphaBufferSize(0);
    return f;
}

void prepareOpenGL() {
    // Qt WebEngine hands its pages over in a context that every other context shares with,
    // and Qt makes that context only when asked before the application object exists. The
    // canvases share their display lists through it as well.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Contexts made without a format of their own get this one too, which keeps them compatible
    // for sharing.
    QSurfaceFormat::setDefaultFormat(canvasFormat());
}

namespace {
void setv(GLenum light, GLenum what, const Rgba& c) {
    const GLfloat v[4] = {c.r, c.g, c.b, c.a};
    glLightfv(light, what, v);
}
}  // namespace

void GlxMaterial::apply() const {
    const GLenum f = static_cast<GLenum>(face);
    const GLfloat a[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    const GLfloat d[4] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    const GLfloat s[4] = {specular.r, specular.g, specular.b, specular.a};
    glMaterialfv(f, GL_AMBIENT, a);
    glMaterialfv(f, GL_DIFFUSE, d);
    glMaterialfv(f, GL_SPECULAR, s);
    // OpenGL rejects a shininess outside 0 to 128 with an error and keeps the old value, hence the
    // clamp.
    glMaterialf(f, GL_SHININESS, std::clamp(shininess, 0.0f, 128.0f));
}

void GlxLight::apply() const {
    // The fourth component 1 makes this a point light rather than a direction. OpenGL transforms
    // the position by the model view at the time of the call, so calling before or after
    // applyLookAt places the light differently.
    const GLfloat p[4] = {position[0], position[1], position[2], 1};
    glLightfv(GL_LIGHT0, GL_POSITION, p);
    setv(GL_LIGHT0, GL_AMBIENT, ambient);
    setv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    setv(GL_LIGHT0, GL_SPECULAR, specular);
    if (on)
        glEnable(GL_LIGHT0);
    else
        glDisable(GL_LIGHT0);
}

// Every index gives the same single light.
GlxLight& GlxLights::item(int) {
    return light_;
}

void GlxCamera::applyProjection(int w, int h) const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A canvas of 800 x 400 gives an aspect of 2; a height of 0 gives 1 instead of a division by
    // zero.
    gluPerspective(fieldOfView, h > 0 ? double(w) / h : 1.0, nearDist, farDist);
    // Later matrix calls expect the model view to be selected.
    glMatrixMode(GL_MODELVIEW);
}

void GlxCamera::applyLookAt() const {
    // Multiplies onto the current matrix instead of replacing it, so it relies on the identity
    // that renderFrame loads before Render.
    gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);
}

// Compiles one display list per Latin-1 code, so list base + c draws character c. The previous
// font's lists are deleted first, which makes an earlier base invalid.
void GlxText::createFont(int32_t, int32_t& base, const std::string& face, int, int, int height) {
    if (base_ != 0) glDeleteLists(base_, 256);
    // A free block far above the scene's fixed list numbers (20 + face index at most).
    int32_t b = 1 << 20;
    // Tries blocks of 256 numbers until one is wholly unused: a single list in use at 1048576 or
    // above within the first block moves the search to 1048832.
    for (bool busy = true; busy;) {
        busy = false;
        for (int i = 0; i < 256 && !busy; ++i) busy = glIsList(b + i);
        if (busy) b += 256;
    }
    QFont font(QString::fromStdString(face));
    // Four thirds turns points into pixels at 96 dpi: 12 becomes 16, and 10 becomes 13 by integer
    // division. Nothing goes below 6.
    font.setPixelSize(std::max(6, height * 4 / 3));
    font.setStyleStrategy(QFont::NoAntialias);
    QFontMetrics fm(font);
    const int h = std::max(1, fm.height());
    GLint align = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    // The bitmap rows below are packed without padding, while the default alignment of 4 would
    // make OpenGL skip bytes between them. The caller's value is put back at the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int c = 0; c < 256; ++c) {
        glNewList(b + c, GL_COMPILE);
        // Control codes get an empty list, so they draw nothing and do not move the position.
        if (c >= 32) {
            const QString ch(QChar::fromLatin1(static_cast<char>(c)));
            const int adv = fm.horizontalAdvance(ch);
            const int w = std::max(1, adv);
            QImage img(w, h, QImage::Format_Grayscale8);
            img.fill(0);
            {
                QPainter p(&img);
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(0, fm.ascent(), ch);
            }
            const int rowBytes = (w + 7) / 8;
            std::vector<GLubyte> bits(static_cast<size_t>(rowBytes) * h, 0);
            for (int r = 0; r < h; ++r) {
                // glBitmap takes its rows from the bottom up, QImage stores them from the top
                // down. Within a row the leftmost pixel is the highest bit: x = 10 sets 0x20 in
                // the second byte.
                const uchar* line = img.constScanLine(h - 1 - r);
                for (int x = 0; x < w; ++x)
                    if (line[x] > 127) bits[r * rowBytes + x / 8] |= 0x80 >> (x % 8);
            }
            // The descent as origin puts the baseline on the raster position, and adv moves it on
            // for the next character. OpenGL copies the bits while compiling, so the vector may go
            // afterwards.
            glBitmap(w, h, 0, static_cast<GLfloat>(fm.descent()), static_cast<GLfloat>(adv), 0,
                     bits.data());
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
    base_ = b;
    height_ = height;
    base = b;
}

void GlxText::draw(int32_t base, const std::string& text, float x, float y, float z,
                   int32_t colour) {
    if (text.empty()) return;
    // Saves the enable flags, colour, raster position and list base, all of which change below.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIST_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The colour must come before glRasterPos3f, which records the current colour for the bitmaps.
    // If the point falls outside the view volume, the raster position is invalid and none of the
    // text appears.
    glColor3ub((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    glRasterPos3f(x, y, z);
    glListBase(base);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    glPopAttrib();
}

glxCtl::glxCtl(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(canvasFormat());
    // Keeps the frame buffer's content between paints. paintGL depends on this when it returns
    // without drawing.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // A frame buffer without alpha, whatever the context offers: the picture is opaque for
    // every reader of it (see canvasFormat).
    setTextureFormat(GL_RGB8);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

glxCtl::~glxCtl() {
    // Deleting lists needs the context current; a canvas that was never initialised has no context
    // and no lists.
    if (isValid()) {
        makeCurrent();
        if (text_.fontBase() != 0) glDeleteLists(text_.fontBase(), 256);
        doneCurrent();
    }
}

void glxCtl::start() {
    started_ = true;
}
void glxCtl::start2() {}

// Device pixels, not widget units: a width of 400 at a ratio of 1.5 gives 600.
int glxCtl::canvasWidth() const {
    return qRound(width() * devicePixelRatioF());
}
int glxCtl::canvasHeight() const {
    return qRound(height() * devicePixelRatioF());
}

// Mode 99 takes the image as it is now, so setPointerImage has to come first; without an image the
// pointer falls back to the default.
void glxCtl::setPointer(int mode) {
    pointer_ = mode;
    if (mode == 99 && !pointerImage_.isNull())
        setCursor(QCursor(pointerImage_));
    else
        unsetCursor();
}

void glxCtl::initializeGL() {
    glEnable(GL_DEPTH_TEST);
    // Brings normals back to unit length after scaling, which lighting needs.
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    emit Init();
    emit InitGL();
}

void glxCtl::resizeGL(int w, int h) {
    // A resized frame buffer holds nothing yet, whatever was rendered before.
    fresh_ = false;
    bool answer = false;
    emit Resize(w, h, &answer);
}

// Expects the context to be current: Qt sees to that for paintGL, redraw() does it itself.
void glxCtl::renderFrame() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // glClear obeys the colour mask, so a mask left by earlier drawing would keep old channels in
    // the picture.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    emit Render();
    glFlush();
    ++frames_;
}

void glxCtl::paintGL() {
    if (held_ > 0) {
        wanted_ = true;
        return;
    }
    // redraw() has already rendered this frame, so the paint it scheduled only shows it. The flag
    // serves once; the next paint renders again.
    if (fresh_) {
        fresh_ = false;
        return;
    }
    renderFrame();
}

void glxCtl::showEvent(QShowEvent* e) {
    QOpenGLWidget::showEvent(e);
    // Qt puts the frame buffer back on the screen as it was when the canvas was hidden, and
    // the crystal may have changed meanwhile (a hidden canvas renders nothing; the scene draws
    // the vector view instead): the canvas renders what is now as it comes into sight.
    fresh_ = false;
    update();
}

void glxCtl::redraw() {
    if (held_ > 0) {
        wanted_ = true;
        return;
    }
    // Before the first show there is no context to render into; the paint requested here renders
    // once there is one.
    if (!isValid()) {
        update();
        return;
    }
    makeCurrent();
    renderFrame();
    fresh_ = true;
    update();
}

void glxCtl::holdFrames(bool on) {
    if (on) {
        ++held_;
        return;
    }
    // A release without a hold is ignored. With two holds and three redraws, the first release
    // does nothing and the second renders one frame.
    if (held_ == 0 || --held_ > 0 || !wanted_) return;
    wanted_ = false;
    redraw();
}

// Letters and digits have the same codes in Qt, and function keys count up from 112, so F5 gives
// 116. Keys not listed keep their low byte.
int keyCodeOf(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return 187;
        case Qt::Key_Minus:
            return 189;
        default:
            return k & 0xFF;
    }
}

// The bits add up: Shift with Ctrl gives 3.
int shiftStateOf(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// Names the one button that changed, for press and release; buttonsOf gives the mask of those held
// during a move.
int buttonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

int buttonsOf(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}

// Replaces Qt's default, which would pass the second press to mousePressEvent, so a double click
// emits no second MouseDown.
void glxCtl::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick();
}

void glxCtl::keyPressEvent(QKeyEvent* e) {
    emit KeyDown(keyCodeOf(e->key()), shiftStateOf(e->modifiers()));
    const QString t = e->text();
    // Keys without text, such as the arrows, emit KeyDown alone.
    if (t.size() == 1 && t[0].unicode() < 256) emit KeyPress(t[0].unicode());
    // The window around the canvas keeps its own key state (Shift, Ctrl) from the same keys.
    e->ignore();
}

void glxCtl::keyReleaseEvent(QKeyEvent* e) {
    emit KeyUp(keyCodeOf(e->key()), shiftStateOf(e->modifiers()));
    e->ignore();
}

void glxCtl::mousePressEvent(QMouseEvent* e) {
    // Positions are in widget units, so they differ from canvasWidth and canvasHeight when the
    // pixel ratio is not 1.
    emit MouseDown(buttonOf(e->button()), shiftStateOf(e->modifiers()), e->position().x(),
                   e->position().y());
}

void glxCtl::mouseMoveEvent(QMouseEvent* e) {
    // Mouse tracking is on, so moves arrive with no button held too, as mask 0.
    emit MouseMove(buttonsOf(e->buttons()), shiftStateOf(e->modifiers()), e->position().x(),
                   e->position().y());
}

void glxCtl::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(buttonOf(e->button()), shiftStateOf(e->modifiers()), e->position().x(),
                 e->position().y());
}

}  // namespace views
