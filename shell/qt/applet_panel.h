// AppletPanel: the "Applet Options" side page.
#pragma once
// The "Applet Options" side page: the applet's size, the page's colours and background
// picture, the animate-at-start switch and the annotation. Its controls hold the user's
// working values; exports::appletOptions() holds what was applied, which the page writer reads.
#include <QObject>
#include <QString>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shell {
struct StoredSettings;
}

namespace shell::qt {

class frmQV4;

class AppletPanel : public QObject {
    Q_OBJECT
  public:
    explicit AppletPanel(frmQV4* window);

    // "Apply": options taken over, the preview page written and shown.
    void btHTM_Click();
    // Copies the controls into exports::appletOptions() (the background picture name excepted).
    // False when a size was refused (the user has been told); the applied size then stays.
    bool getAppletOptions();
    void lbHTM_Click(int index);
    void imgHTM_Click();
    // Shows the stored values ("HTM1" texts as stored, the flags, colours, picture).
    void fillFromSettings(const StoredSettings& s);

    QLineEdit* tfHTM[2] = {};
    QPushButton* btHTM = nullptr;
    QCheckBox* optHTM[2] = {};
    QLabel* lbHTM[4] = {};
    QLabel* imgHTM = nullptr;
    QPlainTextEdit* taHTM = nullptr;

  private:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // By value: the path may be pendingPicture_, which this clears.
    bool showPicture(QString path);
    frmQV4* w_;
    // The stored background picture, read when the page first shows it.
    QString pendingPicture_;
};

AppletPanel* appletPanel();
void connectAppletPanel(frmQV4* window);

}  // namespace shell::qt
