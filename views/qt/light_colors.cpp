/*
 * Nine colour swatches, two preset buttons and a light picture edit the shared ViewState, and the
 * result goes to the scene through OptionHooks. A click on a swatch reaches btLIGHTCOL_Click
 * through the event filter, while the mouse over the picture arrives through callbacks that
 * LightPicture calls. Handlers store the new value in the view state first, then update the swatch
 * or picture, pass values on through the hooks and ask for a redraw. Each hook may be empty, so
 * the page also works without a scene.
 */
#include "views/qt/light_colors.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "engine/colors.h"
#include "platform/services.h"
#include "views/option_logic.h"
#include "views/view_state.h"

namespace views {

namespace {

QColor qcolour(int32_t c) {
    return QColor(mCOLOR::getRed(c), mCOLOR::getGreen(c), mCOLOR::getBlue(c));
}

// Packs the buttons into one number, so left and middle held together give 1 + 4 = 5.
int buttonMask(Qt::MouseButtons b) {
    int m = 0;
    if (b & Qt::LeftButton) m |= 1;
    if (b & Qt::RightButton) m |= 2;
    if (b & Qt::MiddleButton) m |= 4;
    return m;
}

int shiftMask(Qt::KeyboardModifiers k) {
    int m = 0;
    if (k & Qt::ShiftModifier) m |= 1;
    if (k & Qt::ControlModifier) m |= 2;
    if (k & Qt::AltModifier) m |= 4;
    return m;
}

// Calling an empty std::function throws, so the test is what lets a hook or callback stay unset.
template <class F, class... A>
void call(const F& f, A... a) {
    if (f) f(a...);
}

// Indexed like the swatches: 0 to 2 are the light's colours, 3 to 8 stand for sceneColors[1] to
// sceneColors[6].
const char* const kCaptions[9] = {"Ambient",           "Diffuse",      "Specular",
                                  "Background",        "Unit Cell",    "Edges (Lines)",
                                  "Edges (Cylinders)", "Face Normals", "HKL Labels"};

}  // namespace

// Reads the number stored by setBackColour, not the palette; a widget that never had one gives 0.
int32_t backColour(const QWidget* w) {
    return w->property("backColor").toInt();
}

void setBackColour(QWidget* w, int32_t colour) {
    w->setProperty("backColor", colour);
    // Without this a child widget would not paint its Window colour and the swatch would look like
    // its parent.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolour(colour));
    w->setPalette(p);
}

// ---- the light picture ----

LightPicture::LightPicture(QWidget* parent) : QWidget(parent) {
    // Moves are reported with no button held too, with mask 0; the receiver has to sort them out.
    setMouseTracking(true);
    // A painter needs a real image, so a one-pixel one stands in until the first resize.
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void LightPicture::clear() {
    image_.fill(Qt::white);
    update();
}

// Draws into the kept image, not on the widget; update() then has paintEvent copy it to the
// screen.
void LightPicture::circle(float cx, float cy, float r, QColor c) {
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(c);
    p.drawEllipse(QPointF(cx, cy), r, r);
    update();
}

void LightPicture::line(float x1, float y1, float x2, float y2, QColor c) {
    QPainter p(&image_);
    p.setPen(c);
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    update();
}

void LightPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void LightPicture::resizeEvent(QResizeEvent*) {
    // At least one pixel each way, since a painter cannot work on an empty image. The old drawing
    // is lost here, which is why onResized is called afterwards to draw it again.
    image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image_.fill(Qt::white);
    call(onResized);
}

void LightPicture::mousePressEvent(QMouseEvent* e) {
    call(onMouseDown, buttonMask(e->button()), shiftMask(e->modifiers()),
         static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

void LightPicture::mouseMoveEvent(QMouseEvent* e) {
    // A move event has no single button of its own, so the mask comes from all buttons held,
    // unlike in mousePressEvent.
    call(onMouseMove, buttonMask(e->buttons()), shiftMask(e->modifiers()),
         static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

// ---- the page's colours ----

LightColors::LightColors(QWidget* fr21, QWidget* fr22, OptionHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    for (int i = 0; i < 9; ++i) {
        QWidget* box = i < 3 ? fr22 : fr21;
        // Two columns with their own spacing: light swatch 2 sits at y = 20 + 2 * 24 = 68, scene
        // swatch 8 at y = 20 + 5 * 20 = 120.
        const int x = 8, y = i < 3 ? 20 + i * 24 : 20 + (i - 3) * 20;
        auto* s = new QLabel(box);
        s->setObjectName(QString("btLIGHTCOL(%1)").arg(i));
        s->setFrameStyle(QFrame::Box | QFrame::Plain);
        s->setGeometry(x, y, 22, i < 3 ? 18 : 16);
        s->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the clicks are picked out in eventFilter.
        s->installEventFilter(this);
        setBackColour(s, 0);
        swatches_[i] = s;
        auto* c = new QLabel(kCaptions[i], box);
        c->setObjectName(QString("Label1(%1)").arg(i));
        c->setGeometry(x + 28, y, i < 3 ? 84 : 180, i < 3 ? 18 : 16);
        captions_[i] = c;
    }
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? "Default" : "Flat", fr22);
        b->setObjectName(QString("btDEFLIGHT(%1)").arg(i));
        b->setGeometry(8 + i * 54, 94, 50, 24);
        connect(b, &QPushButton::clicked, this,
                [this, i] { btDEFLIGHT_Click(static_cast<int16_t>(i)); });
        presets_[i] = b;
    }
    pbLIGHT_ = new LightPicture(fr22);
    pbLIGHT_->setObjectName("pbLIGHT");
    pbLIGHT_->setGeometry(124, 16, 96, 96);
    pbLIGHT_->setCursor(Qt::PointingHandCursor);
    pbLIGHT_->onMouseDown = [this](int b, int s, float x, float y) {
        pbLIGHT_MouseDown(static_cast<int16_t>(b), static_cast<int16_t>(s), x, y);
    };
    pbLIGHT_->onMouseMove = [this](int b, int s, float x, float y) {
        pbLIGHT_MouseMove(static_cast<int16_t>(b), static_cast<int16_t>(s), x, y);
    };
    // The point (-99, -99) passes the test in drawLightPosition but lies outside the picture, so
    // only the circle and its cross lines show until the user points somewhere.
    pbLIGHT_->onResized = [this] { drawLightPosition(-99, -99); };
    label4_ = new QLabel("Set Light Position", fr22);
    label4_->setObjectName("Label4");
    label4_->setAlignment(Qt::AlignHCenter);
    label4_->setGeometry(112, 113, 120, 16);
}

bool LightColors::eventFilter(QObject* watched, QEvent* e) {
    // A swatch is clicked as a button is: the left button released over it.
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        for (int i = 0; i < 9; ++i)
            if (watched == swatches_[i]) {
                // Releasing outside the swatch cancels the click, and releases of other buttons
                // are swallowed without effect.
                if (m->button() == Qt::LeftButton &&
                    swatches_[i]->rect().contains(m->position().toPoint()))
                    btLIGHTCOL_Click(static_cast<int16_t>(i));
                return true;
            }
    }
    return QObject::eventFilter(watched, e);
}

// A dialog that throws counts as cancelled, so callers can store the result without a check.
int32_t LightColors::getNewColor(int32_t oldColor) {
    try {
        auto c = platform::dialogs().chooseColor(oldColor);
        return c ? static_cast<int32_t>(*c) : oldColor;
    } catch (...) {
        return oldColor;
    }
}

int32_t LightColors::swatchColour(int i) const {
    return backColour(swatches_[i]);
}

void LightColors::setSwatch(int i, int32_t colour) {
    setBackColour(swatches_[i], colour);
}

void LightColors::initOptionColors() {
    for (int i = 1; i <= 6; ++i) {
        setSwatch(i + 2, viewState().sceneColors[i]);
        swatches_[i + 2]->setCursor(Qt::PointingHandCursor);
    }
}

void LightColors::applyLightColors() {
    const auto& lc = viewState().lightSettings.lightColor;
    for (int i = 0; i < 3; ++i) {
        setSwatch(i, lc[i]);
        const float r = mCOLOR::getRed(lc[i]) / 255.0f;
        const float g = mCOLOR::getGreen(lc[i]) / 255.0f;
        const float b = mCOLOR::getBlue(lc[i]) / 255.0f;
        // The canvas takes each part as 0 to 1, so a byte of 51 becomes 0.2; alpha is fixed at 1.
        call(hooks_.setLightColor, i, std::array<float, 4>{r, g, b, 1});
    }
    call(hooks_.Refresh);
}

// Also called by OptionPage, with index 2 for the greyscale switch. An index without a preset
// leaves the light as it is and only repaints the swatches and the view.
void LightColors::btDEFLIGHT_Click(int16_t index) {
    call(hooks_.loadIdentity);
    LightSettings& ls = viewState().lightSettings;
    if (const options::LightPreset* p = options::lightPreset(index)) {
        ls.lightColor = p->lightColor;
        if (p->resetsDistance) ls.lightDistance = 30;
        // The canvas colours come from the preset itself and are not worked out from the swatch
        // colours, as applyLightColors does.
        for (int i = 0; i < 3; ++i) call(hooks_.setLightColor, i, p->canvas[i]);
        ls.flatLighting = options::flatLightingFor(ls.lightColor);
    }
    for (int i = 0; i < 3; ++i) setSwatch(i, ls.lightColor[i]);
    call(hooks_.Refresh);
}

void LightColors::btLIGHTCOL_Click(int16_t index) {
    ViewState& vs = viewState();
    if (index >= 0 && index <= 2) {
        vs.lightSettings.lightColor[index] = getNewColor(vs.lightSettings.lightColor[index]);
        applyLightColors();
        return;
    }
    if (index < 3 || index > 8) return;
    // Swatch 3 is scene colour 1 and swatch 8 is scene colour 6.
    const int k = index - 2;
    const int32_t c = getNewColor(vs.sceneColors[k]);
    vs.sceneColors[k] = c;
    setSwatch(index, c);
    // Colours 2 to 5 need the display lists built again. The background (1) and the label colour
    // (6) are read anew for each frame, so a redraw is enough.
    if (k >= 2 && k <= 5) call(hooks_.setBFDHData);
    if (k == 1) call(hooks_.setVectorBackground, c);
    call(hooks_.Refresh);
    call(hooks_.Refresh);
}

// Passes on button 1 whatever was pressed, so a press of any button sets the light.
void LightColors::pbLIGHT_MouseDown(int16_t, int16_t, float x, float y) {
    pbLIGHT_MouseMove(1, 0, x, y);
}

void LightColors::pbLIGHT_MouseMove(int16_t button, int16_t, float x, float y) {
    // The value is a mask, so a drag with left and right held together (3) is ignored as well.
    if (button != 1) return;
    call(hooks_.loadIdentity);
    LightSettings& ls = viewState().lightSettings;
    if (!options::lightDirFromPoint(x, y, static_cast<float>(pbLIGHT_->width()),
                                    static_cast<float>(pbLIGHT_->height()), ls.lightDir))
        return;
    drawLightPosition(x, y);
    // The light's place is its direction times its distance: (0, 0.6, 0.8) at distance 30 gives
    // (0, 18, 24).
    call(hooks_.setLightPosition, ls.lightDir[0] * ls.lightDistance,
         ls.lightDir[1] * ls.lightDistance, ls.lightDir[2] * ls.lightDistance);
    call(hooks_.Refresh);
}

// The tool tip takes the direction from the view state, so lightDir must be updated before this is
// called.
void LightColors::drawLightPosition(float x, float y) {
    LightPicture* pb = pbLIGHT_;
    pb->clear();
    const options::LightCircle c =
        options::lightCircle(static_cast<float>(pb->width()), static_cast<float>(pb->height()));
    const QColor fore = Qt::black;
    pb->circle(c.cx, c.cy, c.r, fore);
    // The four lines run from the rim to 3 pixels short of the centre, leaving the middle open.
    pb->line(c.cx, c.cy - c.r, c.cx, c.cy - 3, fore);
    pb->line(c.cx, c.cy + c.r, c.cx, c.cy + 3, fore);
    pb->line(c.cx - c.r, c.cy, c.cx - 3, c.cy, fore);
    pb->line(c.cx + c.r, c.cy, c.cx + 3, c.cy, fore);
    pb->setToolTip(
        QString::fromStdString(options::lightDirText(viewState().lightSettings.lightDir)));
    // A coordinate of 0 gives no marker, while two negative ones pass because their product is
    // positive.
    if (x * y > 0) {
        const QColor blue(0, 0, 255);
        pb->circle(x, y, 4, blue);
        pb->line(x - 8, y, x + 8, y, blue);
        pb->line(x, y - 8, x, y + 8, blue);
        pb->update();
    }
}

}  // namespace views
