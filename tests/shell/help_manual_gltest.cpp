// The manual installed beside the program names every command a user can reach in the running
// main window: each item of its menus with its shortcut, each toolbar button by its tooltip and
// each tab. A command added to the window without a word in the manual fails here.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>

#include "window_fixture.h"

using windowtest::Window;

namespace {

// The manual as a reader sees it: the text without its markup, blanks and line ends as one blank.
QString manualText() {
    QFile f(QCoreApplication::applicationDirPath() + "/help/habitor.html");
    if (!f.open(QIODevice::ReadOnly)) return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    return doc.toPlainText().simplified();
}

// "Name" of every item under the menu, by its path ("File > 3D Export > VRML2 (*.wrl)").
void collect(QMenu* menu, const QString& path, std::vector<std::pair<QString, QAction*>>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString caption = a->text().remove('&').trimmed();
        if (a->menu()) {
            collect(a->menu(), path + " > " + caption, out);
            continue;
        }
        out.emplace_back(path + " > " + caption, a);
    }
}

}  // namespace

class HelpManualTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;
    QString manual;

  private slots:
    void initTestCase() {
        manual = manualText();
        QVERIFY(manual.contains("Habitor"));
    }
    void init() { win = std::make_unique<Window>(); }
    void cleanup() { win.reset(); }

    void namesEveryMenuItemAndItsShortcut() {
        std::vector<std::pair<QString, QAction*>> items;
        for (QAction* top : win->w->menuBar()->actions())
            if (top->menu()) collect(top->menu(), top->text().remove('&'), items);
        QVERIFY(items.size() > 60);
        QStringList missing;
        for (const auto& [path, a] : items) {
            const QString id = a->objectName();
            // The recent files are named by the files themselves.
            if (QRegularExpression("^mnu5\\([0-9]\\)$").match(id).hasMatch()) continue;
            const QString caption = a->text().remove('&').trimmed();
            if (!manual.contains(caption)) missing << path;
            const QString keys = a->shortcut().toString();
            if (!keys.isEmpty() && !manual.contains(keys)) missing << path + " (" + keys + ")";
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not in the manual: " + missing.join("; ")));
    }

    void namesEveryToolbarButtonAndTab() {
        QStringList missing;
        int buttons = 0;
        for (QAction* a : win->w->toolbar()->actions()) {
            if (a->isSeparator() || !a->objectName().startsWith("tb1(")) continue;
            ++buttons;
            const QString tip = a->toolTip().trimmed();
            if (!manual.contains(tip)) missing << tip;
        }
        QCOMPARE(buttons, 18);
        for (QTabWidget* strip : {win->w->sideTabStrip(), win->w->displayTabStrip()})
            for (int i = 0; i < strip->count(); ++i)
                if (!manual.contains(strip->tabText(i).remove('&'))) missing << strip->tabText(i);
        QVERIFY2(missing.isEmpty(), qPrintable("not in the manual: " + missing.join("; ")));
    }

    // What the user can reach without a menu item of its own.
    void describesTheRest() {
        // The twin options are the crystal-axes button's right click, which its tooltip tells.
        const QString axes = win->w->toolAction(19)->toolTip();
        QVERIFY2(axes.contains("R-Twinning Options"), qPrintable(axes));
        for (const char* words :
             {"Twinning Options", "right click on the \"Toggle Crystal Axes\" button", "F11",
              "Vector", "Image browser", "Snowflake Generator", "PNG", "PDF", "Esc", "Cancel"})
            QVERIFY2(manual.contains(words), words);
    }
};

QTEST_MAIN(HelpManualTest)
#include "help_manual_gltest.moc"
