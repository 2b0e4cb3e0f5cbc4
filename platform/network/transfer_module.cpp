// The module habitor_network: the one place the program meets Qt Network, loaded with the first
// request so that Qt Network and the libraries behind it (Kerberos, proxies) stay out of the
// start.
#include "platform/qt/transfer_module.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace platform::qt {
namespace {

// The module's state: what the program lends it, and the network access, made with the
// first request.
struct NetworkModule {
    const TransferHost* host = nullptr;
    QNetworkAccessManager* manager = nullptr;
};
NetworkModule g_module;

// The program's busy pointer and Esc, held as during a calculation.
class Waiting {
  public:
    Waiting() : token_(g_module.host->beginWait()) {}
    ~Waiting() { g_module.host->endWait(token_); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

  private:
    void* token_;
};

// Esc and a close of the window are looked for this often while a request waits.
constexpr int kEscPollMs = 50;

using Failure = Download::Failure;

// The reply's bytes as they come: in blocks that are filled and never moved, so a reply
// of unknown length costs what it holds and no copies of it on the way; one block of the
// announced length when there is one.
class Body {
  public:
    void expect(size_t length) {
        if (blocks_.empty()) blocks_.emplace_back().reserve(length);
    }
    size_t size() const { return size_; }
    // Reads up to want bytes from the reply into the last block (a new one when it is full).
    qint64 readFrom(QIODevice& reply, size_t want) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity())
            blocks_.emplace_back().reserve(kBlockBytes);
        std::vector<uint8_t>& b = blocks_.back();
        const size_t had = b.size();
        want = std::min(want, b.capacity() - had);
        b.resize(had + want);
        const qint64 got =
            reply.read(reinterpret_cast<char*>(b.data() + had), static_cast<qint64>(want));
        b.resize(had + static_cast<size_t>(std::max<qint64>(got, 0)));
        size_ += b.size() - had;
        return got;
    }
    // All of it in one array; each block goes as soon as it is copied.
    std::vector<uint8_t> take() {
        if (blocks_.size() == 1) return std::move(blocks_.front());
        std::vector<uint8_t> all;
        all.reserve(size_);
        for (std::vector<uint8_t>& b : blocks_) {
            all.insert(all.end(), b.begin(), b.end());
            std::vector<uint8_t>().swap(b);
        }
        return all;
    }

  private:
    static constexpr size_t kBlockBytes = 1u << 20;
    std::vector<std::vector<uint8_t>> blocks_;
    size_t size_ = 0;
};

std::string megabytes(size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

std::string secondsText(int ms) {
    const int s = (ms + 999) / 1000;
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

// True for a reply the network layer unpacks (gzip, deflate, brotli) before the program reads
// it: its size on the wire says nothing about what it unpacks to.
bool isPacked(const QNetworkReply& reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return !encoding.isEmpty() && encoding != "identity";
}

class QtTransfer final : public Transfer {
  public:
    Download openURL(const std::string& url, size_t maxBytes, int deadlineMs) override {
        const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
        if (!isWebAddress(url) || !address.isValid() || address.host().isEmpty())
            return failedDownload(Failure::refused, "Not a web address: " + url);
        const int cap = g_module.host->deadlineCapMs();
        if (cap > 0) deadlineMs = std::min(deadlineMs, cap);
        deadlineMs = std::max(deadlineMs, 1);
        QNetworkAccessManager*& manager = g_module.manager;
        if (!manager) manager = new QNetworkAccessManager(qApp);
        QNetworkRequest request(address);
        // Redirects are followed, but never from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(10);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Habitor"));
        // What a packed reply unpacks to is counted as it is read, against the same cap as any
        // reply: the network layer's own guess at a bomb stops reading without ending the
        // reply, and says no more than "Decompression failed".
        request.setDecompressedSafetyCheckThreshold(-1);
        QPointer<QNetworkReply> reply = manager->get(request);
        // The network reads no further ahead than this: what the program has not taken yet
        // stays in the peer's and the system's buffers, not in ours.
        reply->setReadBufferSize(kReadBufferBytes);

        // The connections live as long as this call; the reply itself may outlive it.
        QObject scope;
        Body body;
        Failure ended = Failure::none;
        auto stop = [&](Failure why) {
            if (ended != Failure::none || !reply) return;
            ended = why;
            reply->abort();
        };
        // Read in place, and never more than one byte beyond the cap, which tells "too large".
        auto take = [&] {
            while (ended == Failure::none && reply) {
                const qint64 available = reply->bytesAvailable();
                if (available <= 0) break;
                const size_t room = maxBytes + 1 - body.size();
                const qint64 got =
                    body.readFrom(*reply, std::min(static_cast<size_t>(available), room));
                if (body.size() > maxBytes) stop(Failure::tooLarge);
                if (got <= 0) break;
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &scope, [&] {
            bool known = false;
            const qlonglong length =
                reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (!known || length < 0) return;
            if (static_cast<unsigned long long>(length) > maxBytes)
                stop(Failure::tooLarge);
            else
                body.expect(static_cast<size_t>(length));
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &scope, take);

        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &scope, [&] { stop(Failure::timedOut); });
        QTimer escPoll;
        QObject::connect(&escPoll, &QTimer::timeout, &scope, [&] {
            if (g_module.host->escPressed()) stop(Failure::stopped);
        });
        if (!reply->isFinished()) {
            // The window stays alive and repaints; Esc or its close stop the request, other
            // input waits, as during a calculation.
            Waiting waiting;
            deadline.start(deadlineMs);
            escPoll.start(kEscPollMs);
            loop.exec();
        }
        if (reply && ended == Failure::none) take();

        Download d;
        const int status =
            reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        switch (ended) {
            case Failure::tooLarge:
                d = failedDownload(ended,
                                   reply && isPacked(*reply)
                                       ? "The reply unpacks to more than " + megabytes(maxBytes) +
                                             " (refused as a decompression bomb)"
                                       : "The reply is larger than " + megabytes(maxBytes),
                                   status);
                break;
            case Failure::timedOut:
                d = failedDownload(ended, "The server did not send the whole reply within " +
                                              secondsText(deadlineMs) + " (timed out)");
                break;
            case Failure::stopped:
                d = failedDownload(ended, "Stopped");
                break;
            default:
                if (!reply) {
                    d = failedDownload(Failure::network, "The transfer was ended");
                } else if (reply->error() == QNetworkReply::UnknownContentError &&
                           isPacked(*reply)) {
                    d = failedDownload(
                        Failure::network,
                        "The reply's packed content is damaged and cannot be unpacked", status);
                } else if (reply->error() != QNetworkReply::NoError) {
                    d = failedDownload(status >= 400 ? Failure::http : Failure::network,
                                       reply->errorString().toStdString(), status);
                } else {
                    d.ok = true;
                    d.httpStatus = status;
                    d.bytes = body.take();
                }
        }
        if (reply) reply->deleteLater();
        return d;
    }
};

QtTransfer g_transfer;

}  // namespace

}  // namespace platform::qt

extern "C" Q_DECL_EXPORT platform::Transfer* habitorMakeTransfer(
    const platform::qt::TransferHost* host) {
    platform::qt::g_module.host = host;
    return &platform::qt::g_transfer;
}
