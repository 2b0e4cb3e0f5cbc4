// testing_focus: keys sent where the keyboard focus is.
#pragma once
// Keys in the window tests go where the keyboard focus is, and the windows of tests running
// beside them on the same display may take the activation at any time.

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testing_focus {

// The widget's window is active and the widget holds the keyboard focus, as after the user
// clicked it. Another window may have taken the activation meanwhile: it is asked back until
// it comes.
inline bool focusOn(QWidget* widget) {
    QWidget* window = widget->window();
    for (int attempt = 0; attempt < 5; ++attempt) {
        window->raise();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 2000)) continue;
        widget->setFocus(Qt::MouseFocusReason);
        if (QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }, 1000))
            return true;
    }
    return false;
}

}  // namespace testing_focus
