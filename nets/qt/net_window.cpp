/*
 * Shows a polyhedral net in its own window and lets the user turn, colour, load, save and print
 * it. Unfolding fills net_ from the engine's face list, while opening a net file fills it from
 * disk. Changes of view then go through NetDrawPage, which fits net_ to the preview, paints it
 * into an image and hands that to the preview widget. Printing uses the same fit and draw steps
 * with the page size in printer dots. The window pointer and the printer live in function statics,
 * so they are shared by all callers.
 */
#include "nets/qt/net_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "engine/model.h"
#include "engine/util.h"
#include "nets/net_file.h"
#include "nets/paper_header.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/qt/painted_icon.h"
#include "platform/services.h"

namespace nets::qt {

using platform::qt::paintedIcon;

namespace {

// QPointer turns null by itself when the window is deleted, so showNetWindow can tell a closed
// window from an open one.
QPointer<frmUNFOLD>& theWindow() {
    static QPointer<frmUNFOLD> w;
    return w;
}

// Red sits in the low byte and blue in the third: 255 gives pure red, 0xFF0000 gives pure blue.
QColor rgb(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Twips are 1/1440 inch, so 15 per pixel means 96 pixels per inch. The fallback also keeps the
// divisions by this value away from zero.
int screenTwipsX() {
    const int t = platform::desktop().twipsPerPixelX();
    return t > 0 ? t : 15;
}
int screenTwipsY() {
    const int t = platform::desktop().twipsPerPixelY();
    return t > 0 ? t : 15;
}

// Twips per printer dot: at 600 dots per inch this is 2.4. Set against the screen's 15, it
// converts lengths between preview and paper.
float printerTwips(const QPrinter& p) {
    return p.resolution() > 0 ? 1440.0f / p.resolution() : 15.0f;
}

using Busy = platform::BusyPointer;

// Pen, brush and text of a QPainter kept as the old drawing surfaces kept them.
class PainterSurface : public NetSurface {
  public:
    // Applying at once puts the default pen and brush on the painter, so drawing before the first
    // setter call doesn't use whatever the painter had.
    explicit PainterSurface(QPainter& p) : p_(p) { apply(); }
    void setDrawWidth(int w) override {
        width_ = w;
        apply();
    }
    void setForeColor(int32_t c) override {
        fore_ = c;
        apply();
    }
    void setFillColor(int32_t c) override {
        fill_ = c;
        apply();
    }
    void setFillStyle(int s) override {
        style_ = s;
        apply();
    }
    void polygon(const std::vector<std::array<int32_t, 2>>& pts) override {
        QPolygon poly;
        for (const auto& q : pts) poly << QPoint(q[0], q[1]);
        p_.drawPolygon(poly);
    }
    void textOut(int32_t x, int32_t y, const std::string& text) override {
        // The metrics are taken for the painter's device, because a font sized in points has a
        // different pixel height on the screen image and on the printer.
        const QFontMetricsF fm(p_.font(), p_.device());
        // The given y is the top of the text, but drawText wants the baseline. With y 20 and an
        // ascent of 9 the baseline goes to 29.
        p_.drawText(QPointF(x, y + fm.ascent()), QString::fromStdString(text));
    }
    void textSize(const std::string& text, float& w, float& h) override {
        const QFontMetricsF fm(p_.font(), p_.device());
        w = static_cast<float>(fm.horizontalAdvance(QString::fromStdString(text)));
        h = static_cast<float>(fm.height());
    }

  private:
    // Pen and brush are rebuilt together from the stored values, so the setters can be called in
    // any order. Style 0 fills the shape; other styles leave just the outline.
    void apply() {
        QPen pen(rgb(fore_));
        pen.setWidth(width_);
        pen.setJoinStyle(Qt::MiterJoin);
        p_.setPen(pen);
        p_.setBrush(style_ == 0 ? QBrush(rgb(fill_)) : QBrush(Qt::NoBrush));
    }
    QPainter& p_;
    int width_ = 1, style_ = 0;
    int32_t fore_ = 0, fill_ = kWhite;
};

// The index is the button's position on the toolbar, counted from 1. Position 9 is a gap, so it
// has no case here.
QIcon buttonIcon(int index, QStyle* style) {
    switch (index) {
        case 1:
            return style->standardIcon(QStyle::SP_DialogOpenButton);
        case 2:
            return style->standardIcon(QStyle::SP_DialogSaveButton);
        case 3:
            return paintedIcon([](QPainter& p) {
                p.setPen(Qt::black);
                p.setBrush(QColor(230, 230, 230));
                p.drawRect(3, 8, 14, 7);
                p.setBrush(Qt::white);
                p.drawRect(6, 2, 8, 6);
                p.drawRect(6, 13, 8, 5);
            });
        case 4:
            return paintedIcon([](QPainter& p) {
                p.setPen(Qt::black);
                p.setBrush(Qt::white);
                p.drawRect(2, 2, 8, 16);
                p.setBrush(Qt::black);
                p.drawRect(10, 2, 8, 16);
            });
        case 5:
            return paintedIcon([](QPainter& p) {
                p.setPen(Qt::black);
                p.setBrush(QColor(192, 255, 255));
                p.drawPolygon(QPolygon({QPoint(10, 2), QPoint(18, 16), QPoint(2, 16)}));
            });
        case 6:
            return paintedIcon([](QPainter& p) {
                QFont f("Arial");
                f.setPixelSize(11);
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, "hkl");
            });
        case 7:
            return paintedIcon([](QPainter& p) {
                p.setPen(Qt::black);
                p.setBrush(Qt::white);
                p.drawRect(3, 2, 14, 16);
                for (int y = 6; y <= 14; y += 4) p.drawLine(6, y, 14, y);
            });
        case 8:
            return paintedIcon([](QPainter& p) {
                p.setPen(QPen(Qt::black, 1, Qt::DashLine));
                p.setBrush(Qt::white);
                p.drawRect(4, 1, 12, 18);
            });
        case 10:
            return paintedIcon([](QPainter& p) {
                p.setPen(QPen(Qt::darkBlue, 2));
                // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                // o'clock: this arc starts at 30 degrees and runs through 270. The two lines below
                // make the arrow head.
                p.drawArc(4, 4, 12, 12, 30 * 16, 270 * 16);
                p.drawLine(16, 4, 16, 9);
                p.drawLine(16, 9, 11, 9);
            });
        default:
            return {};
    }
}

const char* const kTips[10] = {"Open Net File",
                               "Save Net ",
                               "Print Net",
                               "Use Black/White",
                               "Use Mono Color",
                               "Show Labels",
                               "Show Log",
                               "Show Paper Outline",
                               "",
                               "L- Next Starting face; R- Previous Starting Face"};

}  // namespace

// ---- preview ------------------------------------------------------------------------------

NetPreview::NetPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("pb");
    // With this attribute Qt doesn't clear the widget before painting, so paintEvent has to fill
    // the whole area itself, also where the picture doesn't reach.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only a repaint is scheduled here, so the new picture appears once events are handled. A null
// image is allowed and leaves the preview white.
void NetPreview::setPicture(const QImage& img) {
    picture_ = img;
    update();
}

void NetPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
}

void NetPreview::mousePressEvent(QMouseEvent* e) {
    if (onDown)
        onDown(static_cast<int>(e->button()), static_cast<float>(e->position().x()),
               static_cast<float>(e->position().y()));
}
void NetPreview::mouseMoveEvent(QMouseEvent* e) {
    // A move event has no single button of its own, so the set of held buttons is passed. Zero
    // means no drag, which pb_MouseMove tests for.
    if (onMove)
        onMove(static_cast<int>(e->buttons()), static_cast<float>(e->position().x()),
               static_cast<float>(e->position().y()));
}
void NetPreview::mouseReleaseEvent(QMouseEvent*) {
    if (onUp) onUp();
}

// ---- window -------------------------------------------------------------------------------

std::function<bool(QPrinter&, QWidget*)>& frmUNFOLD::printerDialog() {
    // The dialog is handed out by reference so that it can be replaced by another function.
    // Whatever stands here must return true only when printing should go ahead, because printNet
    // stops on false.
    static std::function<bool(QPrinter&, QWidget*)> f = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dlg(&printer, parent);
        return dlg.exec() == QDialog::Accepted;
    };
    return f;
}

NetWindowState& netWindowState() {
    // This state outlives the window: closing and reopening the net window finds the same printer
    // with its settings.
    static NetWindowState s;
    return s;
}

QPrinter& netPrinter() {
    // The printer is made on first use. Preview and printing share it, so a paper size chosen in
    // the print dialog also shapes the page outline on screen. An application object must exist by
    // then, for the connection below.
    std::shared_ptr<QPrinter>& printer = netWindowState().printer;
    if (!printer) {
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        // The printer stands on the application's print support, so it goes before the
        // application does.
        QObject::connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
            QCoreApplication::instance(), [] { netWindowState().printer.reset(); },
            Qt::SingleShotConnection);
    }
    return *printer;
}

frmUNFOLD::frmUNFOLD(QWidget* owner, NetWindowContext ctx)
    : QWidget(owner, Qt::Window), ctx_(std::move(ctx)) {
    setObjectName("frmUNFOLD");
    setWindowTitle("Polyhedral Net");
    // Closing deletes the object, so a pointer got from netWindow or showNetWindow must not be
    // kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);

    Toolbar1_ = new QToolBar(this);
    Toolbar1_->setObjectName("Toolbar1");
    Toolbar1_->setIconSize(QSize(20, 20));
    Toolbar1_->setFocusPolicy(Qt::NoFocus);
    // Buttons count from 1, while buttons_ and kTips count from 0. Position 9 takes a number but
    // gets no action, so the last button stays number 10.
    for (int i = 1; i <= 10; ++i) {
        if (i == 9) {
            auto* gap = new QWidget(Toolbar1_);
            gap->setFixedWidth(12);
            Toolbar1_->addWidget(gap);
            continue;
        }
        QAction* a = Toolbar1_->addAction(buttonIcon(i, style()), QString::fromUtf8(kTips[i - 1]));
        a->setToolTip(QString::fromUtf8(kTips[i - 1]));
        // Buttons 4 to 8 are switches whose checked state Toolbar1_ButtonClick reads; the others
        // are plain commands.
        a->setCheckable(i >= 4 && i <= 8);
        buttons_[i - 1] = a;
        connect(a, &QAction::triggered, this, [this, i] { Toolbar1_ButtonClick(i); });
    }
    buttons_[6]->setEnabled(false);
    // An action's triggered signal doesn't come from a right click, so the press on button 10 is
    // caught by eventFilter, which steps to the previous starting face.
    if (QWidget* b10 = Toolbar1_->widgetForAction(buttons_[9])) b10->installEventFilter(this);
    Toolbar1_->installEventFilter(this);

    Frame1_ = new QFrame(Toolbar1_);
    Frame1_->setObjectName("Frame1");
    auto* fl = new QHBoxLayout(Frame1_);
    fl->setContentsMargins(6, 0, 0, 0);
    btCOL_ = new QLabel(Frame1_);
    btCOL_->setObjectName("btCOL");
    btCOL_->setToolTip("Specify Mono Color");
    btCOL_->setFixedSize(22, 18);
    // A QLabel has no click signal; the event filter supplies it for the colour swatch, and for
    // the status panels further down.
    btCOL_->installEventFilter(this);
    Label1_ = new QLabel(Frame1_);
    Label1_->setObjectName("Label1");
    fl->addWidget(btCOL_);
    fl->addWidget(Label1_, 1);
    Frame1_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Toolbar1_->addWidget(Frame1_);
    showSwatch();

    pb_ = new NetPreview(this);
    pb_->onDown = [this](int b, float x, float y) { pb_MouseDown(b, x, y); };
    pb_->onMove = [this](int b, float x, float y) { pb_MouseMove(b, x, y); };
    pb_->onUp = [this] { pb_MouseUp(); };

    ta_ = new QPlainTextEdit(this);
    ta_->setObjectName("ta");
    ta_->setReadOnly(true);
    // Form_Resize reads the log's height back and keeps it, so the value set here is the one that
    // lasts.
    ta_->resize(ta_->width(), 120);

    stb_ = new QStatusBar(this);
    stb_->setObjectName("stb");
    stb_->setSizeGripEnabled(false);
    const char* design[3] = {"Details", "Title", "Printing Format"};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(design[i], stb_);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->installEventFilter(this);
    }
    // The panels need their full width before the bar is measured below, because Form_Resize later
    // subtracts these widths from panelsWidth_ to find the space taken by margins.
    fitStatusPanels(1.0);
    stb_->addWidget(panels_[0]);
    stb_->addWidget(panels_[1], 1);
    stb_->addWidget(panels_[2]);
    // The three panels side by side need their widths: a narrower window would lay them over
    // each other. Where the desktop makes it narrower all the same, they share what there is.
    panelsWidth_ = stb_->minimumSizeHint().width();
    setMinimumWidth(panelsWidth_);

    // Loading: all buttons released, so filled faces, no labels, no log.
    net_.logTab = "\t";
    // Until an unfolding has succeeded, NetDrawPage returns at once, so the layout calls during
    // construction draw nothing.
    net_.netReady = false;
    fillColours_ = !buttons_[3]->isChecked();
    showLabels_ = buttons_[5]->isChecked();
    ta_->setVisible(buttons_[6]->isChecked());
    net_.logShown = false;
    setMinimumHeight(2000 / screenTwipsY());
    if (owner) {
        const QWidget* top = owner->window();
        // With an owner, the new window takes the size and place of the owner's top-level window
        // and so covers it.
        resize(top->size());
        move(top->frameGeometry().topLeft());
    } else {
        resize(900, 640);
    }
    net_.netTitle = conv::trim(ctx_.titleText ? ctx_.titleText() : std::string());
    net_.startFace = 0;
    useMonoColour_ = false;
    showPaperOutline_ = false;
    theWindow() = this;
    // The layout has to come before the unfolding, since PolyNet passes on the preview's width and
    // height.
    Form_Resize();
    PolyNet();
}

frmUNFOLD::~frmUNFOLD() = default;

void frmUNFOLD::showSwatch() {
    btCOL_->setStyleSheet(
        "QLabel { border: 1px solid black; background-color: " + rgb(monoColour_).name() + "; }");
}

QString frmUNFOLD::panelText(int panel) const {
    return panel >= 1 && panel <= 3 ? panels_[panel - 1]->text() : QString();
}
QString frmUNFOLD::caption() const {
    return Label1_->text();
}
QAction* frmUNFOLD::button(int index) const {
    return index >= 1 && index <= 10 ? buttons_[index - 1] : nullptr;
}

std::string frmUNFOLD::headerPath() const {
    // Folder and name are joined as they stand, so programFolder has to end with a separator.
    return ctx_.programFolder + kPaperHeaderFile;
}

void frmUNFOLD::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmUNFOLD::fitStatusPanels(double share) {
    // The widths are given in twips and divided before scaling: at 15 twips per pixel, 5292 gives
    // 352 pixels, and a share of 0.5 makes that 176.
    const int tw = screenTwipsX();
    panels_[0]->setFixedWidth(static_cast<int>(5292 / tw * share));
    panels_[1]->setMinimumWidth(static_cast<int>(2540 / tw * share));
    panels_[2]->setFixedWidth(static_cast<int>(2540 / tw * share));
}

void frmUNFOLD::Form_Resize() {
    // A minimised window has no useful size; laying it out would only shrink the preview and
    // redraw the net for it.
    if (isMinimized()) return;
    const int W = width(), H = height();
    if (panelsWidth_ > 0) {
        const int panels = (5292 + 2540 + 2540) / screenTwipsX();
        const int frame = panelsWidth_ - panels;
        // Margins keep their size and the panels share the rest. At 15 twips per pixel panels is
        // 691; with panelsWidth_ 711 the frame is 20, so a window 400 wide gives 380 / 691, a
        // share of about 0.55.
        fitStatusPanels(W >= panelsWidth_ ? 1.0 : std::max(0, W - frame) / double(panels));
    }
    const int tbH = Toolbar1_->sizeHint().height();
    Toolbar1_->setGeometry(0, 0, W, tbH);
    const int sbH = stb_->sizeHint().height();
    stb_->setGeometry(0, H - sbH, W, sbH);
    const int taH = ta_->height();
    ta_->setGeometry(0, H - sbH - taH, W, taH);
    // The log gets its place even while hidden, but takes room from the preview only when visible.
    const int bottom = ta_->isVisible() ? H - sbH - taH : H - sbH;
    pb_->setGeometry(0, tbH, W, std::max(0, bottom - tbH));
    // A square preview counts as portrait; landscape needs a width greater than the height.
    // printNetPage follows the same rule, so paper and preview agree.
    portraitPage_ = !(pb_->width() > pb_->height());
    panels_[2]->setText(portraitPage_ ? "Portrait" : "Landscape");
    NetDrawPage();
}

void frmUNFOLD::keyPressEvent(QKeyEvent* e) {
    Form_KeyDown(e->key());
    e->accept();
}

void frmUNFOLD::Form_KeyDown(int key) {
    // One key press turns the net by 5 degrees, given in radians: up and right one way, down and
    // left the other.
    if (key == Qt::Key_Up || key == Qt::Key_Right)
        rotateNet(0.0872664625f);
    else if (key == Qt::Key_Down || key == Qt::Key_Left)
        rotateNet(-0.0872664625f);
    else if (key == Qt::Key_Escape)
        close();
}

void frmUNFOLD::rotateNet(float angle) {
    // The turn goes into net_ and not into the painter, so turns add up and a print shows the net
    // as it stands on screen.
    nets::rotateNet(net_, angle);
    NetDrawPage();
}

void frmUNFOLD::pb_MouseDown(int, float x, float y) {
    // The starting x stays fixed for the whole drag, while the last position moves along with the
    // mouse.
    dragStartX_ = x;
    dragLastX_ = x;
    dragLastY_ = y;
    pb_->setCursor(Qt::ClosedHandCursor);
}

void frmUNFOLD::pb_MouseMove(int buttons, float x, float y) {
    if (buttons == 0 || !net_.netReady) return;
    // Both directions count half, and the result is taken as degrees. Moving 6 right and 2 down
    // gives 4; begun in the left half it becomes -4, which the last factor turns into radians.
    float d = (x - dragLastX_) / 2 + (y - dragLastY_) / 2;
    // The side where the drag began decides the direction, not the current position, so crossing
    // the middle doesn't reverse the turn.
    if (pb_->width() / 2.0f > dragStartX_) d = -d;
    if (std::fabs(d) > 0) rotateNet(d * 0.0174532925f);
    dragLastX_ = x;
    dragLastY_ = y;
}

void frmUNFOLD::pb_MouseUp() {
    pb_->unsetCursor();
}

void frmUNFOLD::stb_PanelClick(int panel) {
    // Only the first panel acts: it unfolds the engine's solid again from the current starting
    // face.
    if (panel == 1) PolyNet();
}

bool frmUNFOLD::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (watched == panels_[0]) {
            stb_PanelClick(1);
            return true;
        }
        if (watched == btCOL_ && me->button() == Qt::LeftButton) {
            btCOL_Click();
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // A right press counts on the bar itself or on a direct child. Its position is converted
        // to bar coordinates, because Toolbar1_MouseDown compares it with the button's geometry,
        // which is relative to the bar.
        if (me->button() == Qt::RightButton && widget &&
            (widget == Toolbar1_ || widget->parentWidget() == Toolbar1_)) {
            const QPoint inBar = widget == Toolbar1_
                                     ? me->position().toPoint()
                                     : widget->mapTo(Toolbar1_, me->position().toPoint());
            Toolbar1_MouseDown(2, inBar.x());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmUNFOLD::Toolbar1_MouseDown(int button, int x) {
    if (button != 2) return;
    QWidget* b10 = Toolbar1_->widgetForAction(buttons_[9]);
    // Button 10 is disabled once a net file is loaded, and this test makes the right click obey
    // that too, as it doesn't pass through the action.
    if (!b10 || !buttons_[9]->isEnabled()) return;
    const int left = b10->geometry().left();
    if (x > left && x < left + b10->width()) {
        // Going back from face 0 wraps to the last one: with 12 faces, 0 becomes 11. Without faces
        // the index stays 0.
        net_.startFace =
            net_.startFace > 0
                ? static_cast<int16_t>(net_.startFace - 1)
                : static_cast<int16_t>(net_.netFaceCount > 0 ? net_.netFaceCount - 1 : 0);
        PolyNet();
    }
}

void frmUNFOLD::Toolbar1_ButtonClick(int index) {
    // The bar is painted immediately, as the command below may hold up the event loop for some
    // time.
    Toolbar1_->repaint();
    auto pressed = [this](int i) { return buttons_[i - 1]->isChecked(); };
    switch (index) {
        case 1:
            openNetFile();
            break;
        case 2:
            saveNetFile();
            break;
        case 3:
            printNet();
            break;
        case 4:
            // The button stands for black and white, so pressing it turns the colour filling off.
            fillColours_ = !pressed(4);
            NetDrawPage();
            break;
        case 5:
            useMonoColour_ = pressed(5);
            fillColours_ = true;
            // setChecked doesn't emit triggered, so case 4 won't run for this change. That is why
            // fillColours_ is set by hand above.
            buttons_[3]->setChecked(false);
            NetDrawPage();
            break;
        case 6:
            showLabels_ = pressed(6);
            NetDrawPage();
            break;
        case 7:
            ta_->setVisible(pressed(7));
            net_.logShown = ta_->isVisible();
            // Showing or hiding the log moves the preview's lower edge, so a full layout is
            // needed; it ends with a redraw.
            Form_Resize();
            break;
        case 8:
            showPaperOutline_ = pressed(8);
            NetDrawPage();
            break;
        case 10:
            net_.startFace = static_cast<int16_t>(net_.startFace + 1);
            // Past the last face the count starts over: with 12 faces, 11 is followed by 0.
            if (net_.startFace >= net_.netFaceCount) net_.startFace = 0;
            PolyNet();
            break;
        default:
            break;
    }
}

void frmUNFOLD::btCOL_Click() {
    const auto c = platform::dialogs().chooseColor(monoColour_);
    // No colour comes back when the dialog is cancelled, and the old one stays.
    if (!c) return;
    monoColour_ = static_cast<int32_t>(*c);
    showSwatch();
    NetDrawPage();
}

FaceStyle frmUNFOLD::faceStyle(float depth) const {
    FaceStyle st;
    st.fillColours = fillColours_;
    st.useMonoColour = useMonoColour_;
    st.showLabels = showLabels_;
    st.logShown = ta_->isVisible();
    st.monoColour = monoColour_;
    // The depth is a parameter because screen pixels and printer dots need different values; the
    // other settings are the same for both.
    st.flapDepth = depth;
    return st;
}

void frmUNFOLD::PolyNet() {
    platform::desktop().setBusy(true);
    platform::desktop().processEvents();
    pb_->setPicture(QImage());
    NetTexts texts;
    // The failure text is kept until the busy pointer has been taken back, so the message box
    // appears with the normal one.
    std::string failure;
    try {
        const auto& e = mBFDHQV4::engine();
        nets::PolyNet(net_, e.faceList, e.faceCount, static_cast<float>(pb_->width()),
                      static_cast<float>(pb_->height()), texts);
    } catch (const HabError& e) {
        failure = e.description;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Each text is optional, and one that wasn't set leaves its label as it was. This also runs
    // after a failure, with whatever had been filled in by then.
    if (texts.details) panels_[0]->setText(QString::fromStdString(*texts.details));
    if (texts.titlePanel) panels_[1]->setText(QString::fromStdString(*texts.titlePanel));
    if (texts.caption) Label1_->setText(QString::fromStdString(*texts.caption));
    ta_->setPlainText(QString::fromStdString(net_.log));
    platform::desktop().setBusy(false);
    if (!failure.empty()) {
        platform::dialogs().msgBox(failure, platform::vbOKOnly);
        // The preview was cleared before unfolding, so it stays blank after a failure until
        // something redraws it.
        return;
    }
    NetDrawPage();
}

void frmUNFOLD::NetDrawPage() {
    if (!net_.netReady) return;
    QPrinter& printer = netPrinter();
    try {
        printer.setPageOrientation(portraitPage_ ? QPageLayout::Portrait : QPageLayout::Landscape);
    } catch (...) {
    }
    // The paper size has to be read after the orientation is set, since width and height swap with
    // it.
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const float pbW = static_cast<float>(pb_->width()), pbH = static_cast<float>(pb_->height());
    page_ = pageGeometry(static_cast<float>(paper.width()), static_cast<float>(paper.height()), pbW,
                         pbH);
    // page_ is already up to date at this point; only the painting is left out, as an image
    // without area can't be painted on.
    if (pb_->width() <= 0 || pb_->height() <= 0) return;

    QImage img(pb_->width(), pb_->height(), QImage::Format_RGB32);
    // At 15 twips per pixel this is 96 dots per inch, or 3780 per metre. The image needs it so
    // that fonts in points come out at the desktop's scale.
    const int dpm = static_cast<int>(std::lround(1440.0 / screenTwipsY() / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    QPainter p(&img);
    QFont font(surfaceFamily_);
    float W = pbW, H = pbH;
    const float cx = W / 2, cy = H / 2;
    // Without a page size the page view shows the plain view.
    const bool pageView = showPaperOutline_ && page_.previewZoom > 0;
    if (pageView) {
        img.fill(palette().color(QPalette::Button));
        // The sheet fills 95 percent of the zoomed size: 4960 dots wide at zoom 0.1 gives about
        // 471 pixels. The height follows from the aspect, so the sheet keeps its proportions.
        W = page_.pageWidthPx * page_.previewZoom * 0.95f;
        H = W * page_.pageAspect;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF((pbW - W) / 2, (pbH - H) / 2, W, H));
        // The 6 point print font is scaled like the sheet: zoom 0.1 with 15 screen and 2.4 printer
        // twips gives 3.75 points. The lower limit matters because Qt refuses sizes of zero or
        // less.
        font.setPointSizeF(
            std::max(0.5, 6.0 * page_.previewZoom * screenTwipsY() / printerTwips(printer)));
    } else {
        img.fill(Qt::white);
        font.setPointSizeF(8);
    }
    p.setFont(font);
    // W and H are the sheet's size in page view and the whole preview otherwise, so the net stays
    // inside the outline when there is one.
    fitNet(net_, W, H, cx, cy);
    PainterSurface surface(p);
    drawNet(surface, net_, false, faceStyle(flapDepth(pbW, pbH)));
    if (pageView && headerFileExists(headerPath())) drawPaperHeader(p, cx, cy, W, H);
    p.end();
    pb_->setPicture(img);
}

void frmUNFOLD::drawPaperHeader(QPainter& p, float cx, float cy, float pw, float ph) {
    QPrinter& printer = netPrinter();
    const PaperHeader h = readPaperHeader(headerPath());
    const double toPreview = page_.previewZoom * screenTwipsY() / printerTwips(printer);
    QFont font = p.font();
    font.setPointSizeF(std::max(0.5, toPreview * 6));
    p.setFont(font);
    p.setPen(Qt::black);
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const double wpx = printable.width() > 0 ? printable.width() : 1;
    auto textAt = [&p](double x, double y, const QString& t) {
        const QFontMetricsF fm(p.font(), p.device());
        p.drawText(QPointF(x, y + fm.ascent()), t);
        // The line height is returned so that the caller can move down to the next line.
        return fm.height();
    };
    // The corner text stands 10 printer dots from the left on paper; the same share of the sheet's
    // width is used here. With 4800 printable dots and a sheet of 480 pixels that is 1 pixel.
    textAt(cx - pw / 2 + (10 / wpx) * pw, cy - ph / 2, kNetCornerText);
    const QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    if (h.settingsRead >= 1) {
        font.setFamily(QString::fromStdString(h.fontName));
        // The family is kept in the window, so the next redraw starts with it for face labels and
        // corner text as well.
        surfaceFamily_ = font.family();
    }
    if (h.settingsRead >= 2) {
        font.setBold(h.bold);
        font.setItalic(h.italic);
    }
    // A size of zero or below keeps the scaled 6 points. Otherwise 12 points at a factor of 0.625
    // become 7.5.
    if (h.settingsRead >= 3 && h.fontSize > 0)
        font.setPointSizeF(h.fontSize * toPreview > 0.5 ? h.fontSize * toPreview : 0.5);
    p.setFont(font);
    // The lines need all five settings, as the last two place them. A shorter header still affects
    // the font stored above, and the corner text is already drawn.
    if (!h.complete() || mm.width() <= 0 || mm.height() <= 0) return;
    // Millimetres become a share of the printable width: 20 of 200 on a sheet 480 pixels wide is
    // 48 pixels from its left edge.
    const double xp = h.x / mm.width() * pw;
    double y = cy - ph / 2 + h.y / mm.height() * ph;
    for (const std::string& line : h.lines)
        y += textAt(cx - pw / 2 + xp, y, QString::fromStdString(line));
}

void frmUNFOLD::printPaperHeader(QPainter& p, QPrinter& printer) {
    const PaperHeader h = readPaperHeader(headerPath());
    // On paper positions go straight to dots: at 600 dots per inch there are about 23.6 per
    // millimetre, so 20 mm is 472 dots. The font size needs no scaling, as the painter converts
    // points for the printer.
    const double pxPerMm = printer.resolution() / 25.4;
    QFont font = p.font();
    if (h.settingsRead >= 1) font.setFamily(QString::fromStdString(h.fontName));
    if (h.settingsRead >= 2) {
        font.setBold(h.bold);
        font.setItalic(h.italic);
    }
    if (h.settingsRead >= 3 && h.fontSize > 0) font.setPointSizeF(h.fontSize);
    p.setFont(font);
    p.setPen(Qt::black);
    if (!h.complete()) return;
    const QFontMetricsF fm(font, &printer);
    double y = h.y * pxPerMm;
    for (const std::string& line : h.lines) {
        p.drawText(QPointF(h.x * pxPerMm, y + fm.ascent()), QString::fromStdString(line));
        y += fm.height();
    }
}

void frmUNFOLD::printNetPage(QPrinter& printer) {
    if (!net_.netReady) return;
    Busy busy;
    // The orientation must be set before the painter begins, or it wouldn't apply to this page.
    printer.setPageOrientation(pb_->width() > pb_->height() ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&printer)) err::raise(err::PathFileAccess, "The printer cannot be used");
    QFont font("Arial");
    font.setPointSizeF(6);
    p.setFont(font);
    p.setPen(Qt::black);
    {
        const QFontMetricsF fm(font, &printer);
        p.drawText(QPointF(10, fm.ascent()), kNetCornerText);
    }
    const float W = static_cast<float>(printer.width()), H = static_cast<float>(printer.height());
    fitNet(net_, W, H, W / 2, H / 2);
    // flapDepth works in preview pixels, so the result is converted to keep the same length on
    // paper: 10 pixels at 15 twips are 62.5 dots at 2.4 twips.
    const float depth =
        flapDepth(static_cast<float>(pb_->width()), static_cast<float>(pb_->height())) *
        screenTwipsX() / printerTwips(printer);
    PainterSurface surface(p);
    drawNet(surface, net_, true, faceStyle(depth));
    if (headerFileExists(headerPath())) printPaperHeader(p, printer);
    p.end();
}

void frmUNFOLD::printNet() {
    QPrinter& printer = netPrinter();
    const QString def = QPrinterInfo::defaultPrinterName();
    // The system's default printer is preselected each time, ahead of the dialog, where the user
    // can still pick another. With no default the previous choice stays.
    if (!def.isEmpty()) printer.setPrinterName(def);
    if (!printerDialog()(printer, this)) return;
    {
        Busy busy;  // the normal pointer returns, also when printing failed
        platform::desktop().processEvents();
        try {
            printNetPage(printer);
        } catch (const HabError&) {
            // The command ends without a message.
        }
    }
    // The dialog may have changed the printer or its paper, so the page geometry and the preview
    // are worked out again.
    NetDrawPage();
}

void frmUNFOLD::openNetFile() {
    platform::Dialogs::FileDialog d;
    d.title = "Open Net File";
    d.initDir = ctx_.netsFolder;
    d.filter = "Habitor Net Files (*.hbn)|*.hbn";
    if (!platform::dialogs().openFile(d)) return;
    platform::desktop().processEvents();
    // The busy pointer starts only after the dialog has closed, and its destructor ends it on both
    // ways out.
    Busy busy;
    // The net read from a file has no solid behind it to save again or unfold from another
    // face; a file that could not be read leaves the old net, and its buttons, as they were.
    if (!readNetFile(d.fileName)) return;
    buttons_[1]->setEnabled(false);
    buttons_[9]->setEnabled(false);
}

void frmUNFOLD::saveNetFile() {
    platform::Dialogs::FileDialog d;
    d.title = "Save Net File";
    d.initDir = ctx_.netsFolder;
    const std::string current = ctx_.currentFile ? ctx_.currentFile() : std::string();
    try {
        // The suggested name is the current file's name without folder and extension; if it can't
        // be formed, the dialog opens with an empty name.
        d.fileName = mQV4UTIL::getFileName(mQV4UTIL::stripExtension(current));
    } catch (const HabError&) {
        d.fileName.clear();
    }
    d.filter = "Habitor Net Files (*.hbn)|*.hbn";
    if (!platform::dialogs().saveFile(d)) return;
    platform::desktop().processEvents();
    Busy busy;
    writeNetFile(d.fileName);
}

void frmUNFOLD::writeNetFile(const std::string& path) {
    try {
        // The count is passed separately because netFaces can be longer than the net: readNetFile
        // adds one empty entry at the end.
        nets::writeNetFile(path, net_.netFaces, net_.unfoldedCount, net_.netTitle);
    } catch (const HabError& e) {
        platform::dialogs().msgBox("An Error occurred:" + e.description,
                                   platform::vbOKOnly | platform::vbCritical, "Open Net");
    }
}

bool frmUNFOLD::readNetFile(const std::string& path) {
    // The file is read into a local first, so net_ changes only after the reading has succeeded.
    NetFileContent c;
    try {
        c = nets::readNetFile(path);
    } catch (const HabError& e) {
        platform::dialogs().msgBox("An Error occurred:" + e.description,
                                   platform::vbOKOnly | platform::vbCritical, "Open Net");
        return false;
    }
    // The count must be taken before the faces are moved out of c.
    const int F = static_cast<int>(c.faces.size());
    net_.netFaces = std::move(c.faces);
    // One empty face follows the real ones, and placedFlags gets a matching 0: six faces give
    // seven entries, with flags of six ones and a zero.
    net_.netFaces.emplace_back();
    net_.placedFlags.assign(static_cast<size_t>(F) + 1, 1);
    net_.placedFlags[F] = 0;
    net_.unfoldedCount = net_.netFaceCount = static_cast<int16_t>(F);
    net_.netTitle = c.title;
    panels_[0]->setText(QString::fromStdString(detailsText(F, c.edges, c.maxId)));
    panels_[1]->setText(QString::fromStdString(net_.netTitle + "  (rotate with mouse)"));
    const auto slash = path.find_last_of('/');
    Label1_->setText(QString::fromStdString(
        "Net File  [" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "]"));
    NetDrawPage();
    return true;
}

frmUNFOLD* netWindow() {
    // Null when no net window is open.
    return theWindow();
}

frmUNFOLD* showNetWindow(QWidget* owner, const NetWindowContext& ctx) {
    frmUNFOLD* w = theWindow();
    // An open window is reused with the owner and context it was made with; the arguments count
    // only when a new one is built.
    if (!w) w = new frmUNFOLD(owner, ctx);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace nets::qt
