// frmUNFOLD, NetPreview, NetWindowState: the net window "Polyhedral Net".
#pragma once
// The net window "Polyhedral Net": unfolds the current solid when it loads, shows the net on
// a preview of the printer page, turns it with the arrow keys or by dragging, and opens,
// saves and prints nets.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "nets/net_model.h"
#include "nets/net_page.h"

class QAction;
class QFrame;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QToolBar;

namespace nets::qt {

// What the window takes from the main program when it loads.
struct NetWindowContext {
    std::string netsFolder;                    // the folder the open and save dialogs start in
    std::string programFolder;                 // where "papermodel.txt" lies
    std::function<std::string()> titleText;    // the crystal's title as the editor shows it
    std::function<std::string()> currentFile;  // the open document's path
};

// The preview picture: shows the last finished drawing and passes the mouse to the window.
class NetPreview : public QWidget {
    Q_OBJECT
  public:
    explicit NetPreview(QWidget* parent);
    void setPicture(const QImage& img);
    const QImage& picture() const { return picture_; }
    std::function<void(int button, float x, float y)> onDown;
    std::function<void(int buttons, float x, float y)> onMove;
    std::function<void()> onUp;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QImage picture_;
};

class frmUNFOLD : public QWidget {
    Q_OBJECT
  public:
    // The load handler: flags, placement over the owner, title, first unfolding.
    frmUNFOLD(QWidget* owner, NetWindowContext ctx);
    ~frmUNFOLD() override;

    // Handlers, public so tests drive them as the user would.
    void Form_Resize();
    void Form_KeyDown(int key);
    void pb_MouseDown(int button, float x, float y);
    void pb_MouseMove(int buttons, float x, float y);
    void pb_MouseUp();
    void stb_PanelClick(int panel);
    void Toolbar1_ButtonClick(int index);
    void Toolbar1_MouseDown(int button, int x);  // toolbar pixels
    void btCOL_Click();

    void PolyNet();
    void NetDrawPage();
    void rotateNet(float angle);
    void openNetFile();
    void saveNetFile();
    void printNet();
    // Prints the net on one page of the printer; HabError when the printer refuses.
    void printNetPage(QPrinter& printer);
    // Reads a net file into the window; false (and the message) when it cannot be read.
    bool readNetFile(const std::string& path);
    void writeNetFile(const std::string& path);

    // State read by tests.
    NetState& net() { return net_; }
    bool fillColours() const { return fillColours_; }
    bool showLabels() const { return showLabels_; }
    bool showPaperOutline() const { return showPaperOutline_; }
    bool useMonoColour() const { return useMonoColour_; }
    bool portraitPage() const { return portraitPage_; }
    int32_t monoColour() const { return monoColour_; }
    const PageGeometry& page() const { return page_; }
    QString panelText(int panel) const;
    QString caption() const;
    QAction* button(int index) const;  // 1..10
    NetPreview* preview() const { return pb_; }
    QPlainTextEdit* logBox() const { return ta_; }
    QToolBar* toolbar() const { return Toolbar1_; }

    // The printer dialog; tests replace it. Returns false when cancelled.
    static std::function<bool(QPrinter& printer, QWidget* parent)>& printerDialog();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void drawPaperHeader(QPainter& p, float cx, float cy, float pw, float ph);
    void printPaperHeader(QPainter& p, QPrinter& printer);
    FaceStyle faceStyle(float depth) const;
    std::string headerPath() const;
    void showSwatch();
    // The status panels at their design widths times share.
    void fitStatusPanels(double share);

    NetWindowContext ctx_;
    NetState net_;
    bool fillColours_ = true;
    bool showLabels_ = false;
    bool portraitPage_ = true;
    bool showPaperOutline_ = false;
    bool useMonoColour_ = false;
    int32_t monoColour_ = 192 | (255 << 8) | (255 << 16);
    PageGeometry page_;
    float dragStartX_ = 0, dragLastX_ = 0, dragLastY_ = 0;
    QString surfaceFamily_ = "Arial";
    int panelsWidth_ = 0;  // the status bar's width with its panels at their design widths

    QToolBar* Toolbar1_ = nullptr;
    QFrame* Frame1_ = nullptr;
    QLabel* btCOL_ = nullptr;
    QLabel* Label1_ = nullptr;
    NetPreview* pb_ = nullptr;
    QPlainTextEdit* ta_ = nullptr;
    QStatusBar* stb_ = nullptr;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
    QAction* buttons_[10] = {};
};

// The net window's module state, one for the program; a test starts afresh with
// netWindowState() = {}.
struct NetWindowState {
    // The printer the preview's page and the printed net are laid out for, made when first
    // needed: it keeps its settings (orientation above all) and what the user chose in the
    // printer dialog between uses. It goes when the application quits.
    std::shared_ptr<QPrinter> printer;
};
NetWindowState& netWindowState();
// The state's printer, made when there is none.
QPrinter& netPrinter();

// Shows the net window over the owner, creating (and so unfolding) it when it is not open.
frmUNFOLD* showNetWindow(QWidget* owner, const NetWindowContext& ctx);
// The open net window, or null.
frmUNFOLD* netWindow();

}  // namespace nets::qt
