// dlgUPDATE: the Help menu, its update check dialog and the about box.
#pragma once
// The Help menu: the manual, the update check with its dialog, and the about box.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace shell::qt {

class frmQV4;

// The update check's answer: the fetched notes and the verdict.
class dlgUPDATE : public QDialog {
    Q_OBJECT
  public:
    explicit dlgUPDATE(QWidget* owner = nullptr);
    // Shows the text (CR LF or LF line ends) and names the running version in the caption.
    void setText(const std::string& text);

    QPlainTextEdit* ta = nullptr;
    QPushButton* cmdNextTip = nullptr;  // "Open Webpage for Download"
    QPushButton* cmdOK = nullptr;       // "Close"
};

// Help "Check for Update": fetches the version file and shows the dialog over owner.
void checkUpdate(QWidget* owner);
// Help "Contents": the manual installed with the program, in the desktop's browser, or on
// the Web tab when the desktop has none.
void showHelp(int topic);

void connectHelpMenu(frmQV4* window);

}  // namespace shell::qt
