// frmSNOW, SnowDisplay: the snowflake generator window.
#pragma once
// The snowflake generator "Snowflake Generator": random six-fold snowflakes of translucent
// hexagons. A click draws a new one, a double click animates until Esc or a click, Space and
// the arrow keys draw too; the toolbar saves (JPEG, GIF, transparent PNG), copies and switches
// to black on white.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "exports/snowflake.h"

class QAction;
class QCheckBox;
class QLabel;
class QSlider;
class QStatusBar;
class QToolBar;

namespace exports::qt {

// The display pb: shows the last drawing and passes the mouse on.
class SnowDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit SnowDisplay(QWidget* parent);
    void setPicture(const QImage& img);
    const QImage& picture() const { return picture_; }
    std::function<void()> onPress, onClick, onDoubleClick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    QImage picture_;
};

class frmSNOW : public QWidget {
    Q_OBJECT
  public:
    // The load handler: placed over the owner, colours, status text.
    explicit frmSNOW(QWidget* owner);
    ~frmSNOW() override;

    void Form_KeyDown(int key);
    void remoteDraw();
    void SaveImage();
    void autoSave();

    // Handlers, public so tests drive them as the user would.
    void Form_Resize();
    void pb_MouseDown();
    void pb_Click();
    void pb_DblClick();
    void Toolbar1_ButtonClick(int index);  // 1 save, 2 copy, 3 black/white

    // State read by tests.
    const QImage& drawing() const { return pbcopy_; }  // pbcopy
    const QImage& shown() const;                       // pb
    int32_t backColour() const { return backColour_; }
    int32_t flakeColour() const { return flakeColour_; }
    bool blackWhite() const { return blackWhite_ != 0; }
    bool animating() const { return animating_ != 0; }
    int drawings() const { return drawings_; }
    QAction* button(int index) const;  // 1..3
    QCheckBox* cbHEX() const { return cbHEX_; }
    QCheckBox* cbSAVE() const { return cbSAVE_; }
    QSlider* slRMAX() const { return slRMAX_; }
    QSlider* slALPHA() const { return slALPHA_; }
    SnowDisplay* display() const { return pb_; }
    QString statusText() const;
    // A generator of a fixed seed, so a drawing repeats.
    void setRandom(std::unique_ptr<snow::Random> random) { random_ = std::move(random); }
    // Where automatic saves go ("" until set: the image folder).
    std::string autoSaveName() const;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void Snow_draw();
    void copySnowflake();
    // Writes the drawing as JPEG (quality 90), GIF or PNG (the background transparent);
    // false after a failure, whose reason is in `why`.
    bool writePicture(const std::string& file, int filterIndex, std::string& why);

    QToolBar* Toolbar1_ = nullptr;
    QAction* buttons_[3] = {};
    QCheckBox* cbHEX_ = nullptr;
    QCheckBox* cbSAVE_ = nullptr;
    QSlider* slRMAX_ = nullptr;
    QSlider* slALPHA_ = nullptr;
    SnowDisplay* pb_ = nullptr;
    QStatusBar* stb_ = nullptr;
    QLabel* status_ = nullptr;
    QImage pbcopy_;

    int32_t baseBackColour_ = 55 << 16;
    int32_t flakeColour_ = 0xFFFFFF;
    int32_t backColour_ = 55 << 16;
    int16_t blackWhite_ = 0;
    int16_t stopAnimation_ = 0;
    int16_t animating_ = 0;
    bool drawing_ = false;
    int drawings_ = 0;
    Qt::WindowStates lastState_ = Qt::WindowNoState;
    std::unique_ptr<snow::Random> random_;
};

// The type the generator's save dialog wrote last (1 JPEG, 2 GIF, 3 PNG), offered again.
struct SnowSaveState {
    int filterIndex = 1;
};
SnowSaveState& snowSaveState();

// Shows the generator over the owner, creating it when it is not open, and draws a flake.
frmSNOW* showSnowflakeGenerator(QWidget* owner);
// The open generator, or null.
frmSNOW* snowflakeGenerator();

}  // namespace exports::qt
