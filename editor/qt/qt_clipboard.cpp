/*
 * Carries text as UTF-8 between the editor and the desktop clipboard; without a clipboard, reading
 * gives an empty string while writing raises an error.
 */
#include "editor/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/errors.h"

namespace mQV4EDITOR {

std::string QtClipboard::text() {
    auto* cb = QGuiApplication::clipboard();
    return cb ? cb->text().toStdString() : std::string();
}

void QtClipboard::setText(const std::string& text) {
    auto* cb = QGuiApplication::clipboard();
    if (!cb) err::raise(err::InvalidCall, "Clipboard not available");
    cb->clear();
    cb->setText(QString::fromStdString(text));
}

}  // namespace mQV4EDITOR
