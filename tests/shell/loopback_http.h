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
#include <functional>

class LoopbackHttp : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray type = "text/html";
        QByteArray body;
        QByteArray location;         // for a redirect
        bool withLength = true;      // false: the end of the body is the end of the connection
        qint64 claimedLength = -1;   // a Content-Length other than the body's
        bool silent = false;         // never answers
        std::function<void()> onServe;
    };
    static Reply reply(int status, const QByteArray& type, const QByteArray& body, const QByteArray& location = {}) {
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
    void page(const QString& path, const QByteArray& html) { serve(path, reply(200, "text/html", html)); }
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
        Reply r = it != replies_.end() ? *it : reply(404, "text/html", "<html><body>Not found</body></html>");
        if (r.onServe) r.onServe();
        if (r.silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status < 300 ? " OK" : " Other") + "\r\n";
        head += "Content-Type: " + r.type + "\r\nConnection: close\r\n";
        if (!r.location.isEmpty()) head += "Location: " + r.location + "\r\n";
        if (r.claimedLength >= 0) head += "Content-Length: " + QByteArray::number(r.claimedLength) + "\r\n";
        else if (r.withLength) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        s->write(head + "\r\n" + r.body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QString, Reply> replies_;
    QMap<QTcpSocket*, QByteArray> pending_;
};
