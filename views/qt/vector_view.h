// VectorView, VectorPicture: the vector view and its picture pb1.
#pragma once
// The vector view's picture pb1 (a widget showing a persistent 32-bit image) and the main
// window's vector view object with pb1's handlers: a drag on pb1 turns the scene as a drag on
// the 3D canvas does, and each move draws one frame.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "views/hidden_line_raster.h"

namespace views {

class VectorPicture : public QWidget, public VectorSurface {
    Q_OBJECT
  public:
    explicit VectorPicture(QWidget* parent = nullptr);

    // "M" while a mouse button is held on the picture, else empty.
    QString tag;
    // Background colour as a program colour (red in the low byte).
    // It is the palette's window colour, so whoever sets that sets the view's background.
    void setBackColor(int32_t colour);
    int32_t backColor() const;
    const QImage& image() const { return image_; }
    bool persistent() const { return persistent_; }

    // VectorSurface
    float innerWidth() const override { return static_cast<float>(width()); }
    float innerHeight() const override { return static_cast<float>(height()); }
    void clearToBackground() override;
    int32_t getBitmapBits(int32_t bytes, uint32_t* buffer) override;
    void setBitmapBits(int32_t bytes, const uint32_t* buffer) override;
    void textOut(int x, int y, const std::string& text) override;
    void repaint() override { update(); }

  signals:
    void Click();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QImage image_;
    bool persistent_ = false;
};

class VectorView : public QObject {
    Q_OBJECT
  public:
    // mainCanvas: the main window's 3D canvas (glxCtl1), whose handlers a drag on pb1 drives.
    VectorView(VectorPicture* pb1, QWidget* mainCanvas, QObject* parent = nullptr);

    clHiddenLine vectorView;
    VectorPicture* pb1() const { return pb1_; }

    void pb1_Click();
    void pb1_MouseDown(int button, int shift, float x, float y);
    void pb1_MouseMove(int button, int shift, float x, float y);
    void pb1_MouseUp(int button, int shift, float x, float y);
    // Draws a frame when no button is held on pb1 and pb1 is shown (the scene's redraw
    // while its canvas is hidden).
    void Display2();
    // The "Vector Graphics" page selected: scene background, pb1 shown, one frame.
    void showPage(int32_t background);
    void hidePage();

  private:
    QPointer<VectorPicture> pb1_;
    QPointer<QWidget> canvas_;
};

}  // namespace views
