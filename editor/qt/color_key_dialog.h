// dlgEBSDColors, " Apply Color Key   (test)": every form of the face table gets the colour of
// its place in a triangle of three corner faces (red, green, blue); Apply Colors paints the
// faces with them. Modeless; the main window's editing commands stay disabled meanwhile.
#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/point_group_table.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace links {
class Grid;
}

namespace mQV4EDITOR {

class FaceEditor;

class dlgEBSDColors : public QDialog {
    Q_OBJECT
  public:
    dlgEBSDColors(FaceEditor& editor, std::function<void(bool)> enableEditor,
                  QWidget* owner = nullptr);

    void init(int32_t colour, int16_t pointGroupNumber, const std::string& pointGroupText,
              links::Grid* grid, const std::string& hklText);
    void InitColors();
    void MapKey();
    void ApplyColors();
    int formCount() const { return static_cast<int>(forms.keys.size()); }
    bool isClosed() const { return closed_; }

    PointGroupContext ctx;
    std::string pointGroupSymbol;
    links::Grid* faceGrid = nullptr;
    FormList forms;
    ColourKey key;
    std::vector<int32_t> formColours;  // 0 .. formCount, entry 0 unused

    std::array<QLineEdit*, 3> tf{};
    std::array<QLabel*, 3> lb{};
    QCheckBox* cb1 = nullptr;
    std::array<QPushButton*, 2> bt{};
    QTableWidget* grid = nullptr;
    QLabel* lb1 = nullptr;
    QLabel* Label1 = nullptr;

  public slots:
    void done(int result) override;

  private:
    FaceEditor& editor_;
    std::function<void(bool)> enableEditor_;
    bool closed_ = false;
    bool keyValid_ = false;  // formColours hold the key colours of the listed forms
};

}  // namespace mQV4EDITOR
