// The menus from the keyboard, as on every Linux desktop, in the real main window: each menu and
// item has an access key of its own in its menu, Alt with it (or F10 and the arrows) reaches
// every command, and Alt with a letter never types into a field.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "keyboard_focus.h"
#include "window_fixture.h"

using windowtest::Window;

namespace {

// The caption as the menu shows it: the access key's mark gone, "&&" a plain '&'.
QString shown(QString text) {
    text.replace("&&", QChar(0xE000));
    text.remove('&');
    return text.replace(QChar(0xE000), '&');
}

// Every item of menu (and of the menus below it) that the user can see or reach: a shared
// access key, or none, is a fault, named with the menu's path.
void checkAccessKeys(const QString& path, const QList<QAction*>& actions, QStringList& faults) {
    std::map<QKeySequence, QString> keys;
    for (QAction* a : actions) {
        if (a->isSeparator() || a->objectName() == "mnuMSG") continue;
        if (!a->isVisible() && a->text().isEmpty()) continue;  // an unused History entry
        const QString where = path + " > " + shown(a->text());
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (key.isEmpty())
            faults << where + ": no access key";
        else if (!keys.emplace(key, where).second)
            faults << where + ": " + key.toString() + " as " + keys[key];
        if (a->menu()) checkAccessKeys(where, a->menu()->actions(), faults);
    }
}

// The key a step names: "Alt+F", "F10", "Right", "P".
void press(QWidget* at, const QString& step) {
    const QKeySequence k(step);
    QTest::keyClick(at, Qt::Key(k[0].key()), k[0].keyboardModifiers());
}

}  // namespace

class MenuKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;

    QWidget* field(const QString& name) {
        if (name == "face table cell") {
            win->press(2, 5);
            return win->ed->controls().tfGRID;
        }
        return win->w->control(name.toStdString());
    }

  private slots:
    void init() { win = std::make_unique<Window>(); }
    void cleanup() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        win.reset();
    }

    void everyItemHasAnAccessKeyOfItsOwnInItsMenu() {
        // History as it shows files, one of them named with an '&'.
        std::vector<std::string> history;
        for (int i = 1; i <= 10; ++i)
            history.push_back(std::to_string(i) + (i == 3 ? ". Rock & Salt.hbr" : ". Quartz.hbr"));
        win->w->showHistory(history);
        QStringList faults;
        checkAccessKeys("menu bar", win->w->menuBar()->actions(), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // The menu bar's own keys, and History's entries as they were written.
        QStringList bar;
        for (QAction* a : win->w->menuBar()->actions())
            if (a->menu()) bar << QKeySequence::mnemonic(a->text()).toString();
        QCOMPARE(bar.join(' '), QString("Alt+F Alt+E Alt+V Alt+O Alt+S Alt+A Alt+H"));
        QCOMPARE(shown(win->w->menuAction("mnu5(2)")->text()), QString("3. Rock & Salt.hbr"));
        QCOMPARE(QKeySequence::mnemonic(win->w->menuAction("mnu5(9)")->text()).toString(),
                 QString("Alt+0"));
    }

    // Each step goes where the user's key goes: the first to the field with the focus, the
    // others to the menu open at the time. The item reached runs its command.
    void theKeysReachTheCommands_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("item");
        QTest::newRow("POV-Ray export from the title") << "tfTIT"
                                                       << "Alt+F 3 P"
                                                       << "mnuE3D(2)";
        QTest::newRow("PNG export from the face table") << "grid1"
                                                        << "Alt+F 2 P"
                                                        << "mnuE2D(3)";
        QTest::newRow("PDF export from the 3D view") << "glxCtl1"
                                                     << "Alt+F 2 A"
                                                     << "mnuE2D(4)";
        QTest::newRow("Paste from a cell field") << "tfUC(0)"
                                                 << "Alt+E P"
                                                 << "mnu2(16)";
        QTest::newRow("Snowflakes from the title") << "tfTIT"
                                                   << "Alt+V S"
                                                   << "mnu3(10)";
        QTest::newRow("Convert from the face table") << "grid1"
                                                     << "Alt+O C"
                                                     << "mnu4(7)";
        QTest::newRow("Clear History from the title") << "tfTIT"
                                                      << "Alt+S C"
                                                      << "mnu5(11)";
        QTest::newRow("About from the 3D view") << "glxCtl1"
                                                << "Alt+H A"
                                                << "mnu6(6)";
        QTest::newRow("Edit URL List from the title") << "tfTIT"
                                                      << "Alt+H L E"
                                                      << "mnuLINK(10)";
        QTest::newRow("F10 and the arrows to Options") << "tfTIT"
                                                       << "F10 Right Right Right I"
                                                       << "mnu4(2)";
        QTest::newRow("F10 and the arrows to Help") << "grid1"
                                                    << "F10 Left Return"
                                                    << "mnu6(0)";
    }
    void theKeysReachTheCommands() {
        QFETCH(QString, from);
        QFETCH(QString, keys);
        QFETCH(QString, item);
        QAction* target = win->w->menuAction(item.toStdString());
        QVERIFY(target);
        // The command itself is tested where it belongs; here it is only counted.
        QObject::disconnect(target, &QAction::triggered, nullptr, nullptr);
        int ran = 0;
        QObject::connect(target, &QAction::triggered, [&ran] { ++ran; });
        QWidget* start = field(from);
        QVERIFY(testing_focus::focusOn(start));
        const QStringList steps = keys.split(' ');
        press(start, steps[0]);
        for (int i = 1; i < steps.size(); ++i) {
            QWidget* menu = QApplication::activePopupWidget();
            QVERIFY2(menu, qPrintable("no menu open for " + steps[i]));
            press(menu, steps[i]);
        }
        QCOMPARE(ran, 1);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // Alt with a letter opens the menu that letter names, or does nothing; the field keeps its
    // text and the document is not edited.
    void altWithALetterNeverTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+F in the title") << "tfTIT" << int(Qt::Key_F) << "mnu10";
        QTest::newRow("Alt+Q in the title") << "tfTIT" << int(Qt::Key_Q) << "";
        QTest::newRow("Alt+A in the title, Applets hidden") << "tfTIT" << int(Qt::Key_A) << "";
        QTest::newRow("Alt+H in a cell field") << "tfUC(1)" << int(Qt::Key_H) << "mnu60";
        QTest::newRow("Alt+Z in a cell field") << "tfUC(1)" << int(Qt::Key_Z) << "";
        QTest::newRow("Alt+O in a face table cell")
            << "face table cell" << int(Qt::Key_O) << "mnu40";
        QTest::newRow("Alt+7 in a face table cell") << "face table cell" << int(Qt::Key_7) << "";
    }
    void altWithALetterNeverTypes() {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(QString, menu);
        win->open("SampleSetA/Garnet.hbr");
        const std::string row = win->cell(2, 5);
        QWidget* f = field(name);
        QVERIFY(testing_focus::focusOn(f));
        const QString before = f->property("text").toString();
        QTest::keyClick(f, Qt::Key(key), Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        QCOMPARE(popup ? popup->objectName() : QString(), menu);
        if (popup) QTest::keyClick(popup, Qt::Key_Escape);
        QCOMPARE(f->property("text").toString(), before);
        if (name == "face table cell") QTest::keyClick(f, Qt::Key_Return);
        QCOMPARE(win->cell(2, 5), row);
        win->prompts();
        win->choose("mnu1(0)");  // New asks first only for an edited document
        QCOMPARE(win->prompts(), std::vector<std::string>());
    }
};

QTEST_MAIN(MenuKeysTest)
#include "menu_keys_gltest.moc"
