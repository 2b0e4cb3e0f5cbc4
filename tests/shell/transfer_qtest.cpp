// The transfer on Qt's network access against a loopback server: whole replies, redirects,
// HTTP errors, the size cap, the time-out and addresses it must not fetch.
#include <QtTest>

#include "loopback_http.h"
#include "platform/qt/transfer_qt.h"

class TransferTest : public QObject {
    Q_OBJECT
    LoopbackHttp http;

private slots:
    void initTestCase() { platform::qt::installQtTransfer(); }
    void cleanupTestCase() { platform::installTransfer(nullptr); }

    void wholeReplyAndRedirect() {
        QByteArray body(70000, 'q');
        body[0] = 'A';
        http.file("/data.bin", body, "application/octet-stream");
        http.serve("/moved", LoopbackHttp::reply(302, "text/html", "", "/data.bin"));
        for (const char* path : {"/data.bin", "/moved"}) {
            platform::Download d = platform::transfer().openURL(http.url(path).toStdString());
            QVERIFY2(d.ok, d.error.c_str());
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(d.bytes.data()), qsizetype(d.bytes.size())), body);
        }
    }

    void errorStatusFails() {
        platform::Download d = platform::transfer().openURL(http.url("/nothing-here.jpg").toStdString());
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
        platform::Download d = platform::transfer().openURL(http.url("/big.jpg").toStdString(), 10000);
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
        platform::qt::setTransferTimeout(300);
        platform::Download d = platform::transfer().openURL(http.url("/hang").toStdString());
        platform::qt::setTransferTimeout(30000);
        QVERIFY(!d.ok);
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

    void noServerFails() {
        // A port nobody listens on: the loopback server's port after it is gone.
        quint16 port;
        {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            port = s.serverPort();
        }
        platform::Download d =
            platform::transfer().openURL(QString("http://127.0.0.1:%1/version.txt").arg(port).toStdString());
        QVERIFY(!d.ok);
        QVERIFY(!d.error.empty());
    }
};

QTEST_GUILESS_MAIN(TransferTest)
#include "transfer_qtest.moc"
