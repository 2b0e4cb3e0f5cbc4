#include "platform/qt/qt_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "platform/desktop_apps.h"
#include "platform/qt/transfer_qt.h"

namespace platform::qt {
namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

class EscWatcher;

// The desktop's state: the system's request to end, Esc's watcher (installed once, on the
// application) and the busy spans open.
struct QtServiceState {
    bool terminating = false;  // the system has asked the program to end
    EscWatcher* esc = nullptr;
    int busy = 0;
};
QtServiceState g_state;

// What Esc (or the close button) answers a box of these buttons.
int escAnswer(int style) {
    switch (style & 7) {
        case vbOKCancel:
        case vbYesNoCancel:
        case vbRetryCancel:
        case vbYesNo:  // as Esc answers it: unanswered, which no caller takes for No
            return vbCancel;
        case vbAbortRetryIgnore:
            return vbAbort;
        default:
            return vbOK;
    }
}

// "Text (*.txt)|*.txt|All|*.*" as the common dialog took it, into Qt's ";;" form.
QString qtFilter(const std::string& filter, int index, QString* selected) {
    QStringList parts = q(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString item = q(filterCaption(parts[i].toStdString(), parts[i + 1].toStdString()));
        out << item;
        if (i / 2 + 1 == index && selected) *selected = item;
    }
    return out.join(";;");
}

// A box belongs to the splash while the splash is up: window managers keep splash windows
// above all others, and only a window that is transient for the splash goes over it.
QWidget* boxOwner() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::SplashScreen) return w;
    return QApplication::activeWindow();
}

class QtDialogs final : public Dialogs {
  public:
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        if (g_state.terminating) return escAnswer(style);
        QMessageBox box(boxOwner());
        box.setWindowTitle(title.empty() ? QStringLiteral("Habitor") : q(title));
        box.setText(q(prompt));
        switch (style & 0x70) {
            case vbCritical:
                box.setIcon(QMessageBox::Critical);
                break;
            case vbQuestion:
                box.setIcon(QMessageBox::Question);
                break;
            case vbExclamation:
                box.setIcon(QMessageBox::Warning);
                break;
            case vbInformation:
                box.setIcon(QMessageBox::Information);
                break;
        }
        using B = QMessageBox::StandardButton;
        std::vector<std::pair<B, int>> buttons;
        switch (style & 7) {
            case vbOKCancel:
                buttons = {{B::Ok, vbOK}, {B::Cancel, vbCancel}};
                break;
            case vbAbortRetryIgnore:
                buttons = {{B::Abort, vbAbort}, {B::Retry, vbRetry}, {B::Ignore, vbIgnore}};
                break;
            case vbYesNoCancel:
                buttons = {{B::Yes, vbYes}, {B::No, vbNo}, {B::Cancel, vbCancel}};
                break;
            case vbYesNo:
                buttons = {{B::Yes, vbYes}, {B::No, vbNo}};
                break;
            case vbRetryCancel:
                buttons = {{B::Retry, vbRetry}, {B::Cancel, vbCancel}};
                break;
            default:
                buttons = {{B::Ok, vbOK}};
        }
        for (auto& b : buttons) box.addButton(b.first);
        int def = (style & vbDefaultButton2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons[def].first);
        // Esc and the close button would otherwise count as No; a question left unanswered
        // is told apart by an answer of its own, which no button shows.
        if ((style & 7) == vbYesNo) {
            QAbstractButton* unanswered = box.addButton(B::Cancel);
            unanswered->hide();
            box.setEscapeButton(unanswered);
        }
        auto r = static_cast<B>(box.exec());
        if (g_state.terminating) return escAnswer(style);
        if (r == B::Cancel) return vbCancel;
        for (auto& b : buttons)
            if (b.first == r) return b.second;
        return buttons.back().second == vbCancel ? vbCancel : buttons.front().second;
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& def) override {
        if (g_state.terminating) return std::nullopt;
        QInputDialog box(QApplication::activeWindow());
        box.setInputMode(QInputDialog::TextInput);
        box.setWindowTitle(q(title));
        box.setLabelText(q(prompt));
        box.setTextValue(q(def));
        // The box's layout decides its least size, so the caption's width goes to the field.
        if (auto* field = box.findChild<QLineEdit*>()) {
            const QMargins m = box.layout() ? box.layout()->contentsMargins() : QMargins();
            field->setMinimumWidth(captionWidth(box, q(title)) - m.left() - m.right());
        }
        if (box.exec() != QDialog::Accepted || g_state.terminating) return std::nullopt;
        return box.textValue().toStdString();
    }
    bool openFile(FileDialog& d) override { return fileDialog(d, false); }
    bool saveFile(FileDialog& d) override { return fileDialog(d, true); }
    std::optional<long> chooseColor(long initial) override {
        if (g_state.terminating) return std::nullopt;
        QColor c(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
        QColor r = QColorDialog::getColor(c, QApplication::activeWindow());
        if (!r.isValid()) return std::nullopt;
        return static_cast<long>(r.red() | (r.green() << 8) | (r.blue() << 16));
    }

  private:
    bool fileDialog(FileDialog& d, bool save) {
        if (g_state.terminating) return false;
        QString selected;
        QString filter = qtFilter(d.filter, d.filterIndex, &selected);
        QString start = q(d.initDir);
        if (!d.fileName.empty())
            start = start.isEmpty() ? q(d.fileName) : start + "/" + q(d.fileName);
        // The dialog's own overwrite question would be about the typed name; the question is
        // asked below about the name that is really written, after the extension is added.
        QFileDialog::Options opts;
        if (save) opts |= QFileDialog::DontConfirmOverwrite;
        for (;;) {
            QString path =
                save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), q(d.title), start,
                                                    filter, &selected, opts)
                     : QFileDialog::getOpenFileName(QApplication::activeWindow(), q(d.title), start,
                                                    filter, &selected, opts);
            if (path.isEmpty() || g_state.terminating) return false;
            QStringList items = filter.split(";;");
            int idx = items.indexOf(selected);
            if (idx >= 0) d.filterIndex = idx + 1;
            std::string chosen = path.toStdString();
            if (save) chosen = withFilterExtension(chosen, d.filter, d.filterIndex, d.defaultExt);
            if (save && d.overwritePrompt && QFileInfo::exists(q(chosen))) {
                QString leaf = QFileInfo(q(chosen)).fileName();
                if (msgBox(leaf.toStdString() + " already exists.\nDo you want to replace it?",
                           vbYesNo | vbExclamation, d.title) != vbYes) {
                    start = q(chosen);
                    continue;
                }
            }
            d.fileName = chosen;
            return true;
        }
    }
};

// Watches the application's events for Esc, and, while a computation holds the input, keeps
// the user's other input away from the windows it is computing for.
class EscWatcher final : public QObject {
  public:
    bool pressed = false;
    bool holding = false;
    // The modal window that was up when the computation began (the add-face dialog, say) is
    // held back like the main window; a box the computation itself opens is not.
    QPointer<QWidget> baseModal;
    QPointer<QWidget> closeRequested;
    QElapsedTimer sinceEvents;

    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
                    !answersAWindow(watched)) {
                    pressed = true;
                    return holding;
                }
                return holding && heldBack(watched);
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::Drop:
            case QEvent::TouchBegin:
            case QEvent::TabletPress:
                return holding && heldBack(watched);
            case QEvent::Close: {
                auto* w = qobject_cast<QWidget*>(watched);
                if (!holding || !w || !w->isWindow() || !heldBack(watched)) return false;
                // Only a window the user can ask to close counts: a tool tip closing as the
                // pointer moves on (the distance slider shows one while it is dragged) is no
                // request to stop, and it must be let go.
                if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) return false;
                // The computation stops at its next poll; the window closes after it.
                closeRequested = w;
                pressed = true;
                e->ignore();
                return true;
            }
            default:
                return false;
        }
    }

  private:
    // A box, a dialog of its own or an open menu takes Esc as its answer: it stops nothing.
    bool answersAWindow(QObject* watched) const {
        if (QApplication::activePopupWidget()) return true;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != baseModal) return true;
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* top = w ? w->window() : nullptr;
        return top && top != baseModal && qobject_cast<QDialog*>(top) != nullptr;
    }
    bool heldBack(QObject* watched) const {
        // Input reaches widgets through their windows; it is held back at the widget.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // A box opened while computing (an error message) still takes its answer.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != baseModal && (w == modal || modal->isAncestorOf(w))) return false;
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && (w == popup || popup->isAncestorOf(w))) return false;
        return true;
    }
};

class QtDesktop final : public Desktop {
  public:
    // Busy spans nest: a step that is busy on its own (a snapshot inside an export) leaves
    // the pointer busy until the outermost span ends. An end without a start changes nothing.
    void setBusy(bool on) override {
        int& busy = g_state.busy;
        if (on) {
            if (busy++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (busy > 0 && --busy == 0) {
            QApplication::restoreOverrideCursor();
        }
    }
    bool escDown() override {
        EscWatcher* esc = g_state.esc;
        if (!esc) return false;
        // The poll is asked in the middle of long runs: the key (or a close request, or a
        // termination signal) has to arrive first, and the window repaints meanwhile. Often
        // enough for the hand, not so often that the computation slows down.
        if (!esc->sinceEvents.isValid() || esc->sinceEvents.elapsed() >= kEventInterval) {
            QApplication::processEvents();
            esc->sinceEvents.start();
        }
        bool p = esc->pressed;
        esc->pressed = false;
        return p;
    }
    void clearEsc() override {
        if (g_state.esc) g_state.esc->pressed = false;
    }
    void holdInput(bool on) override {
        EscWatcher* esc = g_state.esc;
        if (!esc) return;
        esc->holding = on;
        if (on) {
            esc->baseModal = QApplication::activeModalWidget();
            esc->closeRequested = nullptr;
            esc->sinceEvents.invalidate();
            return;
        }
        esc->baseModal = nullptr;
        if (QWidget* w = esc->closeRequested) {
            esc->closeRequested = nullptr;
            QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
        }
    }
    void processEvents() override { QApplication::processEvents(); }
    void pause(double seconds) override {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < seconds * 1000.0) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    std::string openWithAssociated(const std::string& pathOrUrl) override {
        if (!isOpenableTarget(pathOrUrl))
            return "Only files and http, https or file addresses are opened.";
        const QUrl url(q(pathOrUrl));
        const QString scheme = url.scheme().toLower();
        std::string target = pathOrUrl;
        std::vector<std::string> types;
        QString kind;
        if (scheme == "http" || scheme == "https") {
            types = {"x-scheme-handler/" + scheme.toStdString()};
            kind = scheme + " addresses";
        } else {
            const QFileInfo file(scheme == "file" ? url.toLocalFile() : q(pathOrUrl));
            if (!file.exists()) return "The file does not exist.";
            // The program may run in another folder: it gets the whole path.
            target = file.absoluteFilePath().toStdString();
            const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
            if (type.name() == "inode/directory")
                kind = "folders";
            else
                kind = (type.comment().isEmpty() ? QString() : type.comment() + " ") + "files (" +
                       type.name() + ")";
            types.push_back(type.name().toStdString());
            for (const QString& alias : type.aliases()) types.push_back(alias.toStdString());
            // Every type is a kind of plain bytes; a program for those (a hex editor) is no
            // way to show the user a document.
            for (const QString& parent : type.allAncestors())
                if (parent != "application/octet-stream") types.push_back(parent.toStdString());
        }
        const auto command = desktopOpenCommand(types, target, XdgFolders::fromEnvironment());
        if (!command) return "No program on this desktop opens " + kind.toStdString() + ".";
        QStringList args;
        for (size_t i = 1; i < command->argv.size(); ++i) args << q(command->argv[i]);
        // Started on its own: it outlives this program, and its end is its own affair.
        if (!QProcess::startDetached(q(command->argv.front()), args, q(command->workingDir)))
            return "Its program (" + command->appName + ") could not be started.";
        return {};
    }
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        QString exe = QStandardPaths::findExecutable(q(program));
        if (exe.isEmpty()) return false;
        QStringList a;
        for (auto& s : args) a << q(s);
        return QProcess::startDetached(exe, a);
    }
    bool startProgramIn(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workingDir) override {
        QString exe = QStandardPaths::findExecutable(q(program));
        if (exe.isEmpty()) return false;
        QStringList a;
        for (auto& s : args) a << q(s);
        return QProcess::startDetached(exe, a, q(workingDir));
    }
    bool startProgramWatched(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workingDir, ProgramFinished finished) override {
        QString exe = QStandardPaths::findExecutable(q(program));
        if (exe.isEmpty()) return false;
        // No parent: a program still running when Habitor ends is left to finish its work.
        auto* p = new QProcess;
        QStringList a;
        for (auto& s : args) a << q(s);
        p->setProgram(exe);
        p->setArguments(a);
        p->setWorkingDirectory(q(workingDir));
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardInputFile(QProcess::nullDevice());
        auto tail = std::make_shared<QByteArray>();
        auto keep = [p, tail] {
            tail->append(p->readAll());
            constexpr qsizetype kTail = 16384;
            if (tail->size() > kTail) tail->remove(0, tail->size() - kTail);
        };
        auto done = std::make_shared<bool>(false);
        auto report = [p, tail, keep, done, finished](int code) {
            if (*done) return;
            *done = true;
            keep();
            if (finished) finished(code, tail->toStdString());
            p->deleteLater();
        };
        QObject::connect(p, &QProcess::readyRead, p, keep);
        QObject::connect(p, &QProcess::finished, p,
                         [report](int code, QProcess::ExitStatus status) {
                             report(status == QProcess::NormalExit ? code : -1);
                         });
        QObject::connect(p, &QProcess::errorOccurred, p, [report, tail](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;
            tail->append("The program could not be started.");
            report(-1);
        });
        p->start();
        return true;
    }
    int twipsPerPixelX() override { return twips(); }
    int twipsPerPixelY() override { return twips(); }

  private:
    static int twips() {
        QScreen* s = QApplication::primaryScreen();
        double dpi = s ? s->logicalDotsPerInch() : 96.0;
        int t = static_cast<int>(1440.0 / (dpi > 0 ? dpi : 96.0) + 0.5);
        return t > 0 ? t : 15;
    }
    static constexpr qint64 kEventInterval = 20;  // ms
};

}  // namespace

void installEscWatcher() {
    if (g_state.esc) return;
    g_state.esc = new EscWatcher;
    qApp->installEventFilter(g_state.esc);
}

int captionWidth(const QWidget& window, const QString& caption) {
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(caption) + 4 * (fm.height() + 8) + 24;
}

void answerBoxesForTermination() {
    g_state.terminating = true;
    // Nested boxes close from the top down; a window that refuses to close ends the round.
    QWidget* last = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == last) break;
        last = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

void resetTermination() {
    g_state.terminating = false;
}

void installQtServices() {
    static QtDialogs dialogs;
    static QtDesktop desktop;
    installDialogs(&dialogs);
    installDesktop(&desktop);
    installEscWatcher();
    installQtTransfer();
}

}  // namespace platform::qt
