// LightColors, LightPicture: the light and scene colour frames of the options page.
#pragma once
// The "Light Color and Position" and "Scene Colors" frames of the display options page: nine
// colour swatches btLIGHTCOL(0..8) with their captions Label1(0..8), the preset buttons
// btDEFLIGHT(0) "Default" and btDEFLIGHT(1) "Flat", and the light picture pbLIGHT on which
// the user points at the light direction.
#include <QImage>
#include <QObject>
#include <QWidget>
#include <array>
#include <functional>

#include "views/qt/option_hooks.h"

class QLabel;
class QPushButton;

namespace views {

// A picture that keeps what is drawn on it (as a picture box with a persistent image does)
// and reports the mouse with the button mask 1 left, 2 right, 4 middle.
class LightPicture : public QWidget {
    Q_OBJECT
  public:
    explicit LightPicture(QWidget* parent = nullptr);
    void clear();
    void circle(float cx, float cy, float r, QColor c);
    void line(float x1, float y1, float x2, float y2, QColor c);
    const QImage& image() const { return image_; }

    std::function<void(int button, int shift, float x, float y)> onMouseDown, onMouseMove;
    std::function<void()> onResized;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

  private:
    QImage image_;
};

class LightColors : public QObject {
    Q_OBJECT
  public:
    // Builds the swatches of fr21 (scene colours) and fr22 (light).
    LightColors(QWidget* fr21, QWidget* fr22, OptionHooks hooks, QObject* parent = nullptr);

    // The colour dialog starting from oldColor: the chosen colour, or oldColor on cancel.
    static int32_t getNewColor(int32_t oldColor);

    void initOptionColors();
    void applyLightColors();
    void btDEFLIGHT_Click(int16_t index);
    void btLIGHTCOL_Click(int16_t index);
    void pbLIGHT_MouseDown(int16_t button, int16_t shift, float x, float y);
    void pbLIGHT_MouseMove(int16_t button, int16_t shift, float x, float y);
    void drawLightPosition(float x, float y);

    QLabel* swatch(int i) const { return swatches_[i]; }
    int32_t swatchColour(int i) const;
    LightPicture* pbLIGHT() const { return pbLIGHT_; }
    QPushButton* presetButton(int i) const { return presets_[i]; }

  private:
    void setSwatch(int i, int32_t colour);
    bool eventFilter(QObject* watched, QEvent* e) override;

    OptionHooks hooks_;
    std::array<QLabel*, 9> swatches_{};
    std::array<QLabel*, 9> captions_{};
    std::array<QPushButton*, 2> presets_{};
    LightPicture* pbLIGHT_ = nullptr;
    QLabel* label4_ = nullptr;
};

// Background colour of a swatch-like widget as 32-bit RGB (red in the low byte), and setting it.
int32_t backColour(const QWidget* w);
void setBackColour(QWidget* w, int32_t colour);

}  // namespace views
