#include "shell/qt/web_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include "engine/util.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "shell/qt/browser_view.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/web_addresses.h"
#include "shell/web_links.h"

namespace shell::qt {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The script that lists a page's images and links as the download reads them. It runs in the
// program's own script world: the page's scripts cannot change what it sees of the document
// (a page that replaced Array.from could hand the download any address it likes).
const char* kPageContentScript =
    "[document.contentType,"
    " Array.from(document.images, function (i) { return i.src; }),"
    " Array.from(document.links, function (a) { return a.href; })]";

std::vector<std::string> texts(const QVariant& list) {
    std::vector<std::string> out;
    for (const QVariant& v : list.toList()) out.push_back(v.toString().toStdString());
    return out;
}

}  // namespace

WebPage* webPage() {
    frmQV4* w = mainWindow();
    return w ? w->findChild<WebPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

WebPage::WebPage(frmQV4* window) : QObject(window), w_(window) {
    QWidget* frIE5 = w_->control("frIE5");
    QWidget* frIE5B = w_->control("frIE5B");
    ie5_ = new BrowserView("ie5", frIE5);
    ie5b_ = new BrowserView("ie5b", frIE5);
    ie5_->setVisible(false);
    ie5b_->setVisible(false);
    // The link bar lies over the browsers' lower edge.
    if (frIE5B) frIE5B->raise();
    if (QWidget* lbIE5 = w_->control("lbIE5")) {
        lbIE5->raise();
        lbIE5_ = lbIE5;
        lbIE5->installEventFilter(this);
        lbIE5->setCursor(Qt::PointingHandCursor);
    }
    connect(ie5_, &BrowserView::navigateComplete, this, &WebPage::ie5_NavigateComplete);
    connect(ie5b_, &BrowserView::navigateComplete, this, &WebPage::ie5b_NavigateComplete);
    // After the window's own handler has set the display mode.
    connect(w_->displayTabStrip(), &QTabWidget::currentChanged, this, &WebPage::displayTabChanged);

    cmbURL_ = new QComboBox(frIE5B);
    cmbURL_->setObjectName("cmbURL");
    cmbURL_->setEditable(true);
    cmbURL_->setInsertPolicy(QComboBox::NoInsert);
    cmbURL_->setToolTip("Select or Enter Link");
    // Keys reach the combo box, which hands them to its line edit directly.
    cmbCombo_ = cmbURL_;
    cmbURL_->installEventFilter(this);
    connect(cmbURL_, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbURL_Click(); });

    tfIE5_ = new QLineEdit(frIE5B);
    tfIE5_->setObjectName("tfIE5");
    tfIE5_->setToolTip("Enter Mineral Name for Image Search");
    connect(tfIE5_, &QLineEdit::returnPressed, this, &WebPage::imageSearch);

    const char* tips[3] = {"Google Image Search", "Download Embedded/Linked Images ",
                           "View Download Folder"};
    for (int i = 0; i < 3; ++i) {
        btIE5_[i] = new QToolButton(frIE5B);
        btIE5_[i]->setObjectName(QString("btIE5(%1)").arg(i));
        btIE5_[i]->setToolTip(tips[i]);
        btIE5_[i]->setAutoRaise(true);
        connect(btIE5_[i], &QToolButton::clicked, this, [this, i] { btIE5_Click(i); });
    }
    prbIE5_ = new QProgressBar(frIE5B);
    prbIE5_->setObjectName("prbIE5");
    prbIE5_->setRange(0, 100);
    prbIE5_->setTextVisible(false);
    prbIE5_->setVisible(false);
    // The buttons' pictures are looked up in the desktop's icon themes, a search through their
    // folders: done when the link bar is first shown, not at every start.
    if (frIE5B) {
        linkBar_ = frIE5B;
        frIE5B->installEventFilter(this);
    } else {
        showLinkBarPictures();
    }
}

void WebPage::showLinkBarPictures() {
    if (!btIE5_[0]->icon().isNull()) return;
    const QStyle::StandardPixmap pictures[3] = {QStyle::SP_FileDialogContentsView,
                                                QStyle::SP_ArrowDown, QStyle::SP_DirOpenIcon};
    for (int i = 0; i < 3; ++i) btIE5_[i]->setIcon(btIE5_[i]->style()->standardIcon(pictures[i]));
}

// ---- the link list and navigation ----------------------------------------------------------

void WebPage::loadUrlList() {
    cmbURL_->clear();
    for (const std::string& entry : shell::loadUrlList(platform::folders().DIR_APP + "url.txt"))
        cmbURL_->addItem(q(entry));
    cmbURL_->setCurrentIndex(-1);
    cmbURL_->setEditText("Web Links");
}

void WebPage::showInBrowser(const QString& address) {
    ie5b_->setProperty("tag", address);
    ie5b_->navigate(address);
    ie5b_->focusPage();
}

void WebPage::cmbURL_Click() {
    showInBrowser(q(linkAddress(cmbURL_->currentText().toStdString())));
}

void WebPage::imageSearch() {
    showInBrowser(q(imageSearchAddress(tfIE5_->text().toStdString())));
}

void WebPage::btIE5_Click(int index) {
    switch (index) {
        case 0:
            imageSearch();
            break;
        case 1:
            downloadImages(currentPageUrl_);
            break;
        case 2:
            mQV4UTIL::exploreFolder(platform::folders().DIR_DOWNLOAD);
            break;
        default:
            break;
    }
}

void WebPage::ie5_NavigateComplete(const QString& url) {
    if (url.size() > 10) ie5_->setProperty("tag", url);
}

void WebPage::ie5b_NavigateComplete(const QString& url) {
    currentPageUrl_ = url;
    const QUrl u(url);
    if (u.isLocalFile()) {
        shownAddress_ = QFileInfo(u.toLocalFile()).fileName();
    } else if (url.size() > 10) {
        shownAddress_ = url;
        ie5b_->setProperty("tag", url);
    } else {
        return;
    }
    if (w_->displayMode() == 4) w_->Msg(shownAddress_.toStdString());
}

void WebPage::displayTabChanged() {
    // The page's address is the Web tab's: it leaves the status line with the tab, unless
    // another message has taken its place meanwhile, and comes back with the tab.
    if (shownAddress_.isEmpty()) return;
    const bool onWebTab = w_->displayMode() == 4;
    const bool shown = q(w_->panelText(1)) == shownAddress_;
    if (onWebTab && !shown)
        w_->Msg(shownAddress_.toStdString());
    else if (!onWebTab && shown)
        w_->Msg("");
}

void WebPage::ie5_remoteLoad(const std::string& path, bool force) {
    ie5_->setProperty("tag", QString());
    if (ie5_->isVisible() || force) ie5_->navigate(q(path));
}

void WebPage::remoteShowUrl(const std::string& url) {
    try {
        // Marked first, so the Web tab does not go to the home page on the way.
        ie5b_->setProperty("tag", q(url));
        if (w_->displayMode() != 4) w_->selectDisplayTab(3);
        ie5b_->navigate(q(url));
    } catch (const std::exception&) {
    }
}

void WebPage::openOrShowHere(const std::string& target) {
    QPointer<WebPage> self = this;
    platform::openOnDesktop(target, [self, target](const std::string& why) {
        if (!self) {
            platform::tellOpenFailure(target, why);
            return;
        }
        self->remoteShowUrl(target);
        self->w_->Msg(why + " Shown on the Web tab instead: " + target);
    });
}

void WebPage::lbIE5_Click() {
    if (platform::fileExists(platform::folders().previewPageFile))
        mQV4UTIL::openURL(platform::folders().previewPageFile);
}

bool WebPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == linkBar_ && e->type() == QEvent::Show) showLinkBarPictures();
    if (watched == cmbCombo_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            cmbURL_Click();
            return true;
        }
    }
    if (watched == lbIE5_ && e->type() == QEvent::MouseButtonRelease) {
        lbIE5_Click();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

// ---- the picture download --------------------------------------------------------------------

void WebPage::downloadImages(const QString& pageUrl) {
    if (downloading_) return;
    const QVariant answer = ie5b_->evaluate(kPageContentScript, 10000, BrowserView::kProgramWorld);
    const QVariantList parts = answer.toList();
    if (parts.size() != 3) {
        w_->Msg("No pictures saved: no page is shown");
        return;
    }
    const QString type = parts[0].toString();
    if (type != "text/html" && type != "application/xhtml+xml") {
        w_->Msg("No pictures saved: the page shown is not an HTML page");
        return;
    }
    PageContent page{texts(parts[1]), texts(parts[2])};
    downloading_ = true;
    shell::downloadImages(pageUrl.toStdString(), page, platform::folders().DIR_DOWNLOAD,
                          [this](int percent) {
                              if (percent < 0) {
                                  prbIE5_->setValue(0);
                                  prbIE5_->setVisible(false);
                              } else {
                                  prbIE5_->setValue(percent);
                                  prbIE5_->setVisible(true);
                              }
                              prbIE5_->repaint();
                          });
    downloading_ = false;
}

// ---- Applets menu and Links submenu --------------------------------------------------------

std::string WebPage::appletPage(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "applet%02d.htm", index + 1);
    return platform::folders().DIR_EXE + "lib/applets/" + name;
}

void WebPage::mnu7_Click(int index) {
    if (index < 0 || index > 12) return;
    try {
        const std::string page = appletPage(index);
        // The applet pages are not part of this program: say so rather than show nothing.
        if (!platform::fileExists(page)) {
            platform::dialogs().msgBox("The applet page\n" + page + "\nis not installed.",
                                       platform::vbInformation, "Applets");
            return;
        }
        // With "Launch AppletViewer" ticked the editor side stays for the outside viewer, which
        // is not part of this program and so never starts.
        QAction* viewer = w_->menuAction("mnu7(14)");
        const bool launch = viewer && viewer->isChecked();
        if (!launch && w_->showEditorControls()) w_->tb1_ButtonClick(15);
        remoteShowUrl(page);
    } catch (const std::exception&) {
    }
}

void WebPage::mnuLINK_Click(int index) {
    QCoreApplication::processEvents();
    if (index == 10) {
        editUrlList();
        return;
    }
    const auto& links = webAddresses().links;
    if (index >= 0 && index < static_cast<int>(links.size()) && !links[index].empty())
        openOrShowHere(links[index]);
}

void WebPage::editUrlList() {
    const std::string file = platform::folders().DIR_APP + "url.txt";
    try {
        ensureUrlFile(file);
    } catch (const HabError& e) {
        platform::dialogs().msgBox("Error: " + e.description, platform::vbCritical, "");
        return;
    }
    // The list is loaded at the next start only when an editor was started on it now.
    bool opened = true;
    platform::openOnDesktop(file, [&](const std::string& why) {
        opened = false;
        platform::tellOpenFailure(file, why);
    });
    if (!opened) return;
    platform::dialogs().msgBox(
        "The edited URL-list will be loaded on the\n'Web'-tab next time you start Habitor",
        platform::vbInformation, "");
}

// ---- joining the main window ---------------------------------------------------------------

void connectWebPage(frmQV4* w) {
    auto* page = new WebPage(w);
    Hooks& h = hooks();
    h.ie5_remoteLoad = [page](const std::string& path, bool force) {
        page->ie5_remoteLoad(path, force);
    };
    h.remoteShowUrl = [page](const std::string& url) { page->remoteShowUrl(url); };
    for (int i = 0; i <= 12; ++i)
        h.commands["mnu7(" + std::to_string(i) + ")"] = [page, i] { page->mnu7_Click(i); };
    for (int i = 0; i <= 10; ++i)
        if (i != 2 && i != 9)
            h.commands["mnuLINK(" + std::to_string(i) + ")"] = [page, i] {
                page->mnuLINK_Click(i);
            };
    page->loadUrlList();
}

}  // namespace shell::qt
