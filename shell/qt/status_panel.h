// StatusPanel: a panel of the main window's status line.
#pragma once
// A panel of the status line whose text may be longer than the panel is wide (a reason with
// a path in it): what does not fit is cut with "…", and resting the pointer on the panel
// shows the whole text, above the tooltip the program gave the panel.
#include <QLabel>

namespace shell::qt {

class StatusPanel : public QLabel {
    Q_OBJECT
  public:
    explicit StatusPanel(QWidget* parent = nullptr);
    // The text as the panel draws it: whole, or cut with "…" at the panel's width.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

  private:
    QRect textRect() const;
};

}  // namespace shell::qt
