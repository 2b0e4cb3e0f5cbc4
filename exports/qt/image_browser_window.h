// frmAIL: the image browser window.
#pragma once
// The image browser "Image Browser": the pictures of one folder in a striped list, a large
// preview and a sheet of thumbnails built one by one (Esc or a click on the status bar stops
// it; Esc with no build running closes the window), file details in six status panels,
// stepping with the mouse buttons on the preview and copying the chosen picture to the
// clipboard. Pictures are read at the size they are shown at, and the sheet keeps a bounded
// number of thumbnails: a folder of ten thousand photographs costs no more memory than one of
// a few hundred.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exports/image_browser.h"
#include "platform/file_list_box.h"
#include "platform/qt/list_stripes.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollBar;
class QTreeWidget;

namespace platform {
class ImageLibrary;
}

namespace exports::qt {

// A picture box with a persistent image: drawing goes into the image, the widget shows it.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent);
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // Clears the image to the background colour, at the widget's size.
    void clear();
    std::function<void(Qt::MouseButton)> onMouseUp;
    std::function<void()> onClick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QImage image_;
};

// The folder list Dir1: the folders from the root down to the chosen one, then its own
// sub-folders; a double click (or Enter) makes a folder the chosen one.
class FolderList : public QWidget {
    Q_OBJECT
  public:
    explicit FolderList(QWidget* parent);
    const std::string& path() const { return path_; }  // ends in "/"
    // The nearest folder that exists, when this one does not. Raises onChange when it moved.
    void setPath(const std::string& folder);
    QListWidget* list() const { return list_; }
    // The list's background and text colours; every row carries the text colour itself, so
    // no style or desktop theme draws the names in its own text colour on this background.
    void setColours(const QColor& background, const QColor& text);
    std::function<void()> onChange;
    std::function<void(Qt::KeyboardModifiers)> onMouseDown;

  protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void fill();
    QListWidget* list_ = nullptr;
    std::string path_;
    QColor text_;
};

// The status bar: six panels with tooltips; a click on any panel is reported.
class PanelBar : public QWidget {
    Q_OBJECT
  public:
    PanelBar(QWidget* parent, const std::vector<int>& widths);
    QLabel* panel(int i) const { return panels_.at(static_cast<size_t>(i - 1)); }  // 1..6
    std::function<void(int)> onPanelClick;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    std::vector<QLabel*> panels_;
};

class frmAIL : public QWidget {
    Q_OBJECT
  public:
    // The load handler: controls, the owner's place, size and icon, the picture filter. The
    // window has no owner of its own: it may go behind the main window.
    explicit frmAIL(QWidget* mainWindow);
    ~frmAIL() override;

    void setPath(const std::string& folder);
    void setFilter(const std::string& pattern);
    void doShow();

    // Handlers, public so tests drive them as the user would.
    void Form_Resize();
    void bt_Click(int index);
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_MouseDown(Qt::KeyboardModifiers modifiers);
    void File1_PathChange();
    void File1_Click();
    void FileList1_ItemClick();
    void stb_PanelClick(int panel);
    void scr_Change();
    void thn_Click(int index);
    void pb2_Click();
    void pb1_MouseUp(Qt::MouseButton button);

    void buildThumbnails();
    void selectListRow(int i);
    void stepImage(int d);
    void showFileDetails(const std::string& path);
    void showPreview();
    void copyBrowserImage(const std::string& path);

    // The most thumbnails kept at once (about 40 KB each); those scrolled away beyond it are
    // made again when they come into view.
    static constexpr int kKeptThumbnails = 256;

    // State read by tests.
    int16_t thumbState() const { return thumbState_; }
    // How far the last build came: thumbnails 1..made were made (some may be dropped since).
    int thumbnailsMade() const { return made_; }
    // The image on the sheet that shows thumbnail i; null when it is not in view.
    QLabel* thumbnail(int i) const;
    int thumbnailsKept() const { return static_cast<int>(kept_.size()); }
    // The images of the sheet's places, shown or not.
    int thumbnailImages() const { return static_cast<int>(slots_.size()); }
    int fileIndex() const { return fileIndex_; }
    const std::string& currentImagePath() const { return currentImagePath_; }
    const std::string& browseFolder() const { return browseFolder_; }
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }
    const platform::FileListBox& File1() const { return file1_; }
    QString panelText(int panel) const;
    QString panelTip(int panel) const;
    QComboBox* Drive1() const { return Drive1_; }
    FolderList* Dir1() const { return Dir1_; }
    QTreeWidget* FileList1() const { return FileList1_; }
    PictureBox* preview() const { return pb1_; }
    QWidget* sheet() const { return pb2_; }
    QScrollBar* scrollBar() const { return scr_; }
    QPushButton* button(int index) const { return bt_[index]; }
    PanelBar* statusBar() const { return stb_; }

  protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct Thumb {
        QPixmap cell;
        uint64_t used = 0;  // when it was last made or shown
    };
    void setPanelInfo(const std::string& text, int panel, const std::string& tooltip);
    void fillBrowserList();
    void resetThumbnails();
    void layoutThumbnails();
    // Makes thumbnail i and keeps it, dropping the longest unused one out of view when the
    // sheet holds kKeptThumbnails; shows it when its place is in view.
    void drawThumbnail(const std::string& path, int i);
    // The cell of thumbnail i: the picture read at its thumbnail size, centred, framed; only
    // the frame when it cannot be read, with the reason in `why`.
    QPixmap makeThumbnail(const std::string& path, std::string& why);
    const QPixmap& keptThumbnail(int i);  // made again when it was dropped
    QString thumbnailTipOf(int i) const;
    // loadImageFile at the size the preview shows the picture at.
    bool loadPicture(const std::string& path, int32_t& handle, std::string& why);
    void releaseImage();
    // The details that can be had of a file that is not a readable picture.
    void showUnreadable(const std::string& path, const std::string& why);
    int px(float twips, bool vertical = false) const;

    std::unique_ptr<platform::ImageLibrary> imageLib_;
    int32_t imageHandle_ = 0;
    std::string currentImagePath_;
    std::string browseFolder_;
    std::string filePattern_;
    int16_t pictureWidth_ = 0, pictureHeight_ = 0;
    int16_t thumbState_ = 0;
    float thumbWidth_ = 100, thumbHeight_ = 100;
    int16_t thumbCount_ = 0;
    int16_t stopRequested_ = 0;
    bool rebuildPending_ = false;  // a folder change waits for the stopped build to end
    bool listChoosing_ = false;    // File1's tag "!"
    bool selectingRow_ = false;    // a row chosen by the program, not the user
    int fileIndex_ = -1;           // File1's current index
    std::string listTag_;          // FileList1's tag: the folder of its rows
    int tppX_ = 15, tppY_ = 15;
    ail::BrowserLayout layout_;
    QColor sheetColour_{48, 48, 48};

    platform::FileListBox file1_;
    QComboBox* Drive1_ = nullptr;
    FolderList* Dir1_ = nullptr;
    QTreeWidget* FileList1_ = nullptr;
    QPushButton* bt_[2] = {};
    PictureBox* pb1_ = nullptr;
    PictureBox* pb2_ = nullptr;
    QScrollBar* scr_ = nullptr;
    QLabel* thn0_ = nullptr;                 // the template: where the images sit
    std::vector<QLabel*> slots_;             // the sheet's places, left to right
    std::vector<int> slotIndex_;             // the thumbnail each place shows; 0 none
    std::map<int, Thumb> kept_;              // thumbnails by number
    std::map<int, std::string> unreadable_;  // why a thumbnail shows only its frame
    std::vector<std::string> thumbNames_;    // the files of the last build
    std::string thumbFolder_;
    int made_ = 0;
    uint64_t useClock_ = 0;
    PanelBar* stb_ = nullptr;
};

// Closes the browser that is open, opens a new one over the main window on the folder and
// builds its thumbnails.
frmAIL* openImageBrowser(QWidget* mainWindow, const std::string& folder);
// The open browser, or null.
frmAIL* imageBrowser();

}  // namespace exports::qt
