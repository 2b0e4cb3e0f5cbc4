// LoopbackHttp: a small HTTP server on 127.0.0.1 for the tests.
#pragma once
// A small HTTP server on 127.0.0.1 for the tests: serves fixed replies by path (query
// included), answers 404 for the rest, and records what was asked. It runs on the test's
// own event loop, so the program's waiting transfers and browsers reach it.
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

class LoopbackHttp : public QObject {
  public:
    struct Reply {
        int status = 200;
        QByteArray type = "text/html";
        QByteArray body;
        QByteArray location;        // for a redirect
        bool withLength = true;     // false: the end of the body is the end of the connection
        qint64 claimedLength = -1;  // a Content-Length other than the body's
        bool silent = false;        // never answers
        std::function<void()> onServe;
        // Hostile replies: the head and body one byte every trickleMs (from trickleFrom on,
        // 0 = the head too); a body that never ends, chunked or closed by nothing; more lines
        // for the head ("Content-Encoding: gzip\r\n").
        int trickleMs = 0;
        qsizetype trickleFrom = 0;
        enum class Endless { no, chunked, unsized } endless = Endless::no;
        QByteArray headers;
    };
    static Reply reply(int status, const QByteArray& type, const QByteArray& body,
                       const QByteArray& location = {}) {
        Reply r;
        r.status = status;
        r.type = type;
        r.body = body;
        r.location = location;
        return r;
    }

    LoopbackHttp() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
            }
        });
    }

    QString url(const QString& path) const {
        return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void serve(const QString& path, Reply r) { replies_[path] = std::move(r); }
    void page(const QString& path, const QByteArray& html) {
        serve(path, reply(200, "text/html", html));
    }
    void file(const QString& path, const QByteArray& bytes, const QByteArray& type) {
        serve(path, reply(200, type, bytes));
    }
    // Paths asked for, in order (the browser's own "/favicon.ico" included).
    QStringList requested;

  private:
    void onData(QTcpSocket* s) {
        QByteArray& buf = pending_[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        pending_.remove(s);
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        requested << path;
        auto it = replies_.find(path);
        Reply r = it != replies_.end()
                      ? *it
                      : reply(404, "text/html", "<html><body>Not found</body></html>");
        if (r.onServe) r.onServe();
        if (r.silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) +
                          (r.status < 300 ? " OK" : " Other") + "\r\n";
        head += "Content-Type: " + r.type + "\r\nConnection: close\r\n" + r.headers;
        if (!r.location.isEmpty()) head += "Location: " + r.location + "\r\n";
        if (r.endless == Reply::Endless::chunked) head += "Transfer-Encoding: chunked\r\n";
        if (r.endless == Reply::Endless::no) {
            if (r.claimedLength >= 0)
                head += "Content-Length: " + QByteArray::number(r.claimedLength) + "\r\n";
            else if (r.withLength)
                head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        }
        if (r.endless != Reply::Endless::no) {
            s->write(head + "\r\n");
            endless(s, r.endless == Reply::Endless::chunked);
            return;
        }
        if (r.trickleMs > 0) {
            trickle(s, head + "\r\n" + r.body, r.trickleFrom, r.trickleMs);
            return;
        }
        s->write(head + "\r\n" + r.body);
        s->flush();
        s->disconnectFromHost();
    }

    // Writes as fast as the peer reads, never more than a few pieces ahead, until it hangs up.
    static void endless(QTcpSocket* s, bool chunked) {
        auto feed = [s, chunked] {
            const QByteArray piece(64 * 1024, 'x');
            while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024)
                s->write(chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n"
                                 : piece);
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, feed);
        feed();
    }

    // Sends the first `from` bytes at once and the rest one byte per tick.
    static void trickle(QTcpSocket* s, const QByteArray& all, qsizetype from, int everyMs) {
        s->write(all.left(from));
        auto* tick = new QTimer(s);
        auto at = std::make_shared<qsizetype>(from);
        QObject::connect(tick, &QTimer::timeout, s, [s, all, at, tick] {
            if (s->state() != QAbstractSocket::ConnectedState) return tick->stop();
            if (*at >= all.size()) {
                tick->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(all.mid((*at)++, 1));
        });
        tick->start(everyMs);
    }

    QTcpServer server_;
    QMap<QString, Reply> replies_;
    QMap<QTcpSocket*, QByteArray> pending_;
};
