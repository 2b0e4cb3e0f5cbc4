// The transfer on Qt's network access against a loopback server: whole replies, redirects,
// HTTP errors, the size cap, the deadline, Esc, servers that trickle, never end or send a
// bomb, and addresses it must not fetch.
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <fstream>
#include <string>

#include "gzip_bomb.h"
#include "loopback_http.h"
#include "platform/qt/program_module.h"
#include "platform/qt/transfer_module.h"
#include "platform/qt/transfer_qt.h"
#include "platform/testing/scripted.h"

namespace {

using Failure = platform::Download::Failure;

// Under AddressSanitizer memory holds the sanitizer's shadow and its quarantine of freed
// blocks as well: the figure is shown there, but held to the goal only in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPlainMemory = false;
#else
constexpr bool kPlainMemory = true;
#endif
#else
constexpr bool kPlainMemory = true;
#endif

// The most memory the process has held since the last reset, in MB (VmHWM).
long peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

class TransferTest : public QObject {
    Q_OBJECT
    LoopbackHttp http;

  private slots:
    void initTestCase() { platform::qt::installQtTransfer(); }
    void cleanupTestCase() { platform::installTransfer(nullptr); }

    // The first request loads the network module; the ones after it use it.
    void wholeReplyAndRedirect() {
        auto moduleLoaded = [] {
            QFile maps("/proc/self/maps");
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("habitor_network.so");
        };
        QVERIFY(!moduleLoaded());
        QByteArray body(70000, 'q');
        body[0] = 'A';
        http.file("/data.bin", body, "application/octet-stream");
        http.serve("/moved", LoopbackHttp::reply(302, "text/html", "", "/data.bin"));
        for (const char* path : {"/data.bin", "/moved"}) {
            platform::Download d = platform::transfer().openURL(http.url(path).toStdString());
            QVERIFY2(d.ok, d.error.c_str());
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(d.bytes.data()),
                                qsizetype(d.bytes.size())),
                     body);
        }
        QVERIFY(moduleLoaded());
    }

    void errorStatusFails() {
        platform::Download d =
            platform::transfer().openURL(http.url("/nothing-here.jpg").toStdString());
        QVERIFY(!d.ok);
        QVERIFY(d.bytes.empty());
        QVERIFY(!d.error.empty());
    }

    void largerThanTheCapIsRefused_data() {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("announced length") << true;
        QTest::newRow("open-ended body") << false;
    }
    void largerThanTheCapIsRefused() {
        QFETCH(bool, withLength);
        LoopbackHttp::Reply r = LoopbackHttp::reply(200, "image/jpeg", QByteArray(20000, 'x'));
        r.withLength = withLength;
        http.serve("/big.jpg", r);
        platform::Download d =
            platform::transfer().openURL(http.url("/big.jpg").toStdString(), 10000);
        QVERIFY(!d.ok);
        QVERIFY(d.bytes.empty());
        QVERIFY2(QString::fromStdString(d.error).contains("larger"), d.error.c_str());
        QVERIFY(platform::transfer().openURL(http.url("/big.jpg").toStdString(), 20000).ok);
    }

    void anAnnouncedHugeReplyIsRefusedAtItsHeader() {
        LoopbackHttp::Reply r = LoopbackHttp::reply(200, "image/jpeg", QByteArray(100, 'x'));
        r.claimedLength = qint64(60) << 20;
        http.serve("/huge.jpg", r);
        platform::Download d = platform::transfer().openURL(http.url("/huge.jpg").toStdString());
        QVERIFY(!d.ok);
        QVERIFY2(QString::fromStdString(d.error).contains("50 MB"), d.error.c_str());
    }

    void aServerThatNeverAnswersTimesOut() {
        LoopbackHttp::Reply r;
        r.silent = true;
        http.serve("/hang", r);
        platform::qt::capTransferDeadline(300);
        platform::Download d = platform::transfer().openURL(http.url("/hang").toStdString());
        platform::qt::capTransferDeadline(0);
        QVERIFY(!d.ok);
        QCOMPARE(int(d.failure), int(Failure::timedOut));
        QVERIFY2(QString::fromStdString(d.error).contains("timed out"), d.error.c_str());
    }

    // A server that keeps the request alive with a byte now and then, or sends without end,
    // or a little that unpacks to a lot, or packing that cannot be unpacked: the request ends by
    // its deadline or at the cap, memory stays far below what the server sends, and the
    // network layer has nothing to warn about.
    void hostileServersEndByTheDeadlineOrTheCap_data() {
        QTest::addColumn<int>("trickleFrom");  // -1: no trickle
        QTest::addColumn<int>("endless");
        QTest::addColumn<QString>("packed");  // "bomb", "damaged" or ""
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("said");
        const int no = int(LoopbackHttp::Reply::Endless::no);
        QTest::newRow("a head line now and then")
            << 0 << no << "" << int(Failure::timedOut) << "timed out";
        QTest::newRow("a body byte now and then")
            << 120 << no << "" << int(Failure::timedOut) << "timed out";
        QTest::newRow("an endless chunked reply")
            << -1 << int(LoopbackHttp::Reply::Endless::chunked) << "" << int(Failure::tooLarge)
            << "50 MB";
        QTest::newRow("an endless reply without a length")
            << -1 << int(LoopbackHttp::Reply::Endless::unsized) << "" << int(Failure::tooLarge)
            << "50 MB";
        QTest::newRow("a gzip bomb")
            << -1 << no << "bomb" << int(Failure::tooLarge)
            << "unpacks to more than 50 MB (refused as a decompression bomb)";
        QTest::newRow("damaged gzip")
            << -1 << no << "damaged" << int(Failure::network) << "cannot be unpacked";
    }
    void hostileServersEndByTheDeadlineOrTheCap() {
        QFETCH(int, trickleFrom);
        QFETCH(int, endless);
        QFETCH(QString, packed);
        QFETCH(int, failure);
        QFETCH(QString, said);
        LoopbackHttp::Reply r = LoopbackHttp::reply(200, "image/jpeg", QByteArray(200, 'j'));
        if (trickleFrom >= 0) {
            r.trickleMs = 100;
            r.trickleFrom = trickleFrom;
        }
        r.endless = LoopbackHttp::Reply::Endless(endless);
        if (!packed.isEmpty()) {
            r.body = gzipOfZeros(qint64(512) << 20);
            if (packed == "damaged") r.body = r.body.left(30) + QByteArray(5000, 'w');
            r.headers = "Content-Encoding: gzip\r\n";
        }
        http.serve("/hostile", r);
        // Trickling would go on for 20 s; the deadline is cut to one.
        platform::qt::capTransferDeadline(trickleFrom >= 0 ? 1000 : 0);
        QTest::failOnWarning(QRegularExpression("."));
        resetPeak();
        platform::Download d = platform::transfer().openURL(http.url("/hostile").toStdString());
        const long peak = peakMegabytes();
        platform::qt::capTransferDeadline(0);
        qInfo("peak memory %ld MB (%s)", peak, QTest::currentDataTag());
        QVERIFY(!d.ok);
        QVERIFY(d.bytes.empty());
        QCOMPARE(int(d.failure), failure);
        QVERIFY2(QString::fromStdString(d.error).contains(said), d.error.c_str());
        if (kPlainMemory) QVERIFY2(peak < 200, qPrintable(QString("%1 MB").arg(peak)));
    }

    // Esc (or a close of the window, which the desktop turns into Esc) ends a request at
    // once; meanwhile the pointer is busy and other input is held back.
    void escStopsARequestAtOnce() {
        LoopbackHttp::Reply r;
        r.silent = true;
        http.serve("/waits", r);
        platform::testing::ScriptedDesktop desk;
        desk.escAfterPolls = 3;
        platform::installDesktop(&desk);
        platform::Download d = platform::transfer().openURL(http.url("/waits").toStdString());
        platform::installDesktop(nullptr);
        QVERIFY(!d.ok);
        QCOMPARE(int(d.failure), int(Failure::stopped));
        QCOMPARE(d.error, std::string("Stopped"));
        QCOMPARE(desk.polls, 4);
        QVERIFY(desk.busyOn > 0);
        QVERIFY(!desk.busy);
        QVERIFY(desk.holds > 0);
    }

    void onlyWebAddressesAreFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x";
        QTest::newRow("path") << "/etc/hostname";
        QTest::newRow("no host") << "http:///x";
    }
    void onlyWebAddressesAreFetched() {
        QFETCH(QString, address);
        platform::Download d = platform::transfer().openURL(address.toStdString());
        QVERIFY(!d.ok);
        QVERIFY(d.bytes.empty());
    }

    // A module file that loads but lacks the entry point asked of it says so, naming both (Qt
    // itself says only "Unknown error"); one that cannot be loaded gives the loader's reason.
    // Loading is tried once.
    void aModuleWithoutItsEntryPointSaysWhy() {
        using platform::qt::ProgramModule;
        ProgramModule wrong{platform::qt::kTransferModule, "habitorMakeSomethingElse"};
        QVERIFY(!platform::qt::programModuleEntry(wrong));
        QVERIFY2(wrong.why.contains("habitor_network") &&
                     wrong.why.contains("has no entry point habitorMakeSomethingElse"),
                 qPrintable(wrong.why));
        ProgramModule missing{"habitor_no_such_module", "habitorMakeTransfer"};
        QVERIFY(!platform::qt::programModuleEntry(missing));
        QVERIFY2(missing.why.contains("habitor_no_such_module"), qPrintable(missing.why));
        ProgramModule right{platform::qt::kTransferModule, platform::qt::kTransferEntry};
        const QFunctionPointer entry = platform::qt::programModuleEntry(right);
        QVERIFY(entry);
        QVERIFY(right.why.isEmpty());
        QVERIFY(platform::qt::programModuleEntry(right) == entry);
    }

    // The module links the program's transfer helpers, and none of the program's state comes
    // along: the installed transfer is the program's alone, with no second one in the module.
    // (The names are those the compiler gives platform::isWebAddress, platform::transfer and
    // platform::installTransfer.)
    void theModuleHoldsNoCopyOfTheProgramsState() {
        QLibrary module(QCoreApplication::applicationDirPath() + "/" +
                        platform::qt::kTransferModule);
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        QVERIFY(module.resolve(
            "_ZN8platform12isWebAddressERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
        QVERIFY(!module.resolve("_ZN8platform8transferEv"));
        QVERIFY(!module.resolve("_ZN8platform15installTransferEPNS_8TransferE"));
    }

    void noServerFails() {
        // A port nobody listens on: the loopback server's port after it is gone.
        quint16 port;
        {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            port = s.serverPort();
        }
        platform::Download d = platform::transfer().openURL(
            QString("http://127.0.0.1:%1/version.txt").arg(port).toStdString());
        QVERIFY(!d.ok);
        QVERIFY(!d.error.empty());
    }
};

QTEST_GUILESS_MAIN(TransferTest)
#include "transfer_qtest.moc"
