// The desktop's watched programs: run in their folder with their arguments whole, and their
// ending reported on the user-interface thread with the exit code and the end of their output.
#include <QTemporaryDir>
#include <QtTest>

#include "platform/qt/qt_services.h"
#include "platform/services.h"

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::qt::installQtServices(); }
    void cleanupTestCase() {
        platform::installDialogs(nullptr);
        platform::installDesktop(nullptr);
    }

    void endingIsReportedWithCodeAndOutput() {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/a folder with blanks";
        QVERIFY(QDir().mkpath(folder));
        int code = -2;
        std::string output;
        const bool started = platform::desktop().startProgramWatched(
            "sh", {"-c", "pwd; echo \"$1\"; echo oops >&2; exit 3", "sh", "one argument, \"quoted\""},
            folder.toStdString(), [&](int c, const std::string& o) {
                code = c;
                output = o;
            });
        QVERIFY(started);
        QTRY_COMPARE_WITH_TIMEOUT(code, 3, 10000);
        QCOMPARE(QString::fromStdString(output),
                 QDir(folder).canonicalPath() + "\none argument, \"quoted\"\noops\n");
    }

    void programThatIsNotThereIsRefused() {
        bool called = false;
        QVERIFY(!platform::desktop().startProgramWatched("no-such-program-anywhere", {}, "/",
                                                          [&](int, const std::string&) { called = true; }));
        QTest::qWait(50);
        QVERIFY(!called);
    }

    void programThatCannotStartIsReportedAsFailed() {
        QTemporaryDir tmp;
        int code = 0;
        std::string output;
        // The folder it should run in is gone by the time it starts.
        QVERIFY(platform::desktop().startProgramWatched("true", {}, (tmp.path() + "/gone").toStdString(),
                                                         [&](int c, const std::string& o) {
                                                             code = c;
                                                             output = o;
                                                         }));
        QTRY_COMPARE_WITH_TIMEOUT(code, -1, 10000);
        QVERIFY(!output.empty());
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_qtest.moc"
