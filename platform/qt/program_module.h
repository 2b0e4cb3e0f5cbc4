// ProgramModule: a module built beside the program, loaded when first needed.
#pragma once
// A module built beside the program (the web engine's, the network's), loaded the first time
// it is needed. It stays loaded for the rest of the run.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

namespace platform::qt {

// One module and what became of its loading: tried once, on first use. Its one user keeps it
// for the run; a test makes one of its own.
struct ProgramModule {
    ProgramModule(const char* moduleFile, const char* entryPoint)
        : file(moduleFile), entry(entryPoint) {}
    const char* file;   // the module's name beside the program, or an absolute path
    const char* entry;  // the entry point the program calls
    bool tried = false;
    QFunctionPointer function = nullptr;
    QString why;  // why it could not be loaded, for the user
};

// The module's entry point, loading the module the first time; null with module.why set when
// it cannot be had. Loading is not tried again.
inline QFunctionPointer programModuleEntry(ProgramModule& module) {
    if (module.tried) return module.function;
    module.tried = true;
    const QString file = QString::fromUtf8(module.file);
    // The library stays loaded when this object goes: a QLibrary unloads only when asked to.
    QLibrary library(
        QFileInfo(file).isAbsolute() ? file : QCoreApplication::applicationDirPath() + "/" + file);
    if (!library.load()) {
        module.why = library.errorString();
        return nullptr;
    }
    module.function = library.resolve(module.entry);
    // Qt gives no reason of its own for a missing symbol.
    if (!module.function)
        module.why = QStringLiteral(
                         "%1 has no entry point %2: it is not a module of this "
                         "program, or one of another version of it")
                         .arg(library.fileName(), QString::fromUtf8(module.entry));
    return module.function;
}

}  // namespace platform::qt
