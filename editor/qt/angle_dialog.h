// dlgANGLE: the angle calculator dialog.
#pragma once
// The angle calculator dlgANGLE (" Angle Calculator"): angles between two plane normals, two
// lattice directions, or a direction and a plane normal, for the cell it is handed. Made
// anew at every opening and destroyed by its close box, so it always starts empty.
#include <QDialog>
#include <array>

#include "editor/angle_math.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mQV4EDITOR {

class dlgANGLE : public QDialog {
    Q_OBJECT
  public:
    explicit dlgANGLE(QWidget* owner = nullptr);

    // a, b, c, alpha, beta, gamma (degrees).
    void setCell(const std::array<double, 6>& cell);
    const angles::AngleCell& cell() const { return cell_; }

    // Per frame (0 two planes, 1 two directions, 2 direction and plane): the two inputs,
    // the "?" button and the output field.
    std::array<QGroupBox*, 3> frame{};
    std::array<std::array<QLineEdit*, 2>, 3> input{};
    std::array<QPushButton*, 3> btCalc{};
    std::array<QLineEdit*, 3> output{};
    QLabel* lbNote = nullptr;

  public slots:
    void calcAngleHKL();
    void calcAngleUVW();
    void calcAngleUVWHKL();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void calculate(int frameIndex, bool firstIsDirection, bool secondIsDirection);

    angles::AngleCell cell_ = angles::cellFromDegrees({1, 1, 1, 90, 90, 90});
};

}  // namespace mQV4EDITOR
