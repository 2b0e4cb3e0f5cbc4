// frmSplash: the splash and about window.
#pragma once
// The splash and about window: a picture, the program's name, its version and the maker's
// notice line. The name and the text lines open the maker's web site, "[x]" closes the
// window, and a press on its own surface drags it. Without an owner it is the start-up
// splash; with one it is the about box.
#include <QDialog>
#include <QLabel>
#include <QPoint>

namespace shell::qt {

// A label that takes its mouse presses (so they never drag the window under it) and reports
// a click.
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class frmSplash : public QDialog {
    Q_OBJECT
  public:
    explicit frmSplash(QWidget* owner = nullptr);

    // The notice line as the window shows it in a given year.
    static QString noticeText(int year);

    ClickLabel* Image1 = nullptr;
    ClickLabel* Label9 = nullptr;  // "Habitor"
    ClickLabel* Label6[3] = {};    // [1] notice line, [2] version line
    ClickLabel* Label2 = nullptr;  // "[x]"

  protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void Form_Load();
    QPoint dragOffset_;
    bool dragging_ = false;
};

// Help, "About": the about box over owner, modal, unless the start-up splash is still up.
void showAbout(QWidget* owner);
// The splash or about window now on screen (null when none).
frmSplash* shownSplash();

}  // namespace shell::qt
