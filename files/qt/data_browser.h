// DataBrowser, BrowserHooks: the "Browse Data Files" page of the side panel.
#pragma once
// The "Browse Data Files" page of the main window's side panel: the folder list of the
// per-user data folder and its sub-folders, the file-type filter, the striped file list that
// opens a document with a click, and the File menu's "View" items that open the per-user
// folders. The hidden file list File1 it mirrors is also the batch conversion's file list.
#include <QObject>
#include <QPixmap>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_list_box.h"
#include "platform/qt/list_stripes.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace mQV4IMPORT {

using platform::FileListBox;
using platform::matchesPattern;
using platform::qt::paintListStripes;

struct BrowserHooks {
    std::function<void(const std::string& path, int flag)> OpenFile0;
    // The File menu's "Open" item (the open dialog).
    std::function<void()> openDialog;
    // The side panel's page number (sidePage); 2 is this page.
    std::function<int()> sidePage;
    // True while the main tab strip tab2 shows its first tab; selectMainDisplay selects it.
    std::function<bool()> mainDisplayShown;
    std::function<void()> selectMainDisplay;
    // Picture of the browse button (image 25 of the main window's image list).
    std::function<QPixmap()> browseButtonPicture;
};

class DataBrowser : public QObject {
  public:
    // Creates the page's controls (btDIR, cmbDIR, FileList1, cmbFILTER, cbOPEN, btOPEN, ta1)
    // as children of page, and fills the filter list.
    DataBrowser(QWidget* page, BrowserHooks hooks);

    FileListBox& File1() { return file1_; }
    QComboBox* cmbDIR() const { return cmbDIR_; }
    QComboBox* cmbFILTER() const { return cmbFILTER_; }
    QTreeWidget* FileList1() const { return list_; }
    QCheckBox* cbOPEN() const { return cbOPEN_; }
    QPushButton* btOPEN() const { return btOPEN_; }
    QPushButton* btDIR() const { return btDIR_; }
    QPlainTextEdit* ta1() const { return ta1_; }
    // The list's tag text: the folder of its rows, with a trailing "/".
    const std::string& listFolder() const { return listTag_; }
    // The background picture of the last drawListBackground (mem2).
    const QPixmap& mem2() const { return mem2_; }

    void fillFilterList();
    void fillFolderList(std::string& path, int select);
    void fillFileList();
    void drawListBackground(QTreeWidget* list);

    // Handlers
    void btDIR_Click();
    void cmbDIR_Click();
    void cmbFILTER_Click();
    void File1_PathChange();
    void cbOPEN_Click();
    void btOPEN_Click();
    void FileList1_ItemClick();
    // A double click opens the file as the Open button does.
    void FileList1_DblClick();
    void FileList1_ColumnClick();
    // The File menu's "View" items 0..8.
    static void mnuEXPLORE_Click(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    std::string selectedName() const;
    void fitColumns();

    BrowserHooks hooks_;
    FileListBox file1_;
    QPushButton* btDIR_ = nullptr;
    QComboBox* cmbDIR_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QComboBox* cmbFILTER_ = nullptr;
    QCheckBox* cbOPEN_ = nullptr;
    QPushButton* btOPEN_ = nullptr;
    QPlainTextEdit* ta1_ = nullptr;
    QPixmap mem2_;
    std::string listTag_;
    bool fillingFolders_ = false;  // cmbDIR's tag "!"
};

}  // namespace mQV4IMPORT
