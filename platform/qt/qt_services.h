// installQtServices: the desktop services on Qt (dialogs, pointer, keys, shell).
#pragma once
#include <QString>

#include "platform/services.h"

class QWidget;

namespace platform::qt {
// Installs the Qt dialogs and desktop; call once after the QApplication exists.
void installQtServices();
// The system asks the program to end (a logout, a kill): every box open now is answered as
// its Esc answers it, and no box asked for from now on is shown (each gets that answer at
// once), so nothing waits for a user who is gone.
void answerBoxesForTermination();
// Boxes are shown again, as before the request to end (a test goes on as a fresh run).
void resetTermination();
// Escape filter: records Esc presses for the Esc poll and holds back other input while a
// computation runs (platform::Interruptible).
void installEscWatcher();
// The width a small window needs so the window manager does not clip its caption: the caption
// in the bold face title bars use, beside the title bar's icon and its three buttons.
int captionWidth(const QWidget& window, const QString& caption);
}  // namespace platform::qt
