// WebPage: the main window's web pages and link bar.
#pragma once
// The main window's web pages: the applet preview ie5 and the web browser ie5b with its
// link bar (link list, image search, picture download, download folder), the Applets menu
// and the Links submenu, and the two public ways other parts show a page.
#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace shell::qt {

class BrowserView;
class frmQV4;

class WebPage : public QObject {
    Q_OBJECT
  public:
    explicit WebPage(frmQV4* window);

    // Public methods of the main window.
    void ie5_remoteLoad(const std::string& path, bool force);
    void remoteShowUrl(const std::string& url);
    // Opens a page of the program's own (the manual, a web link) with the desktop's program
    // for it, or, when the desktop cannot, shows it here on the Web tab.
    void openOrShowHere(const std::string& target);

    // Handlers, public so tests drive them as the user would.
    void loadUrlList();
    void cmbURL_Click();
    void imageSearch();
    void btIE5_Click(int index);
    void downloadImages(const QString& pageUrl);
    void lbIE5_Click();
    void mnu7_Click(int index);
    void mnuLINK_Click(int index);
    void editUrlList();

    BrowserView* ie5() const { return ie5_; }
    BrowserView* ie5b() const { return ie5b_; }
    QString currentPageUrl() const { return currentPageUrl_; }

    // The installed page file of Applets item index (0..12).
    static std::string appletPage(int index);

  private:
    void ie5_NavigateComplete(const QString& url);
    void ie5b_NavigateComplete(const QString& url);
    void displayTabChanged();
    void showInBrowser(const QString& address);
    void showLinkBarPictures();
    bool eventFilter(QObject* watched, QEvent* e) override;

    frmQV4* w_;
    BrowserView* ie5_ = nullptr;
    BrowserView* ie5b_ = nullptr;
    QComboBox* cmbURL_ = nullptr;
    QLineEdit* tfIE5_ = nullptr;
    QToolButton* btIE5_[3] = {};
    QProgressBar* prbIE5_ = nullptr;
    // Compared, never followed, in the event filter (it also sees the window being torn down).
    const QObject* cmbCombo_ = nullptr;
    const QObject* lbIE5_ = nullptr;
    const QObject* linkBar_ = nullptr;
    QString currentPageUrl_;
    QString shownAddress_;  // what the last page put on the status line
    bool downloading_ = false;
};

// The one web page of the main window (null before the window joined its parts).
WebPage* webPage();
void connectWebPage(frmQV4* window);

}  // namespace shell::qt
