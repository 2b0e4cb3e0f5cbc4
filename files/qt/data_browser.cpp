/*
 * Mirrors a hidden file list, which holds the folder and pattern, into a visible tree of numbered,
 * dated rows. A change of folder or filter goes to the hidden list first, and File1_PathChange
 * then rebuilds the rows from it, so the tree is never the source of the file names. Clicks and
 * the Open button join the row's name to listTag_ and hand the path to the OpenFile0 hook. Two
 * guards stop handlers from re-entering: fillingFolders_ while the folder box is filled by code,
 * and the hidden list's tag "!" while a clicked file loads.
 */
#include "files/qt/data_browser.h"

#include <fnmatch.h>
#include <strings.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "platform/conv.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/services.h"

namespace mQV4IMPORT {

namespace fs = std::filesystem;

namespace {

// Works byte by byte; the cast to unsigned char is needed because toupper is undefined for
// negative char values, which bytes of accented names can be.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An empty folder becomes "/", so callers that must tell "no folder" apart test for it first, as
// fillFileList does.
std::string withSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The entries double as the box's texts and the patterns passed to setPattern. The first one is
// the filter the page starts with.
const char* kFilters[6] = {"*.hbr", "*.qvr;*.hkl;*.txt", "*.qvr", "*.hkl", "*.txt", "*.*"};

// A file's day of change, which its row shows where its whole date does not fit.
constexpr int kDateOnly = Qt::UserRole;

}  // namespace

// ---- the page ----------------------------------------------------------------------------------

DataBrowser::DataBrowser(QWidget* page, BrowserHooks hooks)
    : QObject(page), hooks_(std::move(hooks)) {
    btDIR_ = new QPushButton(page);
    btDIR_->setObjectName("btDIR");
    btDIR_->setToolTip("Data File Selector ");
    // The folder picture is looked up in the desktop's icon themes, a search through their
    // index files: done when the button is first shown, not at every start.
    btDIR_->installEventFilter(this);

    cmbDIR_ = new QComboBox(page);
    cmbDIR_->setObjectName("cmbDIR");
    cmbDIR_->setToolTip("Data Folder Selector ");
    cmbDIR_->setFont(QFont("Arial"));

    list_ = new QTreeWidget(page);
    list_->setObjectName("FileList1");
    list_->setHeaderLabels({"#", "Name", "Date"});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->header()->setSectionsClickable(true);
    list_->header()->setStretchLastSection(false);
    // A name too long for the narrow page keeps its start and its extension.
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->viewport()->installEventFilter(this);

    cmbFILTER_ = new QComboBox(page);
    cmbFILTER_->setObjectName("cmbFILTER");

    cbOPEN_ = new QCheckBox("Auto-load File", page);
    cbOPEN_->setObjectName("cbOPEN");
    cbOPEN_->setToolTip("Load when clicking at filename");

    btOPEN_ = new QPushButton("Open", page);
    btOPEN_->setObjectName("btOPEN");

    ta1_ = new QPlainTextEdit(page);
    ta1_->setObjectName("ta1");
    ta1_->setReadOnly(true);

    // Set before the filter list is filled, so a path change reported from then on already reaches
    // the rows.
    file1_.onPathChange = [this] { File1_PathChange(); };

    connect(btDIR_, &QPushButton::clicked, this, [this] { btDIR_Click(); });
    connect(cmbDIR_, &QComboBox::currentIndexChanged, this, [this](int) { cmbDIR_Click(); });
    connect(cmbFILTER_, &QComboBox::currentIndexChanged, this, [this](int) { cmbFILTER_Click(); });
    connect(cbOPEN_, &QCheckBox::toggled, this, [this](bool) { cbOPEN_Click(); });
    connect(btOPEN_, &QPushButton::clicked, this, [this] { btOPEN_Click(); });
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem*, int) { FileList1_ItemClick(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { FileList1_DblClick(); });
    connect(list_->header(), &QHeaderView::sectionClicked, this,
            [this](int) { FileList1_ColumnClick(); });

    // Must stay last: filling the box runs cmbFILTER_Click, which goes on to use the Open button,
    // the count text and the tree.
    fillFilterList();
}

// Both cases only add work to the event; it is then passed on, so the button still shows and the
// viewport still resizes.
bool DataBrowser::eventFilter(QObject* watched, QEvent* e) {
    if (watched == btDIR_ && e->type() == QEvent::Show && btDIR_->icon().isNull())
        btDIR_->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    if (watched == list_->viewport() && e->type() == QEvent::Resize) fitColumns();
    return QObject::eventFilter(watched, e);
}

void DataBrowser::fillFilterList() {
    for (const char* f : kFilters) cmbFILTER_->addItem(f);
    // Selecting the index that is already current emits no signal, so with entry 0 current the
    // handler is called directly. From another entry, setCurrentIndex(0) triggers it.
    if (cmbFILTER_->currentIndex() == 0)
        cmbFILTER_Click();
    else
        cmbFILTER_->setCurrentIndex(0);
}

void DataBrowser::cmbFILTER_Click() {
    // An emptied box reports index -1, which has no pattern to apply.
    if (cmbFILTER_->currentIndex() < 0) return;
    file1_.setPattern(cmbFILTER_->currentText().toStdString());
    File1_PathChange();
}

void DataBrowser::File1_PathChange() {
    const bool any = file1_.listCount() > 0;
    file1_.enabled = any;
    btOPEN_->setEnabled(any);
    fillFileList();
}

void DataBrowser::fillFileList() {
    const int n = file1_.listCount();
    ta1_->setPlainText(QString::fromStdString(conv::str(n) + " Files"));
    list_->clear();
    // Set before the early return, so the tag follows the hidden list's folder even when no file
    // matches.
    listTag_ = file1_.path().empty() ? std::string() : withSlash(file1_.path());
    if (n == 0) return;
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < n; ++i) {
        const std::string& name = file1_.names()[static_cast<size_t>(i)];
        QDateTime changed = QFileInfo(QString::fromStdString(listTag_ + name)).lastModified();
        const QString when = QLocale::system().toString(changed, QLocale::ShortFormat);
        rows << new QTreeWidgetItem(QStringList{QString::fromStdString(conv::str(i + 1)),
                                                QString::fromStdString(name), when});
        QTreeWidgetItem* row = rows.back();
        row->setToolTip(1, QString::fromStdString(name));
        // The tip holds the full date and time, and fitColumns takes the text from it again when
        // the page grows wide enough.
        row->setToolTip(2, when);
        row->setData(2, kDateOnly,
                     QLocale::system().toString(changed.date(), QLocale::ShortFormat));
    }
    // The rows are added in one call, and the tree owns them from here; its clear() deletes them
    // on the next fill.
    list_->addTopLevelItems(rows);
    fitColumns();
    drawListBackground(list_);
}

void DataBrowser::fitColumns() {
    // The page is narrow. Where the three columns do not fit, the dates show the day only
    // (the time in their tips); where even that is too wide, the names give way (shortened,
    // whole in their tips): nothing runs past the page's edge.
    auto fit = [this](bool dayOnly) {
        // Each attempt rewrites the date texts first, because the column widths measured next
        // depend on them.
        for (int r = 0; r < list_->topLevelItemCount(); ++r) {
            QTreeWidgetItem* row = list_->topLevelItem(r);
            row->setText(2, dayOnly ? row->data(2, kDateOnly).toString() : row->toolTip(2));
        }
        for (int c = 0; c < 3; ++c) list_->resizeColumnToContents(c);
        return list_->header()->length() <= list_->viewport()->width();
    };
    // The day-only form is tried only after the full one fails. If both fail, the dates stay in
    // day-only form for the step below.
    if (fit(false) || fit(true)) return;
    // With a viewport of 200 and outer columns of 30 and 70, the names get 100; they never go
    // below the width their header needs.
    const int room = list_->viewport()->width() - list_->columnWidth(0) - list_->columnWidth(2);
    list_->setColumnWidth(1, std::max(room, list_->header()->sectionSizeHint(1)));
}

void DataBrowser::drawListBackground(QTreeWidget* list) {
    // An empty list keeps the previous background and button picture.
    if (list->topLevelItemCount() == 0) return;
    mem2_ = paintListStripes(list);
    if (hooks_.browseButtonPicture) btDIR_->setIcon(QIcon(hooks_.browseButtonPicture()));
}

// Selects the hidden list's folder in the box and, with select at 1 or more, the row of path. In
// that case the caller's path comes back in upper case.
void DataBrowser::fillFolderList(std::string& path, int select) {
    const std::string hkl = platform::folders().DIR_HKL;
    const std::string cur = upper(withSlash(file1_.path()));
    const int page = hooks_.sidePage ? hooks_.sidePage() : 0;
    fillingFolders_ = true;
    // While this page is showing, a filled box keeps its entries and only the selection is
    // updated; otherwise the sub-folders are read again.
    if (!(cmbDIR_->count() > 0 && page == 2)) {
        cmbDIR_->clear();
        cmbDIR_->addItem("...");
        cmbDIR_->addItem("data");
        std::vector<std::string> subs;
        std::error_code ec;
        // The error codes keep the scan from throwing: an unreadable data folder leaves just the
        // two fixed entries, and an entry whose type cannot be read is skipped without ending the
        // loop.
        for (fs::directory_iterator it(hkl, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code de;
            if (it->is_directory(de)) subs.push_back(it->path().filename().string());
        }
        // Directory iteration has no defined order. The sort compares bytes, so "Zinc" comes
        // before "alum".
        std::sort(subs.begin(), subs.end());
        for (const std::string& s : subs) cmbDIR_->addItem(QString::fromStdString(s));
    }
    if (upper(hkl) == cur) {
        cmbDIR_->setCurrentIndex(1);
    } else {
        // Starts at 2 because entries 0 and 1 are "..." and the data folder itself. Names are
        // appended directly to hkl, so it has to end in "/".
        for (int i = 2; i < cmbDIR_->count(); ++i)
            if (upper(withSlash(hkl + cmbDIR_->itemText(i).toStdString())) == cur) {
                cmbDIR_->setCurrentIndex(i);
                break;
            }
    }
    if (select >= 1 && !path.empty()) {
        path = upper(path);
        const int sel = cmbDIR_->currentIndex();
        const std::string folder =
            sel <= 1 ? withSlash(hkl) : withSlash(hkl + cmbDIR_->itemText(sel).toStdString());
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = list_->topLevelItem(i);
            // For data folder "/u/data/", entry "salts" and row "a.hkl", this compares
            // "/U/DATA/SALTS/A.HKL" with path.
            if (upper(folder + it->text(1).toStdString()) == path) {
                // Making a row current emits no itemClicked, so marking the file does not open it.
                list_->setCurrentItem(it);
                break;
            }
        }
    }
    // A folder outside the data folder is shown as "...".
    if (cur.find(upper(hkl)) == std::string::npos && cmbDIR_->currentIndex() != 0)
        cmbDIR_->setCurrentIndex(0);
    // Released only after the last index change; earlier, cmbDIR_Click would take the selection
    // for the user's choice and change the folder.
    fillingFolders_ = false;
}

void DataBrowser::cmbDIR_Click() {
    const int sel = cmbDIR_->currentIndex();
    // Entry 0 names no folder, and -1 is reported while the box is being cleared.
    if (fillingFolders_ || sel <= 0) return;
    const std::string hkl = platform::folders().DIR_HKL;
    const std::string folder = sel == 1 ? hkl : hkl + cmbDIR_->itemText(sel).toStdString();
    if (withSlash(folder) != file1_.path()) file1_.setPath(folder);
}

void DataBrowser::cbOPEN_Click() {
    // With Auto-load on, a click already opens the file, so the button is hidden.
    btOPEN_->setVisible(!cbOPEN_->isChecked());
}

// Returns an empty string when no row is current or selected. The name is whole even where the
// column shows it shortened, since eliding affects only the painting.
std::string DataBrowser::selectedName() const {
    QTreeWidgetItem* it = list_->currentItem();
    if (!it) {
        auto sel = list_->selectedItems();
        if (sel.isEmpty()) return {};
        it = sel.front();
    }
    return it->text(1).toStdString();
}

void DataBrowser::btOPEN_Click() {
    const std::string name = selectedName();
    if (!name.empty() && hooks_.OpenFile0) hooks_.OpenFile0(listTag_ + name, 0);
}

void DataBrowser::btDIR_Click() {
    if (hooks_.openDialog) hooks_.openDialog();
}

void DataBrowser::FileList1_ItemClick() {
    // processEvents can deliver another click while a file is loading; the tag makes that nested
    // call return at once.
    if (file1_.tag == "!") return;
    platform::desktop().processEvents();
    const std::string name = selectedName();
    if (name.empty()) return;
    const std::string path = listTag_ + name;
    if (cbOPEN_->isChecked()) {
        file1_.tag = "!";
        if (hooks_.OpenFile0) hooks_.OpenFile0(path, 0);
        // The main display is brought forward after the open, and only if another tab is showing.
        if (hooks_.mainDisplayShown && !hooks_.mainDisplayShown() && hooks_.selectMainDisplay)
            hooks_.selectMainDisplay();
    }
    // Runs while the tag is still set, so clicks queued up during the load are dropped rather than
    // opening another file.
    platform::desktop().processEvents();
    list_->viewport()->update();
    file1_.tag.clear();
}

void DataBrowser::FileList1_DblClick() {
    // With Auto-load the click of the pair has opened the file already.
    if (file1_.tag == "!" || cbOPEN_->isChecked()) return;
    btOPEN_Click();
}

void DataBrowser::FileList1_ColumnClick() {
    const std::string text = conv::str(file1_.listCount()) + " Files in \n\n" + file1_.path();
    platform::mainFrame().Msg(text, "");
    platform::dialogs().msgBox(text, platform::vbOKOnly, "");
}

void DataBrowser::mnuEXPLORE_Click(int index) {
    try {
        const platform::Folders& f = platform::folders();
        // The position in this table is the menu item's index, so the order must follow the menu,
        // and the range check below must match its nine entries.
        const std::string* folders[9] = {&f.DIR_APP,   &f.DIR_HKL,    &f.DIR_IMAGE,
                                         &f.DIR_PHOTO, &f.DIR_HTML,   &f.DIR_VRML,
                                         &f.DIR_NETS,  &f.DIR_POVRAY, &f.DIR_DOWNLOAD};
        if (index < 0 || index > 8) return;
        const std::string& folder = *folders[index];
        // An unset or missing folder is passed over silently.
        if (!folder.empty() && platform::folderExists(folder)) platform::openOnDesktop(folder);
    } catch (const std::exception& e) {
        platform::writeLog(std::string("Error in mnuEXPLORE_Click: ") + e.what());
    }
}

}  // namespace mQV4IMPORT
