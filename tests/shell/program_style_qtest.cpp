// The program's style: what Fusion draws, with the program's own chevrons on the overflow
// buttons. (Whether the style's image files bring Qt's image plugins into the start is
// measured by the start benchmark, not asserted here.)
#include <QCheckBox>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "shell/qt/icons.h"
#include "shell/qt/program_style.h"

using shell::qt::ProgramStyle;

namespace {

QImage groupBox(QStyle* style, const QString& title, bool checkable) {
    QGroupBox box(title);
    box.setStyle(style);
    box.setCheckable(checkable);
    auto* layout = new QVBoxLayout(&box);
    auto* inside = new QCheckBox("inside");
    inside->setStyle(style);
    layout->addWidget(inside);
    box.resize(220, 110);
    return box.grab().toImage();
}

}  // namespace

class ProgramStyleTest : public QObject {
    Q_OBJECT

  private slots:
    // A window with a menu bar, a toolbar and a group box, shown and drawn, its overflow
    // buttons with the program's chevrons.
    void aWindowIsDrawnWithTheProgramsChevrons() {
        QApplication::setStyle(new ProgramStyle(QStringLiteral("fusion")));
        QMainWindow w;
        w.menuBar()->addMenu("File");
        w.addToolBar("Tools")->addAction("New");
        auto* box = new QGroupBox("Unit Cell");
        new QVBoxLayout(box);
        box->layout()->addWidget(new QCheckBox("Auto-load File"));
        w.setCentralWidget(box);
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.grab().toImage().isNull());
        const QIcon ext =
            QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QCOMPARE(ext.pixmap(16).toImage(), shell::qt::extensionIcon(true).pixmap(16).toImage());
    }

    // Group boxes look exactly as Fusion's: with a title, without one, with a tick box.
    void groupBoxesAreFusionsToTheLastPixel() {
        ProgramStyle ours(QStringLiteral("fusion"));
        std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
        QVERIFY(fusion);
        struct Case {
            const char* title;
            bool checkable;
        };
        for (const Case& c : {Case{"Unit Cell", false}, Case{"", false}, Case{"Options", true}}) {
            const QImage mine = groupBox(&ours, c.title, c.checkable);
            const QImage theirs = groupBox(fusion.get(), c.title, c.checkable);
            QVERIFY2(mine == theirs, c.title);
        }
    }
};

QTEST_MAIN(ProgramStyleTest)
#include "program_style_qtest.moc"
