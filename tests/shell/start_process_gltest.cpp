// The program itself, started as the user starts it: a settings file that a previous run left
// with values beyond any number, and scratch files of a run that was killed during a save.
// It must come up, clear what the killed run left, and end normally when asked to, also
// before it is up; its copies into the user folder never write through a link planted there.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>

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

QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's environment: its folders under home, the display of the test.
QProcessEnvironment programEnvironment(const QString& h) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", h);
    env.insert("XDG_CONFIG_HOME", h + "/config");
    env.insert("XDG_DATA_HOME", h + "/data");
    env.insert("XDG_CACHE_HOME", h + "/cache");
    env.insert("XDG_RUNTIME_DIR", h + "/run");
    env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    QDir().mkpath(h + "/run");
    QFile::setPermissions(h + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

// True once the process catches SIGTERM (its handler is in place).
bool catchesTermination(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Starts the program (exe in its own program folder) and waits until its main window shows.
void startUntilShown(QProcess& p, const QString& exe, const QProcessEnvironment& env) {
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(exe, {});
    QVERIFY(p.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(windowShownBy(p.processId(), "Habitor - Crystal Morphology") ||
                                 p.state() != QProcess::Running,
                             60000);
    QCOMPARE(p.state(), QProcess::Running);
}

// Asks the program to end as a logout does, and waits for its normal end.
void endNormally(QProcess& p) {
    p.terminate();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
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

        QProcess p;
        startUntilShown(p, exeFolder() + "/Habitor", programEnvironment(h));
        for (const char* n : {"tmphbr", "tmphbs.Ab3xYz", "12345678.TMP"})
            QVERIFY2(!QFile::exists(run + "/Habitor/" + n), n);
        QVERIFY(QFile::exists(run + "/Habitor/keep.txt"));
        // The web engine and the network come with their first use, not with the start.
        QFile maps("/proc/" + QString::number(p.processId()) + "/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char* lib : {"libQt6WebEngineCore", "libQt6Network", "habitor_network"})
            QVERIFY2(!mapped.contains(lib), lib);

        // asked to end (as a logout does), it closes its window, saving the settings
        endNormally(p);
        QFile ini(h + "/config/Habitor/registry.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        QVERIFY2(!text.contains("1e999") && !text.contains("1e30") && !text.contains("1e300"), qPrintable(text));
    }

    // A logout in the program's first moments: it ends normally, and a window that has not
    // read the settings yet writes none of them.
    void endsNormallyWhenAskedToEndAtItsStart() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QTemporaryDir home;
        const QString h = home.path();
        QDir().mkpath(h + "/data/Habitor/data");
        const QByteArray settings =
            "[Software\\QuarvelSoft\\HBR]\nPATH=" + (exeFolder() + "/Habitor").toUtf8() +
            "\nWNDS=0\nC1=4242\n";
        put(h + "/config/Habitor/registry.ini", settings);
        QProcess p;
        p.setProcessEnvironment(programEnvironment(h));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exeFolder() + "/Habitor", {});
        QVERIFY(p.waitForStarted(10000));
        // Asked the moment it can catch the request: the window reads its settings only some
        // tens of milliseconds later, within the step of a QTRY loop.
        QElapsedTimer waited;
        waited.start();
        while (!catchesTermination(p.processId()) && p.state() == QProcess::Running &&
               waited.elapsed() < 30000) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        endNormally(p);
        QCOMPARE(slurp(h + "/config/Habitor/registry.ini"), settings);
    }

    // The start copies the installation's samples, archives, background picture and link
    // list into the user folder where they are missing. A link planted at such a name is
    // replaced by the copy, never written through: a dangling one creates nothing where it
    // points, one to an empty file (which counts as missing) leaves that file alone.
    void startupCopiesNeverWriteThroughALink_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("dangling link") << true;
        QTest::newRow("link to an empty file") << false;
    }
    void startupCopiesNeverWriteThroughALink() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QFETCH(bool, dangling);
        QTemporaryDir home;
        const QString h = home.path();
        namespace fs = std::filesystem;
        // A program folder of the test's own (the installation asks for the samples again):
        // the program itself linked in, the rest beside it.
        const fs::path inst = (h + "/inst").toStdString();
        const fs::path built = exeFolder().toStdString();
        fs::create_directories(inst / "lib");
        std::error_code ec;
        fs::create_hard_link(built / "Habitor", inst / "Habitor", ec);
        if (ec) fs::copy_file(built / "Habitor", inst / "Habitor");
        for (const char* n : {"libsealkit1.so", "help"}) fs::create_symlink(built / n, inst / n);
        fs::create_directories(inst / "Data" / "SampleSetA");
        fs::copy_file(built / "Data" / "Quartz.hbr", inst / "Data" / "Quartz.hbr");
        fs::copy_file(built / "Data" / "SampleSetA" / "alaun2.hbr",
                      inst / "Data" / "SampleSetA" / "alaun2.hbr");
        fs::copy_file(built / "lib" / "bgimg.jpg", inst / "lib" / "bgimg.jpg");
        put(QString::fromStdString((inst / "lib" / "viewer.jar").string()), "an applet archive");
        put(QString::fromStdString((inst / "url.txt").string()), "www.mindat.org\r\n");
        put(QString::fromStdString((inst / "newinstall.txt").string()), "samples again");

        const QString app = h + "/data/Habitor/";
        const QStringList targets = {"data/Quartz.hbr", "data/SampleSetA/alaun2.hbr",
                                     "html/bgimg.jpg", "html/viewer.jar", "url.txt"};
        const QStringList sources = {"Data/Quartz.hbr", "Data/SampleSetA/alaun2.hbr",
                                     "lib/bgimg.jpg", "lib/viewer.jar", "url.txt"};
        const QString outside = h + "/outside/";
        QDir().mkpath(outside);
        for (int i = 0; i < targets.size(); ++i) {
            const QString target = app + targets[i];
            QDir().mkpath(QFileInfo(target).path());
            const QString victim = outside + QString::number(i);
            if (!dangling) put(victim, "");
            QVERIFY(QFile::link(victim, target));
        }

        QProcess p;
        startUntilShown(p, QString::fromStdString((inst / "Habitor").string()),
                        programEnvironment(h));
        endNormally(p);
        for (int i = 0; i < targets.size(); ++i) {
            const QString target = app + targets[i];
            QVERIFY2(!QFileInfo(target).isSymLink(), qPrintable(target));
            QCOMPARE(slurp(target),
                     slurp(QString::fromStdString((inst / sources[i].toStdString()).string())));
            const QString victim = outside + QString::number(i);
            QCOMPARE(QFile::exists(victim), !dangling);
            if (!dangling) QCOMPARE(QFileInfo(victim).size(), 0);
        }
        QVERIFY(!QFile::exists(QString::fromStdString((inst / "newinstall.txt").string())));
    }

    // A run killed between naming its temporary copy and renaming it over the settings left
    // a whole copy beside them: the next write of the settings removes it, and nothing else
    // that only looks like one.
    void leftoversOfAKilledWriteGoAtTheNextWrite() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QTemporaryDir home;
        const QString h = home.path();
        QDir().mkpath(h + "/data/Habitor/data");
        const QString config = h + "/config/Habitor/";
        put(config + "registry.ini",
            "[Software\\QuarvelSoft\\HBR]\nPATH=" + (exeFolder() + "/Habitor").toUtf8() + "\n");
        put(config + ".~registry.ini.Ab3xYz", "a whole copy a killed run left");
        const QStringList lookAlikes = {"registry.ini.Ab3xYz", ".~registry.ini.Ab3xY",
                                        ".~registry.ini.Ab-xYz", "registry.ini.backup",
                                        "~registry.ini.Ab3xYz"};
        for (const QString& n : lookAlikes) put(config + n, "the user's");
        put(h + "/elsewhere", "linked to");
        QVERIFY(QFile::link(h + "/elsewhere", config + ".~registry.ini.Zz9Zz9"));
        QDir().mkpath(config + ".~registry.ini.Dir123");

        QProcess p;
        startUntilShown(p, exeFolder() + "/Habitor", programEnvironment(h));
        endNormally(p);
        QVERIFY(!QFile::exists(config + ".~registry.ini.Ab3xYz"));
        for (const QString& n : lookAlikes) QCOMPARE(slurp(config + n), QByteArray("the user's"));
        QVERIFY(QFileInfo(config + ".~registry.ini.Zz9Zz9").isSymLink());
        QCOMPARE(slurp(h + "/elsewhere"), QByteArray("linked to"));
        QVERIFY(QFileInfo(config + ".~registry.ini.Dir123").isDir());
        QVERIFY(slurp(config + "registry.ini").contains("WNDS="));
    }
};

QTEST_MAIN(StartProcessTest)
#include "start_process_gltest.moc"
