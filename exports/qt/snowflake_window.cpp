/*
 * Runs the snowflake window: clicks, keys, toolbar buttons and changes of window state lead to
 * Snow_draw, which paints a random flake into pbcopy_ and hands a copy to the display. Colours,
 * sliders and check boxes are read afresh for each drawing. A double-click repeats Snow_draw in a
 * loop that keeps handling events, so flags stop nested drawings and a QPointer tells whether the
 * window is still there after each wait. Saving works from pbcopy_, copying from the picture on
 * display.
 */
#include "exports/qt/snowflake_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <chrono>
#include <optional>

#include "engine/util.h"
#include "exports/jpeg_writer.h"
#include "exports/qt/bitmap_picture_qt.h"
#include "exports/qt/image_conversions.h"
#include "exports/qt/picture_commands.h"
#include "exports/qt/picture_support.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/pictures/qt/image_library.h"
#include "platform/qt/painted_icon.h"
#include "platform/services.h"

namespace exports::qt {

using platform::qt::paintedIcon;

namespace {

constexpr const char* kStatus =
    "Click on display to generate a random snowflake; Double-click for animation (stop with ESC or "
    "click)";
// The order is shared with kExt in withFilterExtension and with the index tests in
// frmSNOW::writePicture. PNG is entry 3 here, not 4 as in PictureType, so the two numberings must
// not be mixed.
constexpr const char* kFilter =
    "JPEG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|Transparent PNG (*.png)|*.png";
constexpr int32_t kWhite = 0xFFFFFF;

// Colours are held with red in the lowest byte and blue in the third: 55 << 16 becomes QColor(0,
// 0, 55), a dark blue. pixel() below packs its result the same way.
QColor qColour(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QPointer<frmSNOW>& theWindow() {
    // The window deletes itself on closing, and the QPointer then turns null by itself, so
    // showSnowflakeGenerator knows to make a new one.
    static QPointer<frmSNOW> w;
    return w;
}

// The drawing surface pbcopy: one painter for the whole drawing, smoothing every fill.
class ImageSurface final : public snow::Surface {
  public:
    explicit ImageSurface(QImage& image) : image_(image), painter_(&image) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setPen(Qt::NoPen);
    }
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void clear(int32_t colour) override {
        // Source mode replaces the old pixels instead of blending with them. SourceOver must come
        // back afterwards, or translucent polygons would overwrite what lies beneath them.
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
        painter_.fillRect(image_.rect(), qColour(colour));
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    void fillPolygon(const snow::Hexagon& h, uint32_t argb) override {
        QPointF points[6];
        for (int i = 0; i < 6; ++i) points[i] = QPointF(h[i].x, h[i].y);
        // fromRgba keeps the alpha byte, which the plain QColor constructor from a QRgb ignores;
        // the opacity of each hexagon depends on it.
        painter_.setBrush(QColor::fromRgba(argb));
        painter_.drawPolygon(points, 6, Qt::WindingFill);
    }
    int32_t pixel(int x, int y) const override {
        // A point outside the image gives -1, which no packed colour can equal, as those lie
        // between 0 and 0xFFFFFF.
        if (!image_.valid(x, y)) return -1;
        const QRgb c = image_.pixel(x, y);
        return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
    }

  private:
    QImage& image_;
    QPainter painter_;
};

// The chosen name with the chosen filter's extension in place of its own.
std::string withFilterExtension(const std::string& chosen, int filterIndex) {
    static const char* kExt[3] = {".jpg", ".gif", ".png"};
    const size_t slash = chosen.find_last_of('/');
    // Only the last extension is replaced, unlike pictureBaseName, which cuts at the first dot:
    // "snow.v2.png" with index 2 becomes "snow.v2.gif". An index outside 1 to 3 gives ".jpg".
    const size_t dot = chosen.find_last_of('.');
    std::string name = chosen;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name = chosen.substr(0, dot);
    return name + kExt[(filterIndex >= 1 && filterIndex <= 3 ? filterIndex : 1) - 1];
}

}  // namespace

// ---- display -----------------------------------------------------------------------------------

SnowDisplay::SnowDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("pb");
    // Qt then does not clear the background before painting, so paintEvent has to cover the whole
    // widget itself. It fills the rectangle first, since the picture can be smaller than the
    // display after a resize.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SnowDisplay::setPicture(const QImage& img) {
    // A deep copy keeps the shown picture apart from pbcopy_, which the next drawing paints over.
    picture_ = img.copy();
    update();
}

void SnowDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawImage(0, 0, picture_);
}

void SnowDisplay::mousePressEvent(QMouseEvent*) {
    if (onPress) onPress();
}

void SnowDisplay::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick();
}

void SnowDisplay::mouseDoubleClickEvent(QMouseEvent* e) {
    // The press handler must run first: it sets stopAnimation_ to 1, and pb_DblClick clears it
    // again before its loop. In the other order the handler would wait until the animation had
    // ended.
    if (onPress) onPress();
    if (e->button() == Qt::LeftButton && onDoubleClick) onDoubleClick();
}

// ---- window ------------------------------------------------------------------------------------

frmSNOW::frmSNOW(QWidget* owner)
    : QWidget(owner, Qt::Window), random_(std::make_unique<snow::Random>()) {
    setObjectName("frmSNOW");
    setWindowTitle("Snowflake Generator");
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner) setWindowIcon(owner->window()->windowIcon());

    Toolbar1_ = new QToolBar(this);
    Toolbar1_->setObjectName("Toolbar1");
    Toolbar1_->setIconSize(QSize(20, 20));
    const QString tips[3] = {"Save Image", "Copy Snowflake ", "Use Black/White"};
    const QIcon icons[3] = {
        style()->standardIcon(QStyle::SP_DialogSaveButton),
        paintedIcon([](QPainter& p) {
            p.setPen(QPen(Qt::black, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 2.5, 10, 12));
            p.drawRect(QRectF(7.5, 6.5, 10, 12));
        }),
        paintedIcon([](QPainter& p) {
            p.setPen(QPen(Qt::black, 1.2));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
            p.setBrush(Qt::black);
            // Angles count in sixteenths of a degree, counter-clockwise from three o'clock, so
            // this half turn from the top blackens the left half.
            p.drawPie(QRectF(2.5, 2.5, 15, 15), 90 * 16, 180 * 16);
        }),
    };
    for (int i = 0; i < 3; ++i) {
        QAction* a = Toolbar1_->addAction(icons[i], tips[i]);
        a->setToolTip(tips[i]);
        buttons_[i] = a;
        // Toolbar1_ButtonClick and button() count from 1, the array from 0.
        connect(a, &QAction::triggered, this, [this, i] { Toolbar1_ButtonClick(i + 1); });
    }
    buttons_[2]->setCheckable(true);
    Toolbar1_->addSeparator();

    cbHEX_ = new QCheckBox("Remnant Hexagon", Toolbar1_);
    cbHEX_->setObjectName("cbHEX");
    cbHEX_->setToolTip("Draw remnant hexagon plate with random diameter");
    cbSAVE_ = new QCheckBox("Automatically save all images", Toolbar1_);
    cbSAVE_->setObjectName("cbSAVE");
    cbSAVE_->setToolTip("Save image each time a new snowflake is generated");
    slRMAX_ = new QSlider(Qt::Horizontal, Toolbar1_);
    slRMAX_->setObjectName("slRMAX");
    slRMAX_->setToolTip("Seed Radius");
    slRMAX_->setRange(-50, -20);
    slRMAX_->setValue(-50);
    slALPHA_ = new QSlider(Qt::Horizontal, Toolbar1_);
    slALPHA_->setObjectName("slALPHA");
    slALPHA_->setToolTip("Seed Opacity");
    slALPHA_->setRange(1, 255);
    slALPHA_->setValue(33);
    for (QSlider* s : {slRMAX_, slALPHA_}) {
        s->setFixedWidth(110);
        s->setFocusPolicy(Qt::ClickFocus);
    }
    // Focus by click only, so Tab does not lead into these controls, where Space and the arrow
    // keys would no longer reach the window and start a drawing.
    for (QCheckBox* c : {cbHEX_, cbSAVE_}) c->setFocusPolicy(Qt::ClickFocus);
    connect(slALPHA_, &QSlider::sliderMoved, this, [this](int v) {
        QToolTip::showText(QCursor::pos(), QString::fromStdString(conv::format(v / 255.0, "0.0 %")),
                           slALPHA_);
    });
    connect(slRMAX_, &QSlider::sliderMoved, this,
            [this](int) { QToolTip::showText(QCursor::pos(), "Seed Size", slRMAX_); });
    Toolbar1_->addWidget(slRMAX_);
    Toolbar1_->addWidget(slALPHA_);
    Toolbar1_->addSeparator();
    Toolbar1_->addWidget(cbHEX_);
    Toolbar1_->addWidget(cbSAVE_);

    pb_ = new SnowDisplay(this);
    pb_->onPress = [this] { pb_MouseDown(); };
    pb_->onClick = [this] { pb_Click(); };
    pb_->onDoubleClick = [this] { pb_DblClick(); };

    stb_ = new QStatusBar(this);
    stb_->setObjectName("stb");
    stb_->setSizeGripEnabled(false);
    status_ = new QLabel(stb_);
    stb_->addWidget(status_, 1);

    // Loading: over the owner, the status text, the colours.
    if (owner) {
        const QWidget* top = owner->window();
        resize(top->size());
        // move() places the outer frame of a window, so the owner's frame corner is the one that
        // matches.
        move(top->frameGeometry().topLeft());
    } else {
        resize(800, 600);
    }
    status_->setText(kStatus);
    baseBackColour_ = 55 << 16;
    flakeColour_ = kWhite;
    backColour_ = 55 << 16;
    QPalette pal = pb_->palette();
    pal.setColor(QPalette::Window, qColour(backColour_));
    pb_->setPalette(pal);
    // Recorded before Form_Resize so that it sees no change of state and draws nothing yet.
    // Form_Resize comes last because it needs the bars, the display and backColour_.
    lastState_ = windowState() & ~Qt::WindowActive;
    Form_Resize();
}

frmSNOW::~frmSNOW() = default;

QAction* frmSNOW::button(int index) const {
    return index >= 1 && index <= 3 ? buttons_[index - 1] : nullptr;
}
const QImage& frmSNOW::shown() const {
    return pb_->picture();
}
QString frmSNOW::statusText() const {
    return status_->text();
}

std::string frmSNOW::autoSaveName() const {
    // The name is only as fine as one second, so two pictures within the same second share it.
    return platform::folders().DIR_IMAGE + "snowflake_" +
           QDateTime::currentDateTime().toString("MMddyy_HHmmss").toStdString() + ".jpg";
}

void frmSNOW::resizeEvent(QResizeEvent*) {
    Form_Resize();
}

void frmSNOW::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The new size may arrive after the new state: look once both are in.
    if (e->type() == QEvent::WindowStateChange)
        QTimer::singleShot(0, this, [this] { Form_Resize(); });
}

void frmSNOW::Form_Resize() {
    // Returning before lastState_ is touched means that minimizing and restoring a maximized
    // window counts as no change, and the flake on display stays.
    if (isMinimized()) return;
    const int W = width(), H = height();
    const int tbH = Toolbar1_->sizeHint().height();
    const int sbH = stb_->sizeHint().height();
    Toolbar1_->setGeometry(0, 0, W, tbH);
    stb_->setGeometry(0, H - sbH, W, sbH);
    pb_->setGeometry(0, tbH, W, std::max(0, H - sbH - tbH));
    // A QImage without width or height is null and cannot be painted on, so the surface keeps at
    // least one pixel each way.
    const QSize size(std::max(1, pb_->width()), std::max(1, pb_->height()));
    if (pbcopy_.size() != size) {
        // The drawing surface keeps what it holds, as a picture box with a persistent image.
        QImage grown(size, QImage::Format_RGB32);
        // New area gets the background colour and the old drawing stays at the top left; a smaller
        // window cuts it off at the right and bottom. The display shows the new surface only after
        // the next drawing.
        grown.fill(qColour(backColour_));
        if (!pbcopy_.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, pbcopy_);
        }
        pbcopy_ = grown;
    }
    const Qt::WindowStates state =
        windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    // Only a new window state, such as maximized, brings a new flake. Dragging the border changes
    // the surface but leaves the drawing alone.
    if (state != lastState_) {
        lastState_ = state;
        Snow_draw();
    }
}

void frmSNOW::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space)
        Snow_draw();
    else
        Form_KeyDown(e->key());
}

void frmSNOW::Form_KeyDown(int key) {
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        Snow_draw();
}

void frmSNOW::remoteDraw() {
    Snow_draw();
}

void frmSNOW::pb_MouseDown() {
    stopAnimation_ = 1;
}
void frmSNOW::pb_Click() {
    Snow_draw();
}

void frmSNOW::pb_DblClick() {
    // The loop handles events, so the user may close the window and have it deleted inside it.
    // After each call that can wait, self is tested before a member is touched again.
    QPointer<frmSNOW> self(this);
    // An Esc pressed earlier, and the stop flag set by the double-click's own presses, would
    // otherwise end the loop after one flake.
    mQV4UTIL::clearEscKey();
    stopAnimation_ = 0;
    do {
        animating_ = 1;
        Snow_draw();
        if (!self) return;
        platform::desktop().processEvents();
        if (!self) return;
        mQV4UTIL::pause(0.5f);
        if (!self) return;
    } while (!mQV4UTIL::escPressed() && stopAnimation_ == 0);
    stopAnimation_ = 0;
    animating_ = 0;
}

void frmSNOW::Snow_draw() {
    // A click, key or resize during a drawing's wait would start a drawing inside it.
    if (drawing_) return;
    drawing_ = true;
    QPointer<frmSNOW> self(this);
    const auto t0 = std::chrono::steady_clock::now();
    try {
        std::optional<BusyPointer> busy;
        // An animation runs without the busy pointer, as the user is meant to click to stop it.
        // The optional makes the guard conditional, and it ends with the try block, before any
        // automatic save.
        if (animating_ != 1) busy.emplace();
        snow::Settings s;
        s.seedOpacity = slALPHA_->value();
        s.seedRadius = slRMAX_->value();
        s.remnantHexagon = cbHEX_->isChecked();
        // In black and white mode the seed is black (0), while flakeColour_ then holds the dark
        // blue base colour.
        s.seedColour = blackWhite_ == 1 ? 0 : flakeColour_;
        s.backColour = backColour_;
        {
            // The painter must be finished before pbcopy_ is copied or replaced, so the surface
            // has a block of its own. By the wait further down it is gone, and a resize may then
            // swap pbcopy_.
            ImageSurface surface(pbcopy_);
            snow::drawSnowflake(surface, s, *random_);
        }
        pb_->setPicture(pbcopy_);
        ++drawings_;
    } catch (const std::exception& e) {
        platform::writeLog("Error in Snow_draw: " + std::string(e.what()));
    }
    if (cbSAVE_->isChecked()) autoSave();
    if (animating_ == 1) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The time counted includes drawing and saving: after 0.3 s the wait is 1.7 s, and after 2
        // s or more there is none.
        if (elapsed < 2.0) platform::desktop().pause(2.0 - elapsed);
        // The window is gone, so drawing_ must not be reset.
        if (!self) return;
    }
    drawing_ = false;
}

void frmSNOW::Toolbar1_ButtonClick(int index) {
    switch (index) {
        case 1:
            SaveImage();
            break;
        case 2:
            copySnowflake();
            break;
        case 3:
            // Qt toggles a checkable action before it emits triggered, so isChecked() is already
            // the new state. If a drawing is under way, Snow_draw returns at once and the new
            // colours show with the next one.
            if (buttons_[2]->isChecked()) {
                blackWhite_ = 1;
                backColour_ = kWhite;
                flakeColour_ = baseBackColour_;
            } else {
                blackWhite_ = 0;
                flakeColour_ = kWhite;
                backColour_ = baseBackColour_;
            }
            Snow_draw();
            break;
        default:
            break;
    }
}

bool frmSNOW::writePicture(const std::string& file, int filterIndex, std::string& why) {
    try {
        if (filterIndex == 2 || filterIndex == 3) {
            // The conversions read a BMP file; it lives in the private scratch folder.
            ScratchFile bmp(".bmp");
            platform::ImageLibrary lib;
            const int32_t h = lib.addImage(pbcopy_);
            if (!lib.saveImageFile(h, bmp.path(), platform::ImageLibrary::OwnType)) {
                why = lib.lastErrorText();
                return false;
            }
            // The conversions report their own failures.
            const bool written = filterIndex == 2 ? convertToGIF(bmp.path(), file, backColour_)
                                                  : convertToPNG(bmp.path(), file, backColour_);
            // An empty reason tells SaveImage to show no second message, whereas a failure in the
            // steps before leaves a text in it.
            if (!written) why.clear();
            return written;
        }
        cDIBSection dib;
        CreateFromPicture(dib, pbcopy_);
        platform::checkWritableTarget(file);
        return writeJPEG(dib, file, 90);
    } catch (const HabError& e) {
        why = e.description;
    } catch (const std::exception& e) {
        why = e.what();
    }
    return false;
}

void frmSNOW::SaveImage() {
    platform::desktop().processEvents();
    platform::Dialogs::FileDialog d;
    d.title = "Save Image";
    d.initDir = platform::folders().DIR_IMAGE;
    d.filter = kFilter;
    // The dialog offers the type it saved last, its own choice apart from the main window's.
    d.filterIndex = snowSaveState().filterIndex;
    d.fileName = "snowflake";
    d.defaultExt = "jpg";
    // The question comes below, about the name with the filter's extension.
    d.overwritePrompt = false;
    if (!platform::dialogs().saveFile(d)) return;
    // A typed extension of an offered type decides: "snow.png" is a PNG picture.
    const int index = typedFilterIndex(d.fileName, kFilter, d.filterIndex);
    // An index outside 1 to 3 is stored as JPEG, which is also what withFilterExtension and
    // writePicture make of it.
    snowSaveState().filterIndex = index >= 1 && index <= 3 ? index : 1;
    const std::string file = withFilterExtension(d.fileName, index);
    if (!platform::askOverwrite(file)) return;
    // writeJPEG can return false without giving a reason; the dash keeps why from being empty, so
    // the message still appears.
    std::string why = "-";
    bool written = false;
    {
        // The block takes the busy pointer away before the beep or the message box.
        BusyPointer busy;
        written = writePicture(file, index, why);
    }
    if (written)
        beep();
    else if (!why.empty())
        showLibraryError("Cannot write " + file + ": " + why);
}

void frmSNOW::autoSave() {
    const std::string target = autoSaveName();
    std::string why;
    // A failed automatic save must not stop an animation with a box: the status line says it.
    if (writePicture(target, 1, why)) {
        // The first save that succeeds after a failure puts the usual text back in place of the
        // error.
        if (status_->text() != kStatus) status_->setText(kStatus);
    } else {
        status_->setText(QString::fromStdString("Cannot write " + target + ": " + why));
    }
}

void frmSNOW::copySnowflake() {
    if (QClipboard* clip = QGuiApplication::clipboard()) {
        clip->clear();
        // This is the picture on display, not pbcopy_, whose size may have changed since the last
        // drawing.
        clip->setImage(pb_->picture());
    }
    beep();
}

void frmSNOW::closeEvent(QCloseEvent* e) {
    // Ends a running animation loop at its next test, in case it gets there before the window is
    // deleted.
    stopAnimation_ = 1;
    platform::desktop().processEvents();
    e->accept();
}

frmSNOW* showSnowflakeGenerator(QWidget* owner) {
    // There is one window at a time, and owner counts only when it is created. An open one is
    // brought to the front, and each call draws a new flake.
    QPointer<frmSNOW>& w = theWindow();
    if (!w) w = new frmSNOW(owner);
    w->show();
    w->raise();
    w->activateWindow();
    w->remoteDraw();
    return w;
}

SnowSaveState& snowSaveState() {
    static SnowSaveState s;
    return s;
}

frmSNOW* snowflakeGenerator() {
    return theWindow();
}

}  // namespace exports::qt
