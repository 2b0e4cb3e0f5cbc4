#pragma once
// A module built beside the program (the web engine's, the network's), loaded the first time
// it is needed. It stays loaded for the rest of the run.
#include <QCoreApplication>
#include <QLibrary>
#include <QString>

namespace platform::qt {

// The module's entry point, or null with *why set to the loader's reason.
inline QFunctionPointer programModuleEntry(const char* module, const char* entry, QString* why) {
    auto* library = new QLibrary(QCoreApplication::applicationDirPath() + "/" + module);
    const QFunctionPointer f = library->resolve(entry);
    if (!f && why) *why = library->errorString();
    return f;
}

}  // namespace platform::qt
