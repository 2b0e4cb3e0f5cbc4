// dlgHKL, " Add a Face, Form or Multiple Forms": puts one face, the form of a face, or the
// forms of up to fourteen kept rows into the face table, then recomputes the crystal. The
// rows, their colours and the panel state live in "forms.ini" in the user folder.
#pragma once
#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "editor/point_group_table.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace mQV4EDITOR {

class FaceEditor;
class ColourSwatch;
class PalettePicture;

// The colour the dialog chose last (0 = none), kept for the program's life.
int32_t& newFaceColor();

class dlgHKL : public QDialog {
    Q_OBJECT
  public:
    // Loads the dialog: placed over the owner's 3D view, palette drawn, "forms.ini" (in
    // formsFolder) read.
    dlgHKL(FaceEditor& editor, const std::string& formsFolder, QWidget* owner = nullptr);

    void init(int32_t colour, int16_t pointGroupNumber, const std::string& pointGroupText,
              const std::string& hklText);

    // ---- handlers ----
    void bt_Click(int index);
    void swap_Click();
    void tfHKL0_Change();
    void tff_Change(int row);
    void btClr_Click();
    void pickColour(int32_t colour);
    void lbCOL_Click();
    void cF_Click(int row);
    void setActiveRow(int row) { activeRow_ = row; }
    int activeRow() const { return activeRow_; }
    bool rowValid(int row) const { return rowWhite_[static_cast<size_t>(row)]; }
    bool panelShown() const;
    const std::string& formsIniPath() const { return formsIniPath_; }

    PointGroupContext ctx;

    QLabel* Label2 = nullptr;
    ColourSwatch* lbCOL = nullptr;
    std::array<QLineEdit*, 2> tfHKL{};
    QLabel* lbPG = nullptr;
    std::array<QPushButton*, 4> bt{};
    QPlainTextEdit* ta = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* swap = nullptr;
    PalettePicture* pb = nullptr;
    QFrame* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QLabel*, kFormRows> ll{};
    std::array<QLineEdit*, kFormRows> tff{};
    std::array<ColourSwatch*, kFormRows> cF{};
    QPushButton* btClr = nullptr;

  public slots:
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void readFormsIni();
    void writeFormsIni();
    void setRowWhite(int row, bool white);
    int whiteRows() const;
    struct NewFace {
        Vec3f hkl;
        float distance;
        int32_t colour;
    };
    // The form of a face text into ta and the caption; false after the input message.
    bool buildFormList();
    // The faces of a list text (one "h k l" per line) up to its first empty or short line;
    // HabError for an index that is no usable number.
    static void listFaces(const std::string& listText, float distance, int32_t colour,
                          std::vector<NewFace>& out);
    // The distance field: HabError "Invalid Distance" for 0 or less, or the number's error.
    float readDistance() const;
    // HabError when the cell of the main window holds no crystal.
    void requireCell() const;
    void setWide(bool wide);

    FaceEditor& editor_;
    std::string formsIniPath_;
    int activeRow_ = -1;
    std::array<bool, kFormRows> rowWhite_{};
    bool closed_ = false;
    bool cellMatrixValid_ = false;
};

}  // namespace mQV4EDITOR
