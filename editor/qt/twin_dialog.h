// dlgTWIN: the twin dialog.
#pragma once
// The twin dialog dlgTWIN (" Twinning Options"): a modeless window of the main window that
// defines the second individual of a twin. OK turns the typed vector into a Cartesian one
// with the engine's current cell, keeps the result in its public variables and hands over
// to the main window's hideTwinDialog, which applies the twin. The dialog is created once
// and only hidden afterwards, so a later reapplication uses the settings of the last OK.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>

#include "editor/qt/face_editor.h"
#include "editor/twin_math.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace mQV4EDITOR {

class dlgTWIN : public QDialog {
    Q_OBJECT
  public:
    explicit dlgTWIN(QWidget* owner = nullptr);

    // Public variables, read by hideTwinDialog.
    int16_t twinType = 0;
    int16_t randomShift = 0;
    float twinAngle = 0;
    int16_t useTwinColor = 0;
    int32_t twinColor = 0;
    int16_t compositionPlane = 0;

    // Places the dialog near the main window's 3D canvas and shows it modeless.
    void doShow();
    void getVector(std::array<float, 3>& v) const;
    void getHKL(std::array<int16_t, 3>& hkl) const;

    // Called after a valid OK (the main window's hideTwinDialog).
    std::function<void()> onApply;
    // The main window's colour dialog: the colour picked, or the given one when cancelled.
    std::function<long(long)> getNewColor;
    // Draws for a random shift; the program's shared generator when empty.
    Uniform uniform;

    int16_t shownType() const { return shownType_; }
    QMenu* proposalMenu() const { return mnuVector_; }
    // The fields as they stand, as OK reads them.
    TwinFields fields() const;

    QGroupBox* frTYPE = nullptr;
    std::array<QRadioButton*, 3> opTWIN{};
    std::array<QGroupBox*, 3> frameOfType{};  // by twin type
    std::array<QLineEdit*, 3> tfShift{};
    QLineEdit* tfDistance = nullptr;
    QCheckBox* chkRandom = nullptr;
    std::array<QLineEdit*, 3> tfAxis{};
    QLineEdit* tfAngle = nullptr;
    std::array<QLineEdit*, 3> tfPlane{};
    QCheckBox* chkComposition = nullptr;
    QLabel* lbContact = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* btVector = nullptr;
    QCheckBox* chkColor = nullptr;
    QLabel* lbCOL = nullptr;

    // The swatch's colour (32-bit RGB, red in the low byte).
    int32_t swatchColour() const { return swatch_; }
    void setSwatchColour(int32_t colour);

    // Top-left of a dialog of the face editor: the canvas's corner, 8 pixels to the right,
    // lowered by the window's outer height less its inner height.
    static QPoint placement(const QRect& windowFrame, const QRect& windowInner,
                            const QPoint& canvasInWindow);

  public slots:
    void OKButton_Click();
    void CancelButton_Click();
    void opTWIN_Click(int index);
    void chkRandom_Click();
    void chkComposition_Click();
    void chkColor_Click();
    void lbCOL_Click();
    void btVector_Click();
    // A proposal by its caption ("1 1 1"); "Hide" does nothing.
    void proposal_Click(const QString& caption);

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    std::array<float, 4> twinVector_{};
    std::array<int16_t, 3> twinHKL_{};
    int16_t shownType_ = 0;
    int32_t swatch_ = 0;
    int chkColorWidth_ = 0;
    QMenu* mnuVector_ = nullptr;
};

// What hideTwinDialog takes from the dialog, in its order.
TwinDialogValues twinDialogValues(const dlgTWIN& d);

}  // namespace mQV4EDITOR
