// dlgBFDH: the BFDH options dialog.
#pragma once
// The options of a BFDH run, shown before every interactive run: the growth law with its
// constant k, the largest Miller index and six check boxes. A fresh dialog per run; after
// OK its public variables hold the user's choice and ok is 1.
#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgBFDH : public QDialog {
    Q_OBJECT
  public:
    explicit dlgBFDH(QWidget* owner = nullptr);

    int16_t law = 0;
    float k = 0;
    int16_t maximiseFacets = 0;
    int16_t maxIndex = 0;
    int16_t applyXRD = 0;
    int16_t launchViewer = 0;
    int16_t randomColors = 0;
    int16_t showStereo = 0;
    int16_t showHKLD = 0;
    int16_t ok = 0;

    void init(int16_t law, int16_t maxIndex, float k, int16_t maximiseFacets, int16_t applyXRD,
              int16_t launchViewer, int16_t randomColors, int16_t showStereo, int16_t showHKLD);

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> Option1{};
    std::array<QLabel*, 2> Label1{};
    std::array<QLineEdit*, 2> Text1{};
    std::array<QCheckBox*, 6> Check1{};
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

  public slots:
    void OKButton_Click();
    void CancelButton_Click();
};

namespace mBFDHQV4::qt {
// Makes interactive BFDH runs show dlgBFDH, modal over the owner they are given (a QWidget,
// or the active window when none).
void installBFDHDialog();
}  // namespace mBFDHQV4::qt
