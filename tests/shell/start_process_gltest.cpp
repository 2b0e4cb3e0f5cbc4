// The program itself, started as the user starts it: a settings file that a previous run left
// with values beyond any number, and scratch files of a run that was killed during a save.
// It must come up, clear what the killed run left, and end normally when asked to.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include <filesystem>


namespace fs = std::filesystem;

namespace {

QString exeFolder() { return QString::fromStdString(fs::canonical("/proc/self/exe").parent_path().string()); }

void put(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// True once the X server shows a window of that title made by that process (other tests may
// show windows of the same title on the same display).
bool windowShownBy(qint64 pid, const QString& title) {
    QProcess tree;
    tree.start("xwininfo", {"-root", "-tree"});
    if (!tree.waitForFinished(10000)) return false;
    for (const QString& line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
        if (!line.contains("\"" + title + "\"")) continue;
        const QString id = line.trimmed().section(' ', 0, 0);
        QProcess prop;
        prop.start("xprop", {"-id", id, "_NET_WM_PID"});
        if (prop.waitForFinished(10000) &&
            QString::fromUtf8(prop.readAllStandardOutput()).trimmed().endsWith("= " + QString::number(pid)))
            return true;
    }
    return false;
}

}  // namespace

class StartProcessTest : public QObject {
    Q_OBJECT

  private slots:
    void startsDespiteBrokenSettingsAndClearsWhatAKilledRunLeft() {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs the X display the test script provides");
        QTemporaryDir home;
        const QString h = home.path();
        const QString run = h + "/run";
        QDir().mkpath(run + "/Habitor");
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(run + "/Habitor", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // the user folder exists: no first-start box stands in the way
        QDir().mkpath(h + "/data/Habitor/data");
        put(h + "/config/Habitor/registry.ini",
            "[Software\\QuarvelSoft\\HBR]\nPATH=" + (exeFolder() + "/Habitor").toUtf8() +
                "\nWNDO=1e999  450  1e30  9600\nWNDS=1e999\nNLUF=1e999\nHTM1=1e300 1e999 0 0 1 2 3 4\n");
        for (const char* n : {"tmphbr", "tmphbs.Ab3xYz", "12345678.TMP", "keep.txt"})
            put(run + "/Habitor/" + n, "left by a killed run");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", h);
        env.insert("XDG_CONFIG_HOME", h + "/config");
        env.insert("XDG_DATA_HOME", h + "/data");
        env.insert("XDG_CACHE_HOME", h + "/cache");
        env.insert("XDG_RUNTIME_DIR", run);
        env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exeFolder() + "/Habitor", {});
        QVERIFY(p.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            windowShownBy(p.processId(), "Habitor - Crystal Morphology") || p.state() != QProcess::Running, 60000);
        QCOMPARE(p.state(), QProcess::Running);
        for (const char* n : {"tmphbr", "tmphbs.Ab3xYz", "12345678.TMP"})
            QVERIFY2(!QFile::exists(run + "/Habitor/" + n), n);
        QVERIFY(QFile::exists(run + "/Habitor/keep.txt"));

        // asked to end (as a logout does), it closes its window, saving the settings
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QFile ini(h + "/config/Habitor/registry.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        QVERIFY2(!text.contains("1e999") && !text.contains("1e30") && !text.contains("1e300"), qPrintable(text));
    }
};

QTEST_MAIN(StartProcessTest)
#include "start_process_gltest.moc"
