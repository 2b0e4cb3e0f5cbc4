// dlgMOVIE, AnimationSettings: picture sequences and animated GIFs.
#pragma once
// Picture sequences and animated GIFs: SaveMovie turns the scene step by step and saves a
// picture of every step (JPEG or transparent PNG frames), or assembles the frames into one
// animated GIF (its frames are made in the private scratch folder and go with the command);
// dlgMOVIE ("  Animation Options") asks for frames, quality, range, direction, delay and the
// GIF's width, each only where it applies.
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace exports {

// What the dialog's OK (or Cancel) left for the command; kept between uses.
struct AnimationSettings {
    int16_t jN = 0;  // frames 2..100; -1 after Cancel
    int16_t jQ = 0;  // JPEG quality 70..100
    int16_t jR = 0;  // rotation range in degrees 5..360
    int16_t jD = 0;  // frame delay in milliseconds 10..500
    int16_t jA = 0;  // the check box
    std::string jT;  // the title
    int16_t jX = 0;  // direction 0 left, 1 up, 2 right, 3 down
    int16_t jW = 0;  // GIF width 16..800
    bool bGIF = false;
    // The type the sequence dialog last chose (1 JPEG, 2 PNG, 3 animated GIF): its own,
    // apart from the Save Image dialog's, whose types are numbered differently.
    int16_t filterIndex = 1;
};
AnimationSettings& animationSettings();

class dlgMOVIE : public QDialog {
    Q_OBJECT
  public:
    explicit dlgMOVIE(QWidget* owner = nullptr);
    // GIF mode shows the width row: the dialog is 3960 twips high, else 3120.
    void setGif(bool gifMode);
    // Shows what applies to the type (1 JPEG, 2 PNG, 3 animated GIF): the JPEG quality for
    // JPEG frames only, the delay and the width for the animated GIF only.
    void setType(int type);

    QSlider* slN = nullptr;
    QSlider* slQ = nullptr;
    QSlider* slR = nullptr;
    QSlider* slD = nullptr;
    std::array<QRadioButton*, 4> op{};
    QLineEdit* tf = nullptr;
    QCheckBox* cb1 = nullptr;
    QPlainTextEdit* ta = nullptr;
    QLabel* lb1 = nullptr;
    QLineEdit* tfW = nullptr;
    QLabel* lbDelay = nullptr;  // the shortest delay a GIF stores, under the delay slider
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    std::array<QGroupBox*, 4> frames{};  // Frame1 .. Frame4

    void OKButton_Click();
    void CancelButton_Click();
    // The input box of a frame's caption: index 1 frames, 2 quality, 3 range.
    void Frame_Click(int frame);
    // The text a slider shows while it is dragged ("90 %", "180 deg", ...).
    static QString tipText(const QSlider* s);

  protected:
    void reject() override;  // Esc and the window's close box are Cancel
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void showMovieSummary();
    void sliderMoved(QSlider* s);
    int type_ = 1;
};

// fileType 1 JPEG, 2 PNG, 3 animated GIF preselects the type; 0 keeps the dialog's last.
void SaveMovie(int16_t fileType);

// The frame files of a sequence: element 0 unused, then base_001.ext .. base_NNN.ext.
std::vector<std::string> sequenceFrameNames(const std::string& base, int frames,
                                            const std::string& extension);

}  // namespace exports
