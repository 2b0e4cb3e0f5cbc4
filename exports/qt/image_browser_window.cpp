/*
 * Shows one folder's pictures as a list, a large preview and a sheet of thumbnails. A folder
 * chosen in FolderList reaches Dir1_Change, which refills the list, shows the first picture and
 * starts buildThumbnails; a row, a thumbnail or a step ends in showFileDetails, which loads the
 * picture and fills the status panels. The sheet is built in one loop that lets pending events run
 * between pictures, so handlers can be entered while it is on the call stack. thumbState_ tells
 * them: 0 idle, 1 building, 2 cut short by a folder change.
 */
#include "exports/qt/image_browser_window.h"

#include <strings.h>

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/util.h"
#include "exports/qt/picture_support.h"
#include "platform/conv.h"
#include "platform/pictures/qt/image_library.h"
#include "platform/services.h"

namespace exports::qt {

namespace fs = std::filesystem;

namespace {

// The QPointer turns null by itself when the window is deleted, so no handler has to reset it on
// closing.
QPointer<frmAIL>& theBrowser() {
    static QPointer<frmAIL> w;
    return w;
}

QFont listFont() {
    QFont f("Arial");
    f.setPointSizeF(8.25);
    return f;
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed: toupper is undefined for the negative values that bytes
    // of UTF-8 names have where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string fileName(const std::string& path) {
    // "/pics/a.png" gives "a.png"; a name without a slash comes back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileDateText(const std::string& path) {
    // A file that is gone has no valid time, and the text is then empty.
    const QDateTime changed = QFileInfo(QString::fromStdString(path)).lastModified();
    return QLocale::system().toString(changed, QLocale::ShortFormat).toStdString();
}

// The busy pointer while a PNG file loads (they are the slow ones).
class PngBusy {
  public:
    // on_ remembers whether this object switched the pointer on, so the destructor switches off no
    // more than was switched on here.
    explicit PngBusy(const std::string& path) : on_(upper(path).find(".PNG") != std::string::npos) {
        if (on_) platform::desktop().setBusy(true);
    }
    ~PngBusy() {
        if (on_) platform::desktop().setBusy(false);
    }
    // A copy would switch the busy pointer off a second time, while the original is still in use.
    PngBusy(const PngBusy&) = delete;
    PngBusy& operator=(const PngBusy&) = delete;

  private:
    bool on_;
};

}  // namespace

// ---- picture box
// ---------------------------------------------------------------------------------

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background of such a widget before painting, so paintEvent has to
    // cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::clear() {
    // A widget of size 0 x 0 equals the size of a null image, so the null test is needed as well.
    // The sides are at least 1, because a QImage with a zero side is null and cannot be painted
    // on.
    if (image_.size() != size() || image_.isNull())
        image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image_.fill(palette().color(QPalette::Window));
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!image_.isNull()) p.drawImage(0, 0, image_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    // A button pressed on the picture but let go outside it counts as no click. For the left
    // button inside, onMouseUp runs first and onClick after it.
    if (!rect().contains(e->position().toPoint())) return;
    if (onMouseUp) onMouseUp(e->button());
    if (e->button() == Qt::LeftButton && onClick) onClick();
}

// ---- folder list -------------------------------------------------------------------------------

FolderList::FolderList(QWidget* parent) : QWidget(parent) {
    list_ = new QListWidget(this);
    list_->setObjectName("Dir1List");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events of an item view arrive at its viewport, not at the view, so that is where the
    // filter has to sit.
    list_->viewport()->installEventFilter(this);
    // The list is refilled on a change: let the activating signal finish first.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The path is copied out of the item now, because the refill in setPath deletes the items.
        // With this object as the timer's context, nothing runs if the list is destroyed first.
        const std::string target = item->data(Qt::UserRole).toString().toStdString();
        QTimer::singleShot(0, this, [this, target] { setPath(target); });
    });
}

void FolderList::resizeEvent(QResizeEvent*) {
    list_->setGeometry(rect());
}

bool FolderList::eventFilter(QObject* watched, QEvent* e) {
    if (watched == list_->viewport() && e->type() == QEvent::MouseButtonPress && onMouseDown)
        onMouseDown(static_cast<QMouseEvent*>(e)->modifiers());
    // The press is only watched; false lets the list go on to select the row as usual.
    return false;
}

void FolderList::setPath(const std::string& folder) {
    fs::path p = folder.empty() ? fs::path("/") : fs::path(folder);
    std::error_code ec;
    // Climbs until a folder exists: with "/data" present and "/data/old" gone, "/data/old/x" ends
    // at "/data". The root is its own parent, which the last test catches so the loop ends there.
    while (!fs::is_directory(p, ec) && p.has_parent_path() && p.parent_path() != p)
        p = p.parent_path();
    std::string chosen = p.lexically_normal().string();
    // path_ has to end in "/": fill() splits on it and appends sub-folder names directly, and the
    // window appends file names. Normalising first makes "/a/../b" and "/b/" the same folder, so
    // the comparison below sees no change between them.
    if (chosen.empty() || chosen.back() != '/') chosen += "/";
    if (chosen == path_) return;
    path_ = chosen;
    // The rows are rebuilt before onChange, so the handler finds path() and the list in agreement.
    fill();
    if (onChange) onChange();
}

void FolderList::setColours(const QColor& background, const QColor& text) {
    // Kept for fill(), which makes new items on each folder change; the loop below recolours those
    // already there.
    text_ = text;
    QPalette pal = list_->palette();
    for (auto role : {QPalette::Base, QPalette::Window}) pal.setColor(role, background);
    for (auto role : {QPalette::Text, QPalette::WindowText}) pal.setColor(role, text);
    // The selected row keeps the same text colour as the others.
    pal.setColor(QPalette::HighlightedText, text);
    list_->setPalette(pal);
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setForeground(text);
}

void FolderList::fill() {
    list_->clear();
    QStyle* st = style();
    const QIcon open = st->standardIcon(QStyle::SP_DirOpenIcon),
                closed = st->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [&](const std::string& full, const std::string& caption, int depth,
                   const QIcon& icon) {
        auto* item = new QListWidgetItem(
            icon, QString(depth * 2, ' ') + QString::fromStdString(caption), list_);
        item->setData(Qt::UserRole, QString::fromStdString(full));
        if (text_.isValid()) item->setForeground(text_);
        return item;
    };
    // The way down from the root, then the chosen folder's own folders.
    std::string at = "/";
    int depth = 0;
    QListWidgetItem* current = add(at, "/", depth, open);
    // For "/home/pics/" this adds "/home/" at depth 1 and "/home/pics/" at depth 2; sub-folders
    // then stand at depth 3. The closing "/" of path_ is what ends the loop: without it find would
    // return npos, slash + 1 would wrap to 0 and the walk would start over.
    size_t from = 1;
    while (from < path_.size()) {
        const size_t slash = path_.find('/', from);
        const std::string part = path_.substr(from, slash - from);
        at += part + "/";
        current = add(at, part, ++depth, open);
        from = slash + 1;
    }
    std::vector<std::string> subs;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a folder that cannot be read just shows no
    // sub-folders, and an error midway keeps those found so far.
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code de;
        const std::string name = it->path().filename().string();
        // Names starting with a dot are left out. is_directory follows symbolic links, so a link
        // to a folder is listed too; an entry that cannot be examined counts as no folder.
        if (!name.empty() && name[0] != '.' && it->is_directory(de)) subs.push_back(name);
    }
    std::sort(subs.begin(), subs.end(), [](const std::string& a, const std::string& b) {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    for (const std::string& s : subs) add(path_ + s + "/", s, depth + 1, closed);
    // current is the last row of the way down, the chosen folder itself, not one of its
    // sub-folders.
    list_->setCurrentItem(current);
}

// ---- status bar --------------------------------------------------------------------------------

PanelBar::PanelBar(QWidget* parent, const std::vector<int>& widths) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(2);
    for (size_t i = 0; i < widths.size(); ++i) {
        auto* l = new QLabel(this);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setFont(listFont());
        l->installEventFilter(this);
        // The first panel takes what the others leave.
        if (i == 0)
            l->setMinimumWidth(widths[i] / 2);
        else
            l->setFixedWidth(widths[i]);
        // Ignored keeps a long path in the first panel from forcing the whole window wider; the
        // stretch of 1 gives that panel the spare width.
        l->setSizePolicy(i == 0 ? QSizePolicy::Ignored : QSizePolicy::Fixed,
                         QSizePolicy::Preferred);
        row->addWidget(l, i == 0 ? 1 : 0);
        panels_.push_back(l);
    }
}

bool PanelBar::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && onPanelClick)
        for (size_t i = 0; i < panels_.size(); ++i)
            if (watched == panels_[i]) onPanelClick(static_cast<int>(i) + 1);
    return false;
}

// ---- window ------------------------------------------------------------------------------------

int frmAIL::px(float twips, bool vertical) const {
    // At 15 twips per pixel, 5580 twips become 372 pixels, and 100 twips (6.67) round to 7.
    return static_cast<int>(std::lround(twips / (vertical ? tppY_ : tppX_)));
}

frmAIL::frmAIL(QWidget* mainWindow) : QWidget(nullptr, Qt::Window) {
    setObjectName("frmAIL");
    setWindowTitle("Image Browser");
    // Closing deletes the window. Events run by processEvents can include the close, which is why
    // handlers that carry on afterwards hold a QPointer to the window and test it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Never below 1, since px() divides by these.
    tppX_ = std::max(1, platform::desktop().twipsPerPixelX());
    tppY_ = std::max(1, platform::desktop().twipsPerPixelY());
    const QFont font = listFont();
    const QColor teal(0, 128, 128);

    Drive1_ = new QComboBox(this);
    Drive1_->setObjectName("Drive1");
    Drive1_->setFont(font);
    // The entry's data holds the folder to open. Dir1_Change counts on this order: index 0 is the
    // root, and index 1, when there is one, is the home folder.
    Drive1_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), "/", QString("/"));
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != "/")
        Drive1_->addItem(style()->standardIcon(QStyle::SP_DirHomeIcon), home, home + "/");
    QPalette drivePal = Drive1_->palette();
    for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        drivePal.setColor(role, teal);
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        drivePal.setColor(role, Qt::white);
    Drive1_->setPalette(drivePal);

    Dir1_ = new FolderList(this);
    Dir1_->setObjectName("Dir1");
    Dir1_->list()->setFont(font);
    // The folder list takes the drive list's colours.
    Dir1_->setColours(teal, Qt::white);

    FileList1_ = new QTreeWidget(this);
    FileList1_->setObjectName("FileList1");
    FileList1_->setFont(font);
    FileList1_->setHeaderLabels({"#", "Name", "Date"});
    FileList1_->setRootIsDecorated(false);
    FileList1_->setSelectionMode(QAbstractItemView::SingleSelection);
    FileList1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileList1_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FileList1_->header()->setStretchLastSection(true);
    QPalette listPal = FileList1_->palette();
    listPal.setColor(QPalette::Base, QColor(175, 216, 216));
    FileList1_->setPalette(listPal);

    const char* captions[2] = {"Copy", "Close"};
    for (int i = 0; i < 2; ++i) {
        bt_[i] = new QPushButton(captions[i], this);
        bt_[i]->setObjectName(QString("bt%1").arg(i));
        bt_[i]->setFont(font);
        connect(bt_[i], &QPushButton::clicked, this, [this, i] { bt_Click(i); });
    }

    QPalette sheetPal;
    sheetPal.setColor(QPalette::Window, sheetColour_);
    pb1_ = new PictureBox(this);
    pb1_->setObjectName("pb1");
    pb1_->setPalette(sheetPal);
    pb1_->setToolTip("Left/Right Click for Next/Previous Image");
    pb1_->onMouseUp = [this](Qt::MouseButton b) { pb1_MouseUp(b); };

    pb2_ = new PictureBox(this);
    pb2_->setObjectName("pb2");
    pb2_->setPalette(sheetPal);
    pb2_->onClick = [this] { pb2_Click(); };
    scr_ = new QScrollBar(Qt::Horizontal, pb2_);
    scr_->setObjectName("scr");
    // The bar's value is the number, counted from 1, of the leftmost thumbnail in view.
    scr_->setRange(1, 1);
    connect(scr_, &QScrollBar::valueChanged, this, [this](int) { scr_Change(); });
    // Stays hidden and lends its top edge to the thumbnails, which are placed at thn0_->y().
    thn0_ = new QLabel(pb2_);
    thn0_->setObjectName("thn0");
    thn0_->setGeometry(px(30), px(15, true), 100, 100);
    thn0_->hide();

    stb_ = new PanelBar(this, {px(5580), px(2100), px(1200), px(1200), px(1440), px(600)});
    stb_->setObjectName("stb");
    stb_->onPanelClick = [this](int panel) { stb_PanelClick(panel); };

    file1_.onPathChange = [this] { File1_PathChange(); };
    Dir1_->onChange = [this] { Dir1_Change(); };
    Dir1_->onMouseDown = [this](Qt::KeyboardModifiers m) { Dir1_MouseDown(m); };
    // activated is raised for the user's choice and not by setCurrentIndex, so Dir1_Change can
    // move the drive list to match the folder without coming back here.
    connect(Drive1_, &QComboBox::activated, this, [this](int) { Drive1_Change(); });
    // currentItemChanged also catches moves by keyboard. selectingRow_ silences it while the
    // program itself fills the list or picks a row.
    connect(FileList1_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                if (item && !selectingRow_) FileList1_ItemClick();
            });

    // Loading.
    stopRequested_ = 0;
    imageHandle_ = 0;
    currentImagePath_.clear();
    imageLib_ = std::make_unique<platform::ImageLibrary>();
    setFilter(ail::kPicturePattern);
    if (mainWindow) {
        const QWidget* top = mainWindow->window();
        setWindowIcon(top->windowIcon());
        resize(top->size());
        // move() places a top-level window by its frame, so the frame's corner is taken and not
        // that of the client area.
        move(top->frameGeometry().topLeft());
    } else {
        resize(px(12495), px(8625, true));
    }
    // Qt holds back the resize event of a hidden window until it is shown, but the first picture
    // is drawn before that and needs the preview's real size.
    Form_Resize();
}

// Defined here, where ImageLibrary is a complete type, as the unique_ptr needs in order to delete
// it.
frmAIL::~frmAIL() = default;

QLabel* frmAIL::thumbnail(int i) const {
    // Finds a thumbnail by the place that shows it now; one that is made but scrolled out of view
    // gives null.
    for (size_t k = 0; k < slots_.size(); ++k)
        if (i >= 1 && slotIndex_[k] == i && !slots_[k]->isHidden()) return slots_[k];
    return nullptr;
}

QString frmAIL::panelText(int panel) const {
    return stb_->panel(panel)->text();
}
QString frmAIL::panelTip(int panel) const {
    return stb_->panel(panel)->toolTip();
}

void frmAIL::setPath(const std::string& folder) {
    browseFolder_ = folder;
    // The change handler then sets browseFolder_ again, to the folder the list really settled on.
    Dir1_->setPath(folder);
}

void frmAIL::setFilter(const std::string& pattern) {
    filePattern_ = pattern;
    file1_.setPattern(pattern);
}

void frmAIL::doShow() {
    show();
    raise();
    activateWindow();
    // Dir1_Change builds no thumbnails while the window is hidden, so the first build starts here.
    // It runs events until it ends, and the window may be closed by the time it returns.
    buildThumbnails();
}

void frmAIL::resizeEvent(QResizeEvent*) {
    Form_Resize();
}

void frmAIL::Form_Resize() {
    // A minimized window keeps its last layout and preview.
    if (isMinimized()) return;
    // The status bar's height in pixels, 20 at 15 twips per pixel. The layout is worked out in
    // twips, so pixel sizes are multiplied up for it and place() brings the results back.
    const int Spx = px(300, true);
    ail::layoutBrowser(layout_, float(width()) * tppX_, float(height()) * tppY_, float(Spx) * tppY_,
                       float(tppX_), float(tppY_));
    auto place = [this](QWidget* w, const ail::TwipsRect& r) {
        w->setGeometry(px(r.left), px(r.top, true), px(r.width), px(r.height, true));
    };
    place(Drive1_, layout_.Drive1);
    place(Dir1_, layout_.Dir1);
    place(FileList1_, layout_.File1);
    place(bt_[0], layout_.bt0);
    place(bt_[1], layout_.bt1);
    place(pb1_, layout_.pb1);
    place(pb2_, layout_.pb2);
    place(scr_, layout_.scr);
    stb_->setGeometry(0, height() - Spx, width(), Spx);
    // The preview's image has the widget's old size, so it is cleared and drawn anew at the new
    // one.
    showPreview();
}

void frmAIL::bt_Click(int index) {
    if (index == 0)
        copyBrowserImage(currentImagePath_);
    else if (index == 1)
        close();
}

void frmAIL::Drive1_Change() {
    try {
        Dir1_->setPath(Drive1_->currentData().toString().toStdString());
    } catch (...) {
        // A drive that cannot be read leaves the folder list where it was.
    }
}

void frmAIL::Dir1_MouseDown(Qt::KeyboardModifiers m) {
    // A click with Shift, Ctrl or Alt shows or hides the drive list. isHidden() is used because
    // isVisible() is also false while the window itself is not shown.
    if (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        Drive1_->setVisible(Drive1_->isHidden());
}

void frmAIL::Dir1_Change() {
    QPointer<frmAIL> self(this);
    const bool stoppedBuild = thumbState_ == 1;
    // A running build is below this call on the stack and cannot be restarted from here. State 2
    // makes its loop break at the next check, and rebuildPending_, set further down, has it start
    // again once it has unwound.
    if (stoppedBuild) thumbState_ = 2;
    releaseImage();
    currentImagePath_.clear();
    pb1_->clear();
    pb1_->update();
    platform::desktop().processEvents();
    if (!self) return;

    // Has to be set before File1_Click, which puts the file name straight behind it.
    browseFolder_ = mQV4UTIL::addBackslash(Dir1_->path());
    file1_.setPath(Dir1_->path());
    setWindowTitle(QString::fromStdString(ail::browserCaption(file1_.path())));
    // The drive list shows where the folder lies.
    const QString home = QDir::homePath() + "/";
    // Comparing with the closing "/" keeps "/home/abc/" from passing as part of "/home/ab/".
    Drive1_->setCurrentIndex(
        Drive1_->count() > 1 && QString::fromStdString(browseFolder_).startsWith(home) ? 1 : 0);
    if (file1_.listCount() > 0) {
        fileIndex_ = 0;
        File1_Click();
    } else {
        fileIndex_ = -1;
    }
    // The old sheet is dropped before events run again, so no thumbnail of the former folder is
    // left to click.
    resetThumbnails();
    platform::desktop().processEvents();
    if (!self) return;
    if (isVisible()) {
        if (stoppedBuild)
            rebuildPending_ = true;
        else
            buildThumbnails();
    }
}

void frmAIL::File1_PathChange() {
    file1_.enabled = file1_.listCount() > 0;
    fillBrowserList();
}

void frmAIL::File1_Click() {
    // fileIndex_ is -1 in a folder without pictures; nothing is shown then.
    if (fileIndex_ < 0 || fileIndex_ >= file1_.listCount()) return;
    showFileDetails(browseFolder_ + file1_.names()[static_cast<size_t>(fileIndex_)]);
}

void frmAIL::fillBrowserList() {
    // Clearing changes the current row, which must not be taken for a choice by the user. The same
    // holds for adding the rows below.
    selectingRow_ = true;
    FileList1_->clear();
    selectingRow_ = false;
    // The rows hold bare names, so the folder they belong to is kept beside them for making full
    // paths. Rows stand in the order of file1_.names(), which lets a row number serve as
    // fileIndex_.
    listTag_ = file1_.path();
    // An empty folder still gets its columns fitted, so the "Date" heading
    // shows as it does over a list of pictures.
    const int n = file1_.listCount();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < n; ++i) {
        const std::string& name = file1_.names()[static_cast<size_t>(i)];
        rows << new QTreeWidgetItem(
            QStringList{QString::number(i + 1), QString::fromStdString(name),
                        QString::fromStdString(fileDateText(listTag_ + name))});
    }
    selectingRow_ = true;
    FileList1_->addTopLevelItems(rows);
    selectingRow_ = false;
    // Each column fits its header and entries; the last takes what is left.
    FileList1_->resizeColumnToContents(0);
    FileList1_->resizeColumnToContents(1);
    platform::qt::paintListStripes(FileList1_);
}

void frmAIL::FileList1_ItemClick() {
    // Loading and the event runs here can raise another row change; while one choice is being
    // shown, further ones are dropped.
    if (listChoosing_) return;
    QPointer<frmAIL> self(this);
    platform::desktop().processEvents();
    if (!self) return;
    // The row is read after the pending events have run, because they may have refilled the list
    // and deleted its items.
    QTreeWidgetItem* row = FileList1_->currentItem();
    const std::string name = row ? row->text(1).toStdString() : std::string();
    if (name.empty()) return;
    // Stepping goes on from the row the user chose.
    fileIndex_ = FileList1_->indexOfTopLevelItem(row);
    listChoosing_ = true;
    showFileDetails(listTag_ + name);
    platform::desktop().processEvents();
    if (!self) return;
    FileList1_->viewport()->update();
    listChoosing_ = false;
}

void frmAIL::stb_PanelClick(int) {
    // Just a request: the loop in buildThumbnails looks at it after finishing the thumbnail in
    // hand.
    if (thumbState_ != 0) stopRequested_ = 1;
}

void frmAIL::scr_Change() {
    layoutThumbnails();
}

void frmAIL::thn_Click(int index) {
    // Thumbnails count from 1, list rows from 0.
    selectListRow(index - 1);
}

void frmAIL::pb2_Click() {
    // After a stopped build a click on the sheet builds it again from the first picture; with all
    // thumbnails made it does nothing.
    if (thumbnailsMade() < file1_.listCount()) buildThumbnails();
}

void frmAIL::pb1_MouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        stepImage(+1);
    else if (button == Qt::RightButton)
        stepImage(-1);
}

void frmAIL::setPanelInfo(const std::string& text, int panel, const std::string& tooltip) {
    QLabel* l = stb_->panel(panel);
    l->setText(QString::fromStdString(text));
    // Empty text also drops the old tip. Text given with an empty tip leaves the tip alone, so
    // progress messages keep the file name shown on hovering.
    if (text.empty()) l->setToolTip(QString());
    if (!tooltip.empty()) l->setToolTip(QString::fromStdString(tooltip));
    // Painted at once, since a caller may go on loading pictures without returning to the event
    // loop.
    l->repaint();
}

// ---- thumbnails --------------------------------------------------------------------------------

void frmAIL::resetThumbnails() {
    // Index 0 marks a place that shows nothing. kept_ and unreadable_ are keyed by thumbnail
    // number, which means another file after a folder change, so they are emptied too.
    for (size_t k = 0; k < slots_.size(); ++k) {
        slots_[k]->hide();
        slots_[k]->clear();
        slotIndex_[k] = 0;
    }
    kept_.clear();
    unreadable_.clear();
    made_ = 0;
}

void frmAIL::buildThumbnails() {
    // Called from an event inside a running build, this returns at once; two loops never share the
    // sheet.
    if (thumbState_ != 0) return;
    QPointer<frmAIL> self(this);
    try {
        mQV4UTIL::clearEscKey();
        stopRequested_ = 0;
        resetThumbnails();
        thumbWidth_ = 100;
        thumbHeight_ = 100;
        thumbCount_ = conv::toInt16(file1_.listCount());
        if (thumbCount_ == 0) return;
        // Without this, setRange and setValue could call scr_Change, which lays out thumbnails and
        // runs events before the names below are in place.
        scr_->blockSignals(true);
        scr_->setRange(1, thumbCount_);
        scr_->setValue(1);
        scr_->blockSignals(false);
        // The loop and later redraws read these instead of file1_ and browseFolder_, which a
        // folder change replaces while the build may still be running.
        thumbNames_ = file1_.names();
        thumbFolder_ = browseFolder_;
    } catch (...) {
        // thumbState_ is still 0 here, so a failed set-up does not block the next build.
        return;
    }
    thumbState_ = 1;
    layoutThumbnails();
    if (!self) return;
    // After every look at pending events: a closed window, or a folder change that removed
    // the thumbnails, ends the build before anything of it is touched.
    auto goneOrChanged = [&] { return !self || thumbState_ != 1; };
    for (int i = 1; i <= thumbCount_; ++i) {
        platform::desktop().processEvents();
        if (goneOrChanged()) break;
        // With 25 pictures the whole sheet is laid out again at 10 and 20; in between,
        // drawThumbnail puts a new thumbnail in view by itself.
        if (i % 10 == 0) {
            layoutThumbnails();
            if (goneOrChanged()) break;
        }
        setPanelInfo(ail::progressText(i, thumbCount_), 1, "");
        drawThumbnail(thumbFolder_ + thumbNames_[static_cast<size_t>(i - 1)], i);
        // Raised only after drawing, because layoutThumbnails shows numbers up to made_.
        made_ = i;
        platform::desktop().processEvents();
        if (goneOrChanged()) break;
        // The thumbnail in hand is finished: only now may Esc or a click stop the build.
        if (mQV4UTIL::escPressed() || stopRequested_ != 0) break;
    }
    if (!self) return;
    // Idle again before the restart below, which would otherwise be turned away by the check at
    // the top.
    thumbState_ = 0;
    // A picture chosen during the build has put its path in this panel; only a leftover progress
    // text, known by its "(ESC", is removed.
    if (panelText(1).contains("(ESC")) {
        stb_->panel(1)->setText(QString());
        stb_->panel(1)->setToolTip(QString());
    }
    layoutThumbnails();
    if (self && rebuildPending_) {
        rebuildPending_ = false;
        if (isVisible()) buildThumbnails();
    }
}

QPixmap frmAIL::makeThumbnail(const std::string& path, std::string& why) {
    const int cw = static_cast<int>(thumbWidth_), ch = static_cast<int>(thumbHeight_);
    QImage cell(cw, ch, QImage::Format_RGB32);
    cell.fill(sheetColour_);
    QPainter p(&cell);
    int32_t handle = 0;
    // Read straight at the thumbnail's size: a JPEG decodes at a reduced scale, nothing is
    // read at full size and then thrown away.
    const auto size = [this](int w, int h) {
        const ail::PixelSize s = ail::thumbnailSize(w, h, thumbWidth_, thumbHeight_);
        return QSize(s.width, s.height);
    };
    if (imageLib_->loadImageFile(path, handle, size)) {
        // Centred in the cell: a picture of 100 x 60 in a cell of 100 x 100 is drawn at (0, 20).
        imageLib_->drawImage(handle, p, (cw - imageLib_->imageWidth(handle)) / 2,
                             (ch - imageLib_->imageHeight(handle)) / 2);
        imageLib_->freeImage(handle);
    } else {
        // The cell is returned even so, empty but for its frame; the filled-in why is how the
        // caller knows.
        why = imageLib_->lastErrorText();
    }
    p.setPen(Qt::white);
    // drawRect covers one pixel more than the width it is given, so 99 reaches from pixel 0 to 99
    // of a 100-pixel cell.
    p.drawRect(0, 0, cw - 1, ch - 1);
    // The painter has to let go of the image before it is moved into the pixmap.
    p.end();
    return QPixmap::fromImage(std::move(cell));
}

void frmAIL::drawThumbnail(const std::string& path, int i) {
    std::string why;
    // useClock_ counts up with each use, so a lower number in used means a longer time unused.
    Thumb t{makeThumbnail(path, why), ++useClock_};
    if (!why.empty()) unreadable_[i] = why;
    // The sheet keeps a bounded number: the longest unused one out of view goes first.
    while (static_cast<int>(kept_.size()) >= kKeptThumbnails) {
        auto oldest = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            const bool inView =
                std::find(slotIndex_.begin(), slotIndex_.end(), it->first) != slotIndex_.end();
            if (!inView && (oldest == kept_.end() || it->second.used < oldest->second.used))
                oldest = it;
        }
        if (oldest == kept_.end()) break;
        kept_.erase(oldest);
    }
    const QPixmap& cell = (kept_[i] = std::move(t)).cell;
    // A thumbnail whose place is in view shows there at once.
    const int k = i - scr_->value();
    const int n = ail::visibleThumbnails(static_cast<float>(pb2_->width()), thumbWidth_);
    if (k >= 0 && k <= n && k < static_cast<int>(slots_.size())) {
        QLabel* place = slots_[static_cast<size_t>(k)];
        slotIndex_[static_cast<size_t>(k)] = i;
        place->setPixmap(cell);
        place->setToolTip(thumbnailTipOf(i));
        place->move(static_cast<int>(k * (thumbWidth_ + 5) + 2), thn0_->y());
        place->show();
    }
}

const QPixmap& frmAIL::keptThumbnail(int i) {
    auto it = kept_.find(i);
    // A thumbnail dropped to save memory is read from its file again when it scrolls back into
    // view. The reference returned holds until a later drawThumbnail drops that entry.
    if (it == kept_.end()) {
        drawThumbnail(thumbFolder_ + thumbNames_[static_cast<size_t>(i - 1)], i);
        it = kept_.find(i);
    }
    it->second.used = ++useClock_;
    return it->second.cell;
}

QString frmAIL::thumbnailTipOf(int i) const {
    QString tip = QString::fromStdString(ail::thumbnailTip(
        thumbNames_[static_cast<size_t>(i - 1)], i, static_cast<int>(thumbNames_.size())));
    // A picture that cannot be read keeps its empty frame and says why.
    if (auto u = unreadable_.find(i); u != unreadable_.end())
        tip += "\n" + QString::fromStdString(u->second);
    return tip;
}

void frmAIL::layoutThumbnails() {
    const int n = ail::visibleThumbnails(static_cast<float>(pb2_->width()), thumbWidth_);
    const int v = scr_->value();
    // One image per place in view, made once and given the thumbnail of its place.
    while (static_cast<int>(slots_.size()) < n + 1) {
        auto* t = new QLabel(pb2_);
        t->setObjectName(QString("thn%1").arg(slots_.size() + 1));
        t->resize(static_cast<int>(thumbWidth_), static_cast<int>(thumbHeight_));
        t->setCursor(Qt::PointingHandCursor);
        t->installEventFilter(this);
        t->hide();
        slots_.push_back(t);
        slotIndex_.push_back(0);
    }
    for (size_t k = 0; k < slots_.size(); ++k) {
        QLabel* t = slots_[k];
        const int i = v + static_cast<int>(k);
        // Hides places beyond the sheet's width, thumbnails not made yet and numbers past the end
        // of the list.
        if (static_cast<int>(k) > n || i > made_ || i > thumbCount_ ||
            i > static_cast<int>(thumbNames_.size())) {
            t->hide();
            slotIndex_[k] = 0;
            continue;
        }
        t->move(static_cast<int>((i - v) * (thumbWidth_ + 5) + 2), thn0_->y());
        if (slotIndex_[k] != i || t->pixmap().isNull()) {
            // Set before keptThumbnail, so that if it has to draw, the number shown here before no
            // longer counts as in view and may be dropped.
            slotIndex_[k] = i;
            t->setPixmap(keptThumbnail(i));
            t->setToolTip(thumbnailTipOf(i));
        } else {
            // Nothing to redraw; the call marks the thumbnail as just used, which keeps those in
            // view the last to be dropped.
            keptThumbnail(i);
        }
        t->show();
    }
    // The window may be gone after this, so nothing of it is touched here and callers that go on
    // check first.
    platform::desktop().processEvents();
}

bool frmAIL::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        for (size_t k = 0; k < slots_.size(); ++k)
            if (watched == slots_[k] && slotIndex_[k] > 0) {
                // Copied now, because the place may show another thumbnail by the time the timer
                // fires.
                const int index = slotIndex_[k];
                // The click's own handling ends before the list and the sheet change.
                QTimer::singleShot(0, this, [this, index] { thn_Click(index); });
                return true;
            }
    return QWidget::eventFilter(watched, e);
}

void frmAIL::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Escape) return QWidget::keyPressEvent(e);
    // Esc stops a running build first; with none running it closes the window.
    if (thumbState_ != 0)
        stopRequested_ = 1;
    else
        close();
}

// ---- pictures ----------------------------------------------------------------------------------

bool frmAIL::loadPicture(const std::string& path, int32_t& handle, std::string& why) {
    handle = 0;
    // Read at the size the preview shows it at: a photograph larger than the screen costs
    // the memory of what is shown.
    const auto size = [this](int w, int h) {
        const ail::PreviewPlacement at = ail::previewPlacement(pb1_->width(), pb1_->height(), w, h);
        // The file's own size is asked for when the preview needs no scaling or is too small to
        // hold even one pixel, so a zero size is never requested.
        return at.scaled && at.width >= 1 && at.height >= 1 ? QSize(at.width, at.height)
                                                            : QSize(w, h);
    };
    if (!imageLib_->loadImageFile(path, handle, size)) {
        why = imageLib_->lastErrorText();
        return false;
    }
    return true;
}

void frmAIL::releaseImage() {
    if (imageHandle_ != 0) imageLib_->freeImage(imageHandle_);
    // Zero stands for no picture, which makes a second release harmless.
    imageHandle_ = 0;
}

void frmAIL::showFileDetails(const std::string& path) {
    // The old picture is freed before the new one is read, so two are not held in memory at once.
    releaseImage();
    PngBusy busy(path);
    std::string why;
    if (!loadPicture(path, imageHandle_, why)) {
        showUnreadable(path, why);
        return;
    }
    currentImagePath_ = path;
    // Taken from the file and not from the picture held, which may have been read at the smaller
    // preview size.
    pictureWidth_ = static_cast<int16_t>(imageLib_->fileWidth(imageHandle_));
    pictureHeight_ = static_cast<int16_t>(imageLib_->fileHeight(imageHandle_));
    std::error_code ec;
    // On failure file_size returns the largest value of its type, so ec decides and 0 is shown
    // instead.
    const uintmax_t bytes = fs::file_size(path, ec);
    setPanelInfo(path, 1, fileName(path));
    setPanelInfo(fileDateText(path), 2, "File Date");
    setPanelInfo(ail::fileSizeText(ec ? 0 : bytes), 3, "File Size");
    setPanelInfo(ail::pixelSizeText(pictureWidth_, pictureHeight_), 4, "Pixel Dimensions");
    setPanelInfo(ail::colourDepthText(imageLib_->imageBitsPerPixel(imageHandle_)), 5,
                 "Color Depth");
    setPanelInfo(ail::fileTypeText(path), 6, "File Type");
    showPreview();
}

void frmAIL::showUnreadable(const std::string& path, const std::string& why) {
    // The file is chosen all the same: copying it copies nothing, the preview stays empty.
    currentImagePath_ = path;
    pictureWidth_ = pictureHeight_ = 0;
    std::error_code ec;
    const uintmax_t bytes = fs::file_size(path, ec);
    setPanelInfo(why, 1, fileName(path));
    setPanelInfo(fileDateText(path), 2, "File Date");
    setPanelInfo(ail::fileSizeText(ec ? 0 : bytes), 3, "File Size");
    // Empty text also clears the tips left by the last readable picture.
    setPanelInfo("", 4, "");
    setPanelInfo("", 5, "");
    setPanelInfo(ail::fileTypeText(path), 6, "File Type");
    showPreview();
}

void frmAIL::showPreview() {
    pb1_->clear();
    if (imageHandle_ == 0) {
        pb1_->update();
        return;
    }
    // Worked out from the file's dimensions, so that enlarging the window reads finer detail back
    // from the file instead of stretching a reduced picture.
    const ail::PreviewPlacement at =
        ail::previewPlacement(pb1_->width(), pb1_->height(), pictureWidth_, pictureHeight_);
    // The picture held is the one last shown; for another size it is read again at that size.
    if (imageLib_->imageWidth(imageHandle_) != at.width ||
        imageLib_->imageHeight(imageHandle_) != at.height) {
        releaseImage();
        std::string why;
        if (at.width < 1 || at.height < 1 || !loadPicture(currentImagePath_, imageHandle_, why)) {
            imageHandle_ = 0;
            pb1_->update();
            return;
        }
        // The loader may return a size near the one asked for; the rest is made up by resizing, so
        // picture and frame fit.
        if (imageLib_->imageWidth(imageHandle_) != at.width ||
            imageLib_->imageHeight(imageHandle_) != at.height)
            imageLib_->resizeImage(imageHandle_, at.width, at.height);
    }
    {
        QPainter p(&pb1_->image());
        imageLib_->drawImage(imageHandle_, p, at.x, at.y);
        p.setPen(Qt::white);
        // The frame lies one pixel outside the picture: at x = 10 and width 300 the picture covers
        // 10 to 309 and the frame's sides are at 9 and 310.
        p.drawRect(at.x - 1, at.y - 1, at.width + 1, at.height + 1);
    }
    pb1_->update();
}

void frmAIL::selectListRow(int i) {
    if (file1_.listCount() == 0 || i < 0 || i >= file1_.listCount()) return;
    fileIndex_ = i;
    File1_Click();
    // The signal is silenced and the handler called directly, because a row that was already
    // current would raise no signal at all.
    selectingRow_ = true;
    FileList1_->setCurrentItem(FileList1_->topLevelItem(i));
    selectingRow_ = false;
    FileList1_ItemClick();
}

void frmAIL::stepImage(int d) {
    const int i = ail::stepIndex(fileIndex_, d, file1_.listCount());
    // A negative result from stepIndex means there is nothing to step to.
    if (i >= 0) selectListRow(i);
}

void frmAIL::copyBrowserImage(const std::string& path) {
    // Cleared first, so a picture that cannot be read leaves an empty clipboard and not the
    // previous copy.
    if (QClipboard* clip = QGuiApplication::clipboard()) clip->clear();
    releaseImage();
    {
        PngBusy busy(path);
        // The clipboard takes the picture at its full size.
        if (imageLib_->loadImageFile(path, imageHandle_))
            imageLib_->imageToClipboard(imageHandle_);
        else
            imageHandle_ = 0;
    }
    beep();
}

void frmAIL::closeEvent(QCloseEvent* e) {
    stopRequested_ = 1;
    // A build still on the stack sees a state other than 1 and breaks off, even if the window has
    // not been deleted yet; clearing rebuildPending_ keeps it from starting another.
    thumbState_ = 0;
    rebuildPending_ = false;
    releaseImage();
    e->accept();
}

frmAIL* openImageBrowser(QWidget* mainWindow, const std::string& folder) {
    QPointer<frmAIL>& w = theBrowser();
    if (w) w->close();
    w = new frmAIL(mainWindow);
    frmAIL* created = w;
    // The folder is set while the window is hidden, so the list and first picture are ready when
    // it appears and the thumbnails are built just once, by doShow.
    created->setPath(folder);
    created->doShow();
    // The guarded pointer is returned, not created: doShow runs events, and the user may have
    // closed the window during the build, which makes this null.
    return w;
}

frmAIL* imageBrowser() {
    return theBrowser();
}

}  // namespace exports::qt
