#pragma once
// The image browser "Image Browser": the pictures of one folder in a striped list, a large
// preview and a sheet of thumbnails built one by one (Esc or a click on the status bar stops
// it), file details in six status panels, stepping with the mouse buttons on the preview and
// copying the chosen picture to the clipboard.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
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
    std::function<void()> onChange;
    std::function<void(Qt::KeyboardModifiers)> onMouseDown;

  protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void fill();
    QListWidget* list_ = nullptr;
    std::string path_;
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

    // State read by tests.
    int16_t thumbState() const { return thumbState_; }
    int thumbnailsMade() const { return static_cast<int>(thn_.size()) - 1; }
    QLabel* thumbnail(int i) const;  // 1..made; null when there is none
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
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void setPanelInfo(const std::string& text, int panel, const std::string& tooltip);
    void fillBrowserList();
    void resetThumbnails();
    void layoutThumbnails();
    void drawThumbnail(const std::string& path, int i);
    // The picture scaled into the cell buffer mem; false (mem empty) when it cannot be read.
    bool loadThumbnail(const std::string& path, QImage& mem, std::string& why);
    // loadImageFile, refusing pictures too large for the 16-bit sides.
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
    std::vector<QLabel*> thn_;  // 0: the template
    PanelBar* stb_ = nullptr;
};

// Closes the browser that is open, opens a new one over the main window on the folder and
// builds its thumbnails.
frmAIL* openImageBrowser(QWidget* mainWindow, const std::string& folder);
// The open browser, or null.
frmAIL* imageBrowser();

}  // namespace exports::qt
