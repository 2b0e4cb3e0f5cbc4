/*
 * Builds and runs one frameless window that serves as start-up splash or about box. The
 * constructor lays out the labels from twip measures scaled to pixels, then Form_Load fills in
 * version and year and centres the window. Labels keep their mouse presses to themselves, so only
 * presses on the bare surface reach the window's drag handlers. Showing the window records it in
 * g_shown, which shownSplash reads and showAbout uses to avoid opening a second one.
 */
#include "shell/qt/splash.h"

#include <QDate>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "engine/util.h"
#include "platform/services.h"
#include "shell/qt/icons.h"
#include "shell/version.h"
#include "shell/web_addresses.h"

namespace shell::qt {

namespace {

// Becomes null by itself when the window is destroyed, so shownSplash never follows a pointer to a
// window that is gone.
QPointer<frmSplash> g_shown;

// The notice line as designed: the maker and the year of the first release.
const char* kNoticeDesign = "  \u00a9 QuarvelSoft 1999 - ";

QPixmap splashPicture(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0, 120, 130));
    g.setColorAt(1, QColor(0, 35, 55));
    p.fillRect(pm.rect(), g);
    const int h = size.height();
    // Whole-number sizes taken from the height: at 400 by 150 the icons are 90, 60, 82 and 52
    // pixels, starting at x = 16 with gaps of 13. Two fifths of the spare height goes above each,
    // so the first sits at y = 24.
    const int icons[] = {h * 6 / 10, h * 4 / 10, h * 11 / 20, h * 7 / 20};
    int x = size.width() / 24;
    for (int s : icons) {
        programIcon().paint(&p, QRect(x, (h - s) * 2 / 5, s, s));
        x += s + size.width() / 30;
    }
    QFont f("Liberation Sans");
    f.setPixelSize(std::max(10, h / 9));
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(pm.rect().adjusted(0, 0, -size.width() / 30, -h / 12),
               Qt::AlignRight | Qt::AlignBottom, "Crystal Morphology");
    return pm;
}

}  // namespace

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    e->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // A press that slides off the label before the release is no click, as with a push button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

frmSplash::frmSplash(QWidget* owner)
    : QDialog(owner, owner ? Qt::Dialog | Qt::FramelessWindowHint
                           : Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    // Closing must only hide the window: showAbout keeps it as a local variable, and deleting it
    // on close would destroy it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // At 15 twips per pixel the window's 6000 by 3720 twips become 400 by 248 pixels. The lower
    // bound of 1 keeps the divisions below from dividing by zero.
    const int tx = std::max(1, platform::desktop().twipsPerPixelX());
    const int ty = std::max(1, platform::desktop().twipsPerPixelY());
    auto rect = [tx, ty](int l, int t, int w, int h) {
        return QRect(l / tx, t / ty, w / tx, h / ty);
    };
    setFixedSize(6000 / tx, 3720 / ty);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 246));
    pal.setColor(QPalette::WindowText, QColor(20, 30, 40));
    setPalette(pal);

    Image1 = new ClickLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(rect(0, 1140, 6000, 2250));
    Image1->setPixmap(splashPicture(Image1->size()));

    const QString site = QString::fromStdString(webAddresses().makerSite);
    Label9 = new ClickLabel("Habitor", this);
    Label9->setObjectName("Label9");
    Label9->setGeometry(rect(210, 150, 2805, 540));
    QFont name("Times New Roman");
    name.setPixelSize(Label9->height() * 4 / 5);
    name.setBold(true);
    Label9->setFont(name);
    Label9->setToolTip(site);

    QFont small("Liberation Sans");
    small.setPixelSize(std::max(9, 165 / ty));
    // Index 0 stays null, so loops over these labels must name 1 and 2.
    for (int i : {1, 2}) {
        Label6[i] = new ClickLabel(this);
        Label6[i]->setObjectName(QString("Label6(%1)").arg(i));
        Label6[i]->setToolTip(site);
        Label6[i]->setFont(small);
    }
    Label6[1]->setText(kNoticeDesign);
    Label6[1]->move(195 / tx, 765 / ty);
    Label6[2]->setText("Version 1.0.0");
    Label6[2]->setGeometry(rect(2505, 765, 1080, 225));

    Label2 = new ClickLabel("[x]", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(rect(5670, 60, 225, 240));
    Label2->setToolTip("Close");

    // The address is looked up at the click, not kept from here. Image1 is left out: it takes
    // presses like the other labels, so a press on the picture neither opens the site nor drags
    // the window.
    for (ClickLabel* l : {Label9, Label6[1], Label6[2]})
        connect(l, &ClickLabel::clicked, this, [] { mQV4UTIL::openURL(webAddresses().makerSite); });
    connect(Label2, &ClickLabel::clicked, this, &QDialog::close);
    Form_Load();
}

QString frmSplash::noticeText(int year) {
    // Trimming drops the outer spaces of the design text and one is put back before the year, so
    // 2024 gives a line ending in "1999 - 2024,".
    return QString(kNoticeDesign).trimmed() + " " + QString::number(year) + ",";
}

void frmSplash::Form_Load() {
    for (ClickLabel* l : {Label9, Label2, Label6[1], Label6[2]})
        l->setCursor(Qt::PointingHandCursor);
    Label6[2]->setText(QString::fromStdString("Version " + versionText()));
    Label6[1]->setText(noticeText(QDate::currentDate().year()));
    Label6[1]->adjustSize();
    // The texts keep their places; the version line may grow to the right.
    Label6[2]->resize(std::max(Label6[2]->width(), Label6[2]->sizeHint().width()),
                      Label6[2]->height());
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // The screen's own origin is added because the primary screen need not start at 0,0. On
        // 1920 by 1080 a 400 by 248 window lands 760 right of and 416 below that origin.
        const QRect screen = s->geometry();
        move(screen.x() + (screen.width() - width()) / 2,
             screen.y() + (screen.height() - height()) / 2);
    }
}

void frmSplash::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    g_shown = this;
}

// The left button alone drags the window, as a press on a title bar would.
void frmSplash::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || e->modifiers() != Qt::NoModifier) return;
    // Once the window system has taken over the move, dragging_ stays false, so mouseMoveEvent
    // does not move the window as well.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // Without a window manager that moves windows, the window follows the pointer itself.
    dragging_ = true;
    // The pointer's place within the window: pressed at (500, 300) with the window at (450, 280)
    // it is (50, 20), and a pointer at (510, 300) then puts the window at (460, 280).
    dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void frmSplash::mouseMoveEvent(QMouseEvent* e) {
    // The button is tested too, so a release that never arrived does not leave the window stuck to
    // the pointer.
    if (dragging_ && (e->buttons() & Qt::LeftButton))
        move(e->globalPosition().toPoint() - dragOffset_);
}

void frmSplash::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
}

frmSplash* shownSplash() {
    // A closed window may still exist, so being alive is not enough.
    return g_shown && g_shown->isVisible() ? g_shown.data() : nullptr;
}

void showAbout(QWidget* owner) {
    if (shownSplash()) return;
    frmSplash about(owner);
    about.exec();
}

}  // namespace shell::qt
