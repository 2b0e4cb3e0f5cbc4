// The program itself, started as the user starts it: a settings file that a previous run left
// with values beyond any number, and scratch files of a run that was killed during a save.
// It must come up, clear what the killed run left, and end normally when asked to, also
// before it is up; its copies into the user folder never write through a link planted there.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

QString exeFolder() {
    return QString::fromStdString(fs::canonical("/proc/self/exe").parent_path().string());
}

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
        if (prop.waitForFinished(10000) && QString::fromUtf8(prop.readAllStandardOutput())
                                               .trimmed()
                                               .endsWith("= " + QString::number(pid)))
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

// The running copies' own scratch folders in the per-user one.
QStringList copyFolders(const QString& run) {
    return QDir(run + "/Habitor").entryList({"copy-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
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
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QTemporaryDir home;
        const QString h = home.path();
        const QString run = h + "/run";
        QDir().mkpath(run + "/Habitor");
        QFile::setPermissions(
            run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(run + "/Habitor", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        // the user folder exists: no first-start box stands in the way
        QDir().mkpath(h + "/data/Habitor/data");
        put(h + "/config/Habitor/registry.ini",
            "[Software\\QuarvelSoft\\HBR]\nPATH=" + (exeFolder() + "/Habitor").toUtf8() +
                "\nWNDO=1e999  450  1e30  9600\nWNDS=1e999\nNLUF=1e999\nHTM1=1e300 1e999 0 0 1 2 3 "
                "4\n");
        const QString killed = run + "/Habitor/copy-K1lled/";
        for (const char* n : {"tmphbr", "tmphbs.Ab3xYz", "12345678.TMP", "keep.txt"})
            put(killed + n, "left by a killed run");
        QFile::setPermissions(
            killed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess p;
        startUntilShown(p, exeFolder() + "/Habitor", programEnvironment(h));
        for (const char* n : {"tmphbr", "tmphbs.Ab3xYz", "12345678.TMP"})
            QVERIFY2(!QFile::exists(killed + n), n);
        QVERIFY(QFile::exists(killed + "keep.txt"));
        const QStringList own = copyFolders(run).filter(QRegularExpression("copy-(?!K1lled)"));
        QCOMPARE(own.size(), 1);
        // The web engine and the network come with their first use, not with the start.
        QFile maps("/proc/" + QString::number(p.processId()) + "/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char* lib : {"libQt6WebEngineCore", "libQt6Network", "habitor_network"})
            QVERIFY2(!mapped.contains(lib), lib);

        // asked to end (as a logout does), it closes its window, saving the settings, and
        // removes its own scratch folder
        endNormally(p);
        QVERIFY(!QFile::exists(run + "/Habitor/" + own.front()));
        QFile ini(h + "/config/Habitor/registry.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        QVERIFY2(!text.contains("1e999") && !text.contains("1e30") && !text.contains("1e300"),
                 qPrintable(text));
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

    // Copies of the program run at once, each with a scratch folder of its own. One killed in
    // the middle of an open leaves its scratch copy behind: the next copy to start removes it
    // with the killed copy's folder, while another copy runs, whose scratch files stay.
    void aKilledCopysScratchFilesGoWhileAnotherCopyRuns() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QTemporaryDir home;
        const QString h = home.path();
        QDir().mkpath(h + "/data/Habitor/data");
        const QProcessEnvironment env = programEnvironment(h);
        const QString run = h + "/run";
        QProcess running;
        startUntilShown(running, exeFolder() + "/Habitor", env);
        const QStringList first = copyFolders(run);
        QCOMPARE(first.size(), 1);
        QProcess killed;
        startUntilShown(killed, exeFolder() + "/Habitor", env);
        QStringList second = copyFolders(run);
        second.removeAll(first.front());
        QCOMPARE(second.size(), 1);
        QCOMPARE(::kill(pid_t(killed.processId()), SIGKILL), 0);
        QVERIFY(killed.waitForFinished(15000));
        const QString runningFolder = run + "/Habitor/" + first.front() + "/";
        const QString killedFolder = run + "/Habitor/" + second.front() + "/";
        put(runningFolder + "tmphbr", "being opened");
        put(killedFolder + "tmphbr", "left by the killed copy");
        // Each copy's applet preview page beside the archives carries its folder's letters.
        const QString html = h + "/data/Habitor/html/";
        const QString runningPage = html + "tmp-" + first.front().mid(5) + ".htm";
        const QString killedPage = html + "tmp-" + second.front().mid(5) + ".htm";
        put(runningPage, "the running copy's preview");
        put(killedPage, "the killed copy's preview");

        QProcess next;
        startUntilShown(next, exeFolder() + "/Habitor", env);
        QVERIFY(!QFile::exists(killedFolder));
        QCOMPARE(slurp(runningFolder + "tmphbr"), QByteArray("being opened"));
        QVERIFY(!QFile::exists(killedPage));
        QCOMPARE(slurp(runningPage), QByteArray("the running copy's preview"));
        QCOMPARE(copyFolders(run).size(), 2);
        endNormally(next);
        endNormally(running);
        QCOMPARE(copyFolders(run), QStringList());
    }

    // A run killed between naming its temporary copy and renaming it over the settings left
    // a whole copy beside them: the next write of the settings removes it, and nothing else:
    // not the user's files whose names merely look alike, not one the user made read-only, not
    // a second name of a file, and not the copy another running copy is writing.
    void leftoversOfAKilledWriteGoAtTheNextWrite() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QTemporaryDir home;
        const QString h = home.path();
        QDir().mkpath(h + "/data/Habitor/data");
        const QString config = h + "/config/Habitor/";
        put(config + "registry.ini",
            "[Software\\QuarvelSoft\\HBR]\nPATH=" + (exeFolder() + "/Habitor").toUtf8() + "\n");
        put(config + ".~registry.ini.habitor-Ab3xYz", "a whole copy a killed run left");
        const QStringList lookAlikes = {".~notes.backup",
                                        ".~thesis.draft2",
                                        ".~cache.sqlite",
                                        ".~a.b.c.XYZ123",
                                        ".~registry.ini.Ab3xYz",
                                        "registry.ini.Ab3xYz",
                                        ".~registry.ini.habitor-Ab3xY",
                                        ".~registry.ini.habitor-Ab-xYz",
                                        "registry.ini.backup",
                                        "~registry.ini.habitor-Ab3xYz"};
        for (const QString& n : lookAlikes) put(config + n, "the user's");
        put(config + ".~ro.hbr.habitor-abc123", "the user's");
        QFile::setPermissions(config + ".~ro.hbr.habitor-abc123", QFileDevice::ReadOwner);
        put(h + "/thesis.txt", "the user's");
        QVERIFY(::link(qPrintable(h + "/thesis.txt"),
                       qPrintable(config + ".~thesis.txt.habitor-Zz9Zz9")) == 0);
        // Another copy of the program, writing its settings now.
        put(config + ".~registry.ini.habitor-Wr1t3s", "being written");
        const int writing = ::open(qPrintable(config + ".~registry.ini.habitor-Wr1t3s"), O_RDWR);
        QVERIFY(writing >= 0 && ::flock(writing, LOCK_EX) == 0);
        put(h + "/elsewhere", "linked to");
        QVERIFY(QFile::link(h + "/elsewhere", config + ".~registry.ini.habitor-Zz9Zz9"));
        QDir().mkpath(config + ".~registry.ini.habitor-Dir123");

        QProcess p;
        startUntilShown(p, exeFolder() + "/Habitor", programEnvironment(h));
        endNormally(p);
        for (const QString& n : lookAlikes)
            QVERIFY2(slurp(config + n) == "the user's", qPrintable(n));
        QVERIFY(!QFile::exists(config + ".~registry.ini.habitor-Ab3xYz"));
        QCOMPARE(slurp(config + ".~ro.hbr.habitor-abc123"), QByteArray("the user's"));
        QCOMPARE(slurp(config + ".~thesis.txt.habitor-Zz9Zz9"), QByteArray("the user's"));
        QCOMPARE(slurp(h + "/thesis.txt"), QByteArray("the user's"));
        QCOMPARE(slurp(config + ".~registry.ini.habitor-Wr1t3s"), QByteArray("being written"));
        ::close(writing);
        QVERIFY(QFileInfo(config + ".~registry.ini.habitor-Zz9Zz9").isSymLink());
        QCOMPARE(slurp(h + "/elsewhere"), QByteArray("linked to"));
        QVERIFY(QFileInfo(config + ".~registry.ini.habitor-Dir123").isDir());
        QVERIFY(slurp(config + "registry.ini").contains("WNDS="));
    }

    // A logout, Ctrl+C in its terminal or the terminal's close, while a box of the start waits
    // for an answer (the first start's "Folder Setup"; "The settings could not be saved" when
    // the settings folder cannot be made): nobody is there to answer it, and the program ends
    // at once, normally.
    void endsWhileABoxOfTheStartIsOpen_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("signal");
        const std::pair<int, const char*> endings[] = {{SIGTERM, "a logout (SIGTERM)"},
                                                       {SIGINT, "Ctrl+C (SIGINT)"},
                                                       {SIGHUP, "a hang-up (SIGHUP)"}};
        for (const auto& [number, name] : endings) {
            QTest::newRow(qPrintable(QString("Folder Setup, ") + name)) << "Folder Setup" << number;
            QTest::newRow(qPrintable(QString("settings not saved, ") + name))
                << "Settings" << number;
        }
    }
    void endsWhileABoxOfTheStartIsOpen() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QFETCH(QString, box);
        QFETCH(int, signal);
        QTemporaryDir home;
        const QString h = home.path();
        QProcessEnvironment env = programEnvironment(h);
        if (box == "Settings") {
            // The user folder is there; the settings folder cannot be made (a file is in the way).
            QDir().mkpath(h + "/data/Habitor/data");
            put(h + "/config", "not a folder");
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exeFolder() + "/Habitor", {});
        QVERIFY(p.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            windowShownBy(p.processId(), box) || p.state() != QProcess::Running, 60000);
        QCOMPARE(p.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY2(p.waitForFinished(15000), "still running after the signal");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // The pipe through which a signal reaches the program is its own: closed for the programs
    // it starts (the desktop's opener, the ray tracer), and never blocking the signal's handler.
    void theSignalPipeStaysWithTheProgram() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X display the test script provides");
        QTemporaryDir home;
        const QString h = home.path();
        QDir().mkpath(h + "/data/Habitor/data");
        QProcess p;
        startUntilShown(p, exeFolder() + "/Habitor", programEnvironment(h));
        // A pipe whose both ends the program holds is the one it writes to itself.
        const QString proc = "/proc/" + QString::number(p.processId());
        QMap<QString, QStringList> ends;  // pipe -> its descriptors
        for (const QString& fd : QDir(proc + "/fd").entryList(QDir::Files | QDir::System)) {
            const QString link = QString::fromStdString(
                fs::read_symlink((proc + "/fd/" + fd).toStdString()).string());
            if (link.startsWith("pipe:") && fd.toInt() > 2) ends[link] << fd;
        }
        int selfPipes = 0;
        for (const QStringList& fds : ends) {
            if (fds.size() < 2) continue;
            ++selfPipes;
            for (const QString& fd : fds) {
                const QByteArray info = slurp(proc + "/fdinfo/" + fd);
                const int at = info.indexOf("flags:");
                QVERIFY(at >= 0);
                const qulonglong flags = info.mid(at + 6, info.indexOf('\n', at) - at - 6)
                                             .trimmed()
                                             .toULongLong(nullptr, 8);
                QVERIFY2(flags & O_CLOEXEC,
                         qPrintable("descriptor " + fd + " passes to started programs"));
                QVERIFY2(flags & O_NONBLOCK, qPrintable("descriptor " + fd + " may block"));
            }
        }
        QVERIFY(selfPipes >= 1);
        endNormally(p);
    }
};

QTEST_MAIN(StartProcessTest)
#include "start_process_gltest.moc"
