// dlgEditForm, " Form Editor": the faces of the face table grouped into forms under the point
// group; a form can be deleted or replaced by the form of another face. Modeless; the main
// window's editing commands stay disabled while it is open.
#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "editor/point_group_table.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace links {
class Grid;
}

namespace mQV4EDITOR {

class FaceEditor;
class ColourSwatch;

class dlgEditForm : public QDialog {
    Q_OBJECT
  public:
    // enableEditor is the main window's EnableEditor: false at load, true at closing.
    dlgEditForm(FaceEditor& editor, std::function<void(bool)> enableEditor,
                QWidget* owner = nullptr);

    void init(int32_t colour, int16_t pointGroupNumber, const std::string& pointGroupText,
              links::Grid* grid, const std::string& hklText);
    // Rebuilds the form list from the face table; closes the dialog when no form is left.
    void fillFormList();
    void showSelectedForm();
    void bt_Click(int index);
    void lbCOL_Click();
    // The list row the user selected: 1 .. formCount, 0 for none.
    int selectedRow() const;
    void selectRow(int row);
    int formCount() const { return static_cast<int>(forms.keys.size()); }
    bool isClosed() const { return closed_; }

    PointGroupContext ctx;
    std::string pointGroupSymbol;
    links::Grid* faceGrid = nullptr;
    FormList forms;

    QLabel* lb1 = nullptr;
    QTableWidget* grid = nullptr;
    QLabel* Label2 = nullptr;
    ColourSwatch* lbCOL = nullptr;
    std::array<QLineEdit*, 2> tfHKL{};
    std::array<QPushButton*, 2> bt{};

  public slots:
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void deleteSelectedForm(bool noApply);
    // The faces of the form typed for Replace Form and its distance; HabError ("Invalid HKL",
    // "Invalid Distance", a number's error) when they cannot replace the selected form.
    std::vector<Vec3f> replacingFaces(float& distance);
    bool refresh();
    // Lays the controls out over the dialog's width.
    void placeControls();

    FaceEditor& editor_;
    std::function<void(bool)> enableEditor_;
    bool closed_ = false;
};

}  // namespace mQV4EDITOR
