// Building the main window's widgets from the command tables and the design geometry, and
// copying the layout's rectangles onto them.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

#include "shell/menus.h"
#include "shell/qt/hooks.h"
#include "shell/qt/icons.h"
#include "shell/qt/main_window.h"
#include "shell/qt/status_panel.h"

namespace shell::qt {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

template <class T>
T* make(QWidget* parent, const QString& name) {
    // The Qt parent owns the new widget, so no caller deletes it. The name set here is the key for
    // each later findChild.
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// Leaf controls other parts create; until they do, a plain stand-in of the right kind with
// the same name, inside the named parent, keeps the window whole. setUp dresses only a
// stand-in made here, never a part's own control.
template <class T, class SetUp>
void standIn(QWidget* window, const char* parent, const QString& name, SetUp setUp) {
    if (window->findChild<QWidget*>(name)) return;
    // The named parent must exist by now. With a null parent the widget would be a top-level
    // window of its own, which the search above would not find, so each call would make another.
    setUp(make<T>(window->findChild<QWidget*>(parent), name));
}
template <class T>
void standIn(QWidget* window, const char* parent, const QString& name) {
    standIn<T>(window, parent, name, [](T*) {});
}

QGroupBox* panelBox(QWidget* parent, const char* name, const char* caption) {
    auto* g = make<QGroupBox>(parent, name);
    g->setTitle(caption);
    // Without mouse tracking a widget gets move events only while a button is held. With it, the
    // event filter that buildSidePages installs on these panels sees plain movement too.
    g->setMouseTracking(true);
    return g;
}

// Tabs no wider than their captions need, so the side strip's five tabs fit its width.
class CompactTabs : public QProxyStyle {
  public:
    // The base is a fresh style made by name, because QProxyStyle takes ownership of a style
    // object handed to it and the application's own style must not be owned here.
    explicit CompactTabs(QObject* owner) : QProxyStyle(QApplication::style()->name()) {
        // QWidget::setStyle does not take ownership, so the style is tied to the life of its
        // owner.
        setParent(owner);
    }
    int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override {
        // This metric is the total horizontal padding around a tab's caption; every other metric
        // goes on to the base style.
        if (m == PM_TabBarTabHSpace) return 8;
        return QProxyStyle::pixelMetric(m, opt, w);
    }
};

// Static design positions of controls inside the panels, in twips.
struct Design {
    // The object name that applyGeometry looks up. The rectangle beside it is relative to the
    // control's parent, not to the window.
    const char* name;
    TwRect r;
};
// clang-format off
const Design kPanelControls[] = {
    {"tfTIT", {75, 255, 3435, 315}},   {"cmbPG", {75, 615, 2655, 315}},   {"btADD", {2790, 615, 720, 315}},
    {"tfUC(0)", {75, 255, 1095, 285}}, {"tfUC(1)", {1245, 255, 1095, 285}}, {"tfUC(2)", {2415, 255, 1095, 285}},
    {"tfUC(3)", {75, 600, 1095, 285}}, {"tfUC(4)", {1245, 600, 1095, 285}}, {"tfUC(5)", {2415, 600, 1095, 285}},
    {"cmbURL", {45, 15, 2400, 330}},   {"tfIE5", {2490, 15, 1500, 330}},    {"btIE5(0)", {4035, 0, 435, 360}},
    {"btIE5(1)", {4470, 0, 435, 360}}, {"btIE5(2)", {4905, 0, 435, 360}},
};
// clang-format on

}  // namespace

void frmQV4::buildMenus() {
    QMenuBar* bar = menuBar();
    // A named std::function is needed because the lambda calls itself for nested menus. Capturing
    // by reference is fine since it runs only during this call.
    std::function<void(QMenu*, const MenuNode&)> addItem = [&](QMenu* menu, const MenuNode& n) {
        QAction* a = nullptr;
        if (!n.children.empty()) {
            QMenu* sub = menu->addMenu(q(n.caption));
            // The submenu and its action share one object name. The map below keeps the action,
            // since hiding or disabling the entry works through that.
            sub->setObjectName(q(n.id()));
            for (const auto& c : n.children) addItem(sub, c);
            a = sub->menuAction();
        } else if (n.caption == "-") {
            a = menu->addSeparator();
        } else {
            a = menu->addAction(q(n.caption));
            if (!n.shortcut.empty()) {
                a->setShortcut(QKeySequence(q(n.shortcut)));
                // "Del" is shown in the menu, but the Delete key itself is the window's: it
                // must reach the cell being edited (the key handling decides).
                if (n.shortcut == "Del") a->setShortcutContext(Qt::WidgetShortcut);
            }
            a->setCheckable(n.checkable);
            // The connection outlives this call, so the lambda holds its own copy of the id, which
            // menuTriggered later takes apart.
            std::string id = n.id();
            connect(a, &QAction::triggered, this, [this, id] { menuTriggered(id); });
        }
        a->setObjectName(q(n.id()));
        a->setVisible(n.visible);
        a->setEnabled(n.enabled);
        // Separators and submenus are entered too, so they can be looked up by id like plain
        // items.
        menuActions_[n.id()] = a;
    };
    for (const MenuNode& top : shell::menuBar()) {
        if (top.control == "mnuMSG") {
            // The message entry is a bare action on the bar, with no menu. It is disabled so that
            // it shows text without being selectable, and its place in the table decides where it
            // stands.
            mnuMSG_ = bar->addAction(QString());
            mnuMSG_->setObjectName("mnuMSG");
            mnuMSG_->setEnabled(false);
            menuActions_["mnuMSG"] = mnuMSG_;
            continue;
        }
        QMenu* m = bar->addMenu(q(top.caption));
        m->setObjectName(q(top.id()));
        for (const auto& c : top.children) addItem(m, c);
        m->menuAction()->setObjectName(q(top.id()));
        menuActions_[top.id()] = m->menuAction();
    }
    // F10 opens the first menu, as on every Linux desktop; the arrows and the access keys go
    // on from there, wherever the focus is in the window.
    auto* menuKey = new QAction(this);
    menuKey->setObjectName("menuKey");
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    // Window scope lets the key work whichever child widget has the focus.
    menuKey->setShortcutContext(Qt::WindowShortcut);
    connect(menuKey, &QAction::triggered, this, [bar] {
        for (QAction* a : bar->actions()) {
            // Entries without a menu, such as mnuMSG, and hidden or disabled ones are passed over,
            // so the first usable menu opens.
            if (!a->menu() || !a->isVisible() || !a->isEnabled()) continue;
            bar->setActiveAction(a);
            // Its first item is marked, as with Alt and the menu's letter.
            for (QAction* item : a->menu()->actions())
                if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
                    a->menu()->setActiveAction(item);
                    break;
                }
            return;
        }
    });
    // A shortcut is live only once its action belongs to a widget; this action sits in no menu, so
    // the window itself must hold it.
    addAction(menuKey);
}

void frmQV4::buildToolbar() {
    // The toolbar is a plain child of the client widget and is not handed to QMainWindow's toolbar
    // areas, so its place comes from the layout alone.
    tb1_ = make<QToolBar>(client_, "tb1");
    tb1_->setMovable(false);
    tb1_->setFloatable(false);
    tb1_->setIconSize(QSize(16, 16));
    tb1_->setContextMenuPolicy(Qt::PreventContextMenu);
    // Eighteen buttons and five separators must fit left of the title strip (6915 twips).
    tb1_->setStyleSheet(
        "QToolBar{border:0px;spacing:0px;padding:0px;}"
        "QToolBar::separator{width:6px;}"
        "QToolButton{padding:0px;margin:0px;"
        "border:1px solid transparent;border-radius:2px;}"
        "QToolButton:hover{border-color:palette(mid);background:palette(midlight);}"
        "QToolButton:pressed{background:palette(mid);}");
    for (const ToolButtonInfo& b : toolButtons()) {
        QAction* a = nullptr;
        if (b.separator) {
            a = tb1_->addSeparator();
        } else {
            a = tb1_->addAction(toolIcon(b.number), QString());
            // The fixed size makes the width predictable: 18 buttons of 23 pixels and 5 separators
            // of 6 make 444, against 6915 / 15 = 461 pixels at 15 twips a pixel. Recheck this sum
            // when a button is added or widened.
            if (QWidget* bw = tb1_->widgetForAction(a)) bw->setFixedSize(23, 23);
            a->setToolTip(q(b.tooltip));
            int n = b.number;
            connect(a, &QAction::triggered, this, [this, n] { tb1_ButtonClick(n); });
        }
        a->setObjectName(QString("tb1(%1)").arg(b.number));
        // Separators go into the list as well, so that an action's index stays its button number
        // less one.
        toolActions_.push_back(a);
    }
    tb1_->installEventFilter(this);
    // The title strip is a child of the toolbar, so its layout rectangle counts from the toolbar's
    // corner.
    frMSG_ = make<QFrame>(tb1_, "frMSG");
    lbTIT_ = make<QLabel>(frMSG_, "lbTIT");
    lbTIT_->setText("Edit Shape");
    QFont f = lbTIT_->font();
    f.setBold(true);
    lbTIT_->setFont(f);
    lbTIT_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label reaches past its strip by its own left offset; keep the text clear of that.
    lbTIT_->setContentsMargins(0, 0, 8, 0);
}

void frmQV4::buildClient() {
    client_ = make<QWidget>(this, "client");
    // QMainWindow owns the central widget and sizes it. Inside there is no Qt layout:
    // applyGeometry sets the positions by hand.
    setCentralWidget(client_);
    setWindowIcon(programIcon());

    tab1_ = make<QTabWidget>(client_, "tab1");
    // Five tabs share 3705 twips: compact tabs, no scroll buttons.
    tab1_->tabBar()->setUsesScrollButtons(false);
    tab1_->tabBar()->setStyle(new CompactTabs(tab1_->tabBar()));
    tab1_->tabBar()->setElideMode(Qt::ElideNone);
    for (const TabInfo& t : sideTabs()) {
        // The tab pages are empty. The real pages are the fr_ frames, siblings of the tab strip
        // laid over it, and tab1_Click chooses which one shows.
        int i = tab1_->addTab(new QWidget, q(t.caption));
        tab1_->setTabToolTip(i, q(t.tooltip));
    }
    tab2_ = make<QTabWidget>(client_, "tab2");
    for (const TabInfo& t : displayTabs()) {
        // Empty here as well; tab2_Click shows and hides the display widgets, which are children
        // of client_ or of its frames.
        int i = tab2_->addTab(new QWidget, q(t.caption));
        tab2_->setTabToolTip(i, q(t.tooltip));
    }
    for (int i = 0; i < 2; ++i) {
        line_[i] = make<QFrame>(client_, i == 0 ? "Line1(0)" : "Line1(1)");
        // Each line is a frame filled with one colour. The dark and the light one lie directly
        // under each other and so look like an engraved edge.
        line_[i]->setAutoFillBackground(true);
        QPalette p = line_[i]->palette();
        p.setColor(QPalette::Window,
                   i == 0 ? palette().color(QPalette::Dark) : palette().color(QPalette::Light));
        line_[i]->setPalette(p);
    }
    // These builders parent their widgets to client_, so they can only run once it exists.
    buildToolbar();
    buildSidePages();
    buildDisplayArea();

    stb_ = make<QStatusBar>(client_, "stb");
    // The message, the face count and the cell of the document opened.
    for (int i = 0; i < 3; ++i) {
        auto* l = new StatusPanel(stb_);
        l->setObjectName(QString("stb.panel%1").arg(i + 1));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(i == 0 ? 100 : 110);
        // Only the message panel has a stretch factor, so it takes the spare width while the other
        // two keep their own size.
        stb_->addWidget(l, i == 0 ? 1 : 0);
        panels_.push_back(l);
    }

    // Connected last on purpose: QTabWidget emits currentChanged when its first tab is added, and
    // the handlers use the page frames, the title label and the toolbar actions created above.
    connect(tab1_, &QTabWidget::currentChanged, this, [this] { tab1_Click(); });
    connect(tab2_, &QTabWidget::currentChanged, this, [this] { tab2_Click(); });
}

void frmQV4::buildSidePages() {
    const char* names[5] = {"fr(0)", "fr(1)", "fr(2)", "fr(3)", "fr(4)"};
    for (int i = 0; i < 5; ++i) {
        fr_[i] = make<QFrame>(client_, names[i]);
        // The page lies over the tab strip, which would show through if the frame did not paint
        // its own background.
        fr_[i]->setAutoFillBackground(true);
        // Page 1 is the only one visible at the start, matching the first tab; from then on
        // tab1_Click keeps one page visible at a time.
        fr_[i]->setVisible(i == 0);
    }
    // Edit Crystal Shape
    auto* fr03 = panelBox(fr_[0], "fr03", "Crystal Class - Title");
    auto* fr02 = panelBox(fr_[0], "fr02", "Unit Cell");
    auto* fr01 = make<QFrame>(fr_[0], "fr01");
    // The face colour palette; its tag holds the current colour (cyan at start).
    auto* pbCOL = make<QLabel>(fr01, "pbCOL");
    // 16776960 is 0xFFFF00. With red in the lowest byte that reads red 0, green 255, blue 255,
    // which is the cyan named above.
    pbCOL->setProperty("tag", QString("16776960"));
    // Keyed by QObject pointer, the type an event filter is given, so the filter can tell which
    // panel an event came from.
    panelWidgets_[fr03] = Panel::fr03;
    panelWidgets_[fr02] = Panel::fr02;
    // Browse Data Files, Display Options, Applet Options: their controls come from their parts.
    auto* fr24 = panelBox(fr_[2], "fr24", "Display Switches");
    auto* fr21 = panelBox(fr_[2], "fr21", "Scene Colors");
    auto* fr22 = panelBox(fr_[2], "fr22", "Light Color and Position");
    auto* fr23 = panelBox(fr_[2], "fr23", "Transparency / Cylinder Width");
    panelWidgets_[fr24] = Panel::fr24;
    panelWidgets_[fr21] = Panel::fr21;
    panelWidgets_[fr22] = Panel::fr22;
    panelWidgets_[fr23] = Panel::fr23;
    const char* htm[3] = {"Applet Size", "Page Properties", "Annotation"};
    for (int i = 0; i < 3; ++i) {
        auto* g = panelBox(fr_[3], i == 0 ? "frHTM(0)" : i == 1 ? "frHTM(1)" : "frHTM(2)", htm[i]);
        panelWidgets_[g] = i == 0 ? Panel::frHTM0 : i == 1 ? Panel::frHTM1 : Panel::frHTM2;
    }
    // Runs after all panels are entered in the map; a panel registered below this loop would get
    // no filter.
    for (auto& [w, p] : panelWidgets_) w->installEventFilter(this);
}

void frmQV4::buildDisplayArea() {
    auto* pb1 = make<QLabel>(client_, "pb1");
    pb1->setVisible(false);
    auto* frIE5 = make<QFrame>(client_, "frIE5");
    // Starts hidden; tab2_Click shows it in display modes 3 and 4.
    frIE5->setVisible(false);
    auto* frIE5B = make<QFrame>(frIE5, "frIE5B");
    frIE5B->setVisible(false);
    auto* lbIE5 = make<QLabel>(frIE5, "lbIE5");
    lbIE5->setText("Applet Preview for HTML Export");
    lbIE5->setToolTip("Click to view in external webbrowser");
    lbIE5->setAlignment(Qt::AlignCenter);
    auto* frDS = make<QFrame>(client_, "frDS");
    frDS->setVisible(false);
    // An empty tag means this frame is not wanted at present: both tab handlers show it only when
    // the tag holds text.
    frDS->setProperty("tag", QString());
    slANI_ = make<QSlider>(client_, "slANI");
    slANI_->setOrientation(Qt::Horizontal);
    slANI_->setRange(1, 20);
    slANI_->setValue(5);
    // Stays hidden until tb1_ButtonClick handles button 10, 11 or 12.
    slANI_->setVisible(false);
}

// Creates what no part provided, then puts the panel controls at their design places.
static void ensureStandIns(QWidget* w) {
    // The parents named in this function, from fr03 to frDS, come from the build functions, so
    // those must have run before.
    standIn<QLineEdit>(w, "fr03", "tfTIT");
    standIn<QComboBox>(w, "fr03", "cmbPG",
                       [](QComboBox* c) { c->addItem("No Symmetry Specified"); });
    standIn<QPushButton>(w, "fr03", "btADD", [](QPushButton* b) { b->setText("Add"); });
    for (const char* n : {"tfUC(0)", "tfUC(1)", "tfUC(2)", "tfUC(3)", "tfUC(4)", "tfUC(5)"})
        standIn<QLineEdit>(w, "fr02", n);
    standIn<QTableWidget>(w, "fr(0)", "grid1", [](QTableWidget* g) {
        g->setColumnCount(6);
        g->setRowCount(198);
        g->setHorizontalHeaderLabels({"#", "", "H", "K", "L", "Distance"});
        g->verticalHeader()->setVisible(false);
        g->horizontalHeader()->setStretchLastSection(true);
        // Column 0 is 36 pixels wide, column 1 is 20 and columns 2 to 4 are 40; the last one
        // stretches over what is left.
        for (int c = 0; c < 5; ++c) g->setColumnWidth(c, c == 0 ? 36 : c == 1 ? 20 : 40);
        // The first column numbers the rows from 1, so row 0 shows 1 and row 197 shows 198.
        for (int r = 0; r < 198; ++r)
            g->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    });
    standIn<QLineEdit>(w, "fr(0)", "tfGRID", [](QLineEdit* e) { e->setVisible(false); });
    standIn<QComboBox>(w, "fr(1)", "cmbDIR");
    standIn<QPushButton>(w, "fr(1)", "btDIR", [](QPushButton* b) { b->setText("..."); });
    standIn<QTreeWidget>(w, "fr(1)", "FileList1", [](QTreeWidget* t) {
        t->setHeaderLabels({"Name", "Size", "Date"});
        t->setRootIsDecorated(false);
    });
    standIn<QComboBox>(w, "fr(1)", "cmbFILTER");
    standIn<QCheckBox>(w, "fr(1)", "cbOPEN", [](QCheckBox* c) { c->setText("Auto-load File"); });
    standIn<QPushButton>(w, "fr(1)", "btOPEN", [](QPushButton* b) { b->setText("Open"); });
    standIn<QPlainTextEdit>(w, "fr(1)", "ta1", [](QPlainTextEdit* t) { t->setReadOnly(true); });
    standIn<QTreeWidget>(w, "fr24", "Tree1", [](QTreeWidget* t) { t->setHeaderHidden(true); });
    // Placed here in fixed pixels because the geometry tables have no entry for it; it does not
    // follow the twips scale.
    standIn<QLabel>(w, "fr(4)", "pbSP", [](QLabel* l) { l->setGeometry(3, 3, 233, 233); });
    standIn<QLabel>(w, "client", "glxCtl1", [](QLabel* c) {
        c->setAutoFillBackground(true);
        QPalette p = c->palette();
        p.setColor(QPalette::Window, QColor(0, 155, 155));
        c->setPalette(p);
        // Put behind its siblings so that the slider and other widgets laid over the canvas stay
        // visible. applyGeometry later lowers the tab strips below it.
        c->lower();
    });
    standIn<QTextBrowser>(w, "frIE5", "ie5");
    standIn<QTextBrowser>(w, "frIE5", "ie5b");
    standIn<QComboBox>(w, "frIE5B", "cmbURL", [](QComboBox* c) {
        c->setEditable(true);
        c->setToolTip("Select or Enter Link");
    });
    standIn<QLineEdit>(w, "frIE5B", "tfIE5",
                       [](QLineEdit* e) { e->setToolTip("Enter Mineral Name for Image Search"); });
    const char* ieTips[3] = {"Google Image Search", "Download Embedded/Linked Images ",
                             "View Download Folder"};
    const char* ieTexts[3] = {"?", "v", "..."};
    // Capturing i and the two arrays by reference works because standIn calls the lambda before it
    // returns.
    for (int i = 0; i < 3; ++i)
        standIn<QToolButton>(w, "frIE5B", QString("btIE5(%1)").arg(i), [&](QToolButton* b) {
            b->setToolTip(ieTips[i]);
            b->setText(ieTexts[i]);
        });
    standIn<QProgressBar>(w, "frIE5B", "prbIE5", [](QProgressBar* b) { b->setTextVisible(false); });
    standIn<QToolButton>(w, "frDS", "btDS2", [](QToolButton* b) { b->setArrowType(Qt::UpArrow); });
    standIn<QSlider>(w, "frDS", "slD", [](QSlider* l) { l->setOrientation(Qt::Vertical); });
    standIn<QToolButton>(w, "frDS", "btDS", [](QToolButton* b) { b->setArrowType(Qt::DownArrow); });
}

void frmQV4::place(QWidget* w, const TwRect& r) {
    // A name that findChild did not find arrives as null and is skipped.
    if (!w) return;
    // Rounds to the nearest pixel, so the twips per pixel must not be zero. At 15, tfTIT's {75,
    // 255, 3435, 315} becomes {5, 17, 229, 21}. Position and size are rounded separately, so at
    // other scales a right edge can land one pixel off its own rounded value.
    auto px = [](double tw, int tpp) { return static_cast<int>(std::lround(tw / tpp)); };
    w->setGeometry(px(r.left, tppX_), px(r.top, tppY_), px(r.width, tppX_), px(r.height, tppY_));
}

void frmQV4::applyGeometry() {
    // Must come before the first place call, or controls that no part supplied would be skipped
    // and stay unplaced.
    ensureStandIns(this);
    for (const Design& d : kPanelControls) place(findChild<QWidget*>(d.name), d.r);
    // clang-format off
    const std::pair<const char*, const TwRect*> table[] = {
        {"tb1", &L_.tb1},         {"frMSG", &L_.frMSG},         {"lbTIT", &L_.lbTIT},
        {"tab1", &L_.tab1},       {"fr(0)", &L_.fr[0]},         {"fr(1)", &L_.fr[1]},
        {"fr(2)", &L_.fr[2]},     {"fr(3)", &L_.fr[3]},         {"fr(4)", &L_.fr[4]},
        {"tab2", &L_.tab2},       {"pb1", &L_.pb1},             {"glxCtl1", &L_.glxCtl1},
        {"frIE5", &L_.frIE5},     {"ie5", &L_.ie5},             {"ie5b", &L_.ie5b},
        {"frIE5B", &L_.frIE5B},   {"prbIE5", &L_.prbIE5},       {"lbIE5", &L_.lbIE5},
        {"frDS", &L_.frDS},       {"btDS2", &L_.btDS2},         {"slD", &L_.slD},
        {"btDS", &L_.btDS},       {"stb", &L_.stb},             {"fr03", &L_.fr03},
        {"fr02", &L_.fr02},       {"grid1", &L_.grid1},         {"fr01", &L_.fr01},
        {"pbCOL", &L_.pbCOL},     {"cmbDIR", &L_.cmbDIR},       {"btDIR", &L_.btDIR},
        {"FileList1", &L_.FileList1}, {"cmbFILTER", &L_.cmbFILTER}, {"cbOPEN", &L_.cbOPEN},
        {"btOPEN", &L_.btOPEN},   {"ta1", &L_.ta1},             {"fr24", &L_.fr24},
        {"Tree1", &L_.Tree1},     {"fr21", &L_.fr21},           {"fr22", &L_.fr22},
        {"fr23", &L_.fr23},       {"frHTM(0)", &L_.frHTM[0]},   {"frHTM(1)", &L_.frHTM[1]},
        {"frHTM(2)", &L_.frHTM[2]},
    };
    // clang-format on
    for (const auto& [name, rect] : table) place(findChild<QWidget*>(name), *rect);
    // place copies only the rectangle, so the layout's decision to show or hide the side strip is
    // applied separately.
    tab1_->setVisible(L_.tab1.visible);
    // At 15 twips a pixel the lines fall at 360 / 15 = 24 and 375 / 15 = 25, each one pixel high,
    // so they touch.
    line_[0]->setGeometry(0, static_cast<int>(std::lround(360.0 / tppY_)),
                          static_cast<int>(std::lround(L_.line0X2 / tppX_)), 1);
    line_[1]->setGeometry(0, static_cast<int>(std::lround(375.0 / tppY_)),
                          static_cast<int>(std::lround(L_.line1X2 / tppX_)), 1);
    if (QWidget* c = findChild<QWidget*>("glxCtl1")) {
        // In pixels, relative to the canvas: 150 wide and starting 160 before the right edge
        // leaves a margin of 10. A canvas at x 250 and 600 wide puts the slider from 690 to 840.
        slANI_->setGeometry(c->x() + c->width() - 160, c->y() + 6, 150, 20);
        slANI_->raise();
    }
    // Stacking order: strips at the back, the pages and the display area over them.
    tab1_->lower();
    tab2_->lower();
    // The order of the raise calls counts, since each one goes on top of the last: pages first,
    // then frDS, then the slider above everything.
    for (QFrame* f : fr_) f->raise();
    if (QWidget* d = findChild<QWidget*>("frDS")) d->raise();
    slANI_->raise();
}

}  // namespace shell::qt
