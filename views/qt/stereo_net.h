// StereoNetPage, StereoNetPicture: the "Stereographic Net" side page.
#pragma once
// The "Stereographic Net" side page: the net picture pbSP, the background picture imgSP,
// the check boxes optSP(0..3) and the option buttons rbSP(0..2), and their handlers.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <functional>

#include "views/wulff_math.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace views {

// A shaded sphere on white, 237 x 237 pixels: the net's rim.
QImage stereoBackgroundPicture();

// The net picture. Its background picture holds the cached net; the persistent image is what
// persistent drawing goes into; the shown picture takes the poles drawn over it.
class StereoNetPicture : public QWidget, public mWULFF::NetSurface {
    Q_OBJECT
  public:
    explicit StereoNetPicture(QWidget* parent = nullptr);

    QImage backgroundSource;  // what layBackgroundPicture lays (the picture of imgSP)
    // Makes backgroundSource when it is first laid: most runs never show the net.
    std::function<QImage()> makeBackground;
    // What the picture shows now.
    const QImage& shown() const { return persistent_ ? image_ : screen_; }
    const QImage& persistentImage() const { return image_; }
    bool persistent() const { return persistent_; }

    // NetSurface
    float width() const override { return static_cast<float>(QWidget::width()); }
    float height() const override { return static_cast<float>(QWidget::height()); }
    std::string tag() const override { return tag_; }
    void setTag(const std::string& t) override { tag_ = t; }
    void setForeColor(int32_t c) override { fore_ = c; }
    int32_t foreColor() const override { return fore_; }
    void setFillTransparent(bool on) override { fillTransparent_ = on; }
    void setFillColor(int32_t c) override { fillColour_ = c; }
    void setDotted(bool on) override { dotted_ = on; }
    void setPersistent(bool on) override;
    void layBackgroundPicture() override;
    void takeImageAsBackground() override { picture_ = image_; }
    void cls() override;
    void clipEllipse(int left, int top, int right, int bottom) override;
    void clipRect(int left, int top, int right, int bottom) override;
    void releaseClip() override { clip_ = QRegion(); }
    int32_t getPixel(int x, int y) override;
    void setPixel(int x, int y, int32_t c) override;
    void line(float x1, float y1, float x2, float y2, int32_t colour) override;
    void circle(float x, float y, float r, int32_t colour) override;
    void text(int x, int y, const std::string& s) override;

  signals:
    void DblClick();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    QImage& target();
    void ensureImages();
    bool inClip(int x, int y) const;

    QImage picture_, image_, screen_;
    std::string tag_;
    int32_t fore_ = 0, fillColour_ = 0;
    bool fillTransparent_ = true, dotted_ = false, persistent_ = false;
    QRegion clip_;
};

class StereoNetPage : public QObject {
    Q_OBJECT
  public:
    // Creates the page's controls inside fr4 (the side frame of page 5).
    explicit StereoNetPage(QWidget* fr4, QObject* parent = nullptr);

    StereoNetPicture* pbSP() const { return pbSP_; }
    QCheckBox* optSP(int i) const { return optSP_[static_cast<size_t>(i)]; }
    QRadioButton* rbSP(int i) const { return rbSP_[static_cast<size_t>(i)]; }

    void optSP_Click(int index);
    void rbSP_Click(int index);
    void pbSP_DblClick();
    void WULFF_draw();

  private:
    QPointer<StereoNetPicture> pbSP_;
    QLabel* imgSP_ = nullptr;
    std::array<QCheckBox*, 4> optSP_{};
    std::array<QRadioButton*, 3> rbSP_{};
};

}  // namespace views
