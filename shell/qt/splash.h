#pragma once
// The start-up picture: a frameless window with the program's name, shown while the
// program prepares its folders and main window.
#include <QWidget>

namespace shell::qt {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace shell::qt
