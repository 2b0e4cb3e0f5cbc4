#include "platform/qt/transfer_qt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace platform::qt {
namespace {

int g_timeoutMs = 30000;

class QtTransfer final : public Transfer {
public:
    Download openURL(const std::string& url, size_t maxBytes) override {
        Download d;
        const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
        if (!isWebAddress(url) || !address.isValid() || address.host().isEmpty()) {
            d.error = "Not a web address: " + url;
            return d;
        }
        if (!manager_) manager_ = new QNetworkAccessManager(qApp);
        QNetworkRequest request(address);
        // Redirects are followed, but never from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(10);
        request.setTransferTimeout(g_timeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Habitor"));
        QPointer<QNetworkReply> reply = manager_->get(request);

        QByteArray body;
        bool tooLarge = false;
        auto refuse = [&] {
            tooLarge = true;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
            bool known = false;
            qlonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length > static_cast<qlonglong>(maxBytes)) refuse();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, [&] {
            body += reply->readAll();
            if (static_cast<size_t>(body.size()) > maxBytes) refuse();
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The fetch answers before it returns, as the old transfer control did: clicks and
        // keys wait until it is done.
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!tooLarge && reply->isOpen()) body += reply->readAll();
        if (tooLarge || static_cast<size_t>(body.size()) > maxBytes) {
            d.error = "The reply is larger than " + std::to_string(maxBytes >> 20) + " MB";
        } else if (reply->error() != QNetworkReply::NoError) {
            d.error = reply->errorString().toStdString();
        } else {
            d.ok = true;
            d.bytes.assign(body.begin(), body.end());
        }
        reply->deleteLater();
        return d;
    }

private:
    QNetworkAccessManager* manager_ = nullptr;
};

}  // namespace

void installQtTransfer() {
    static QtTransfer t;
    installTransfer(&t);
}

void setTransferTimeout(int milliseconds) { g_timeoutMs = milliseconds; }

}  // namespace platform::qt
