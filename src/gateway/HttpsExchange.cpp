/*
 * Performs one HTTPS exchange with libcurl and turns each failure into a readable text.
 * httpsExchange configures a handle with the Sink and Progress records as callback data. collect
 * keeps the body in memory or on the request's device, within the reply cap. onProgress forwards
 * progress and aborts a stalled transfer. The loop follows redirects, one perform per hop, only to
 * the same scheme, host and port. After an error, failureText picks the message from the code and
 * the flags the callbacks left, and downloads are further checked for a complete body.
 */
#include "gateway/HttpsExchange.h"

#include "gateway/CurlEasy.h"
#include "gateway/CurlHeaderList.h"
#include "gateway/ExchangeError.h"
#include "gateway/GatewayConfig.h"
#include "util/Error.h"

#include <QFile>
#include <QIODevice>
#include <QUrl>

#include <chrono>

namespace zuvelo {
namespace {

// The write callback's state; `overflow` and `writeFailed` tell failureText why collect stopped
// the transfer.
struct Sink
{
    CURL* curl = nullptr;
    QByteArray body;
    QIODevice* target = nullptr;  // a download's file instead of `body`
    // Bytes kept so far; bodies of 3xx responses are not counted.
    std::size_t received = 0;
    std::size_t cap = 0;
    bool overflow = false;
    bool writeFailed = false;
};

size_t collect(char* data, size_t size, size_t count, void* target)
{
    auto* const sink = static_cast<Sink*>(target);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    // The status is read for each chunk, so the body of every redirect response in the loop of
    // httpsExchange is swallowed while the transfer still goes on.
    if (status >= 300 && status < 400) {
        return bytes;  // a redirect's own body is nobody's reply
    }
    // Example: with a 1 MB cap (1048576) and 1048000 bytes kept, a 1000-byte chunk sets
    // `overflow`, and libcurl then fails with CURLE_WRITE_ERROR.
    if (sink->received + bytes > sink->cap) {
        sink->overflow = true;
        return 0;  // anything but `bytes` ends the transfer
    }
    try {
        if (sink->target != nullptr) {
            if (sink->target->write(data, static_cast<qint64>(bytes)) !=
                static_cast<qint64>(bytes)) {
                sink->writeFailed = true;
                return 0;
            }
        } else {
            sink->body.append(data, static_cast<qsizetype>(bytes));
        }
    } catch (...) {
        // A throw from appending, such as a failed allocation, is reported as an oversized reply.
        sink->overflow = true;
        return 0;  // no exception may cross libcurl
    }
    sink->received += bytes;
    return bytes;
}

// The progress reports, and the watch for a transfer that stalls.
struct Progress
{
    const std::function<void(qint64, qint64)>* report = nullptr;
    std::chrono::milliseconds stallTimeout{0};
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();
    curl_off_t received = 0;
    bool stalled = false;
};

int onProgress(void* target, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* const progress = static_cast<Progress*>(target);
    const auto now = std::chrono::steady_clock::now();
    // Any change in the received count restarts the stall clock; the clock first starts when the
    // Progress is built in httpsExchange.
    if (received != progress->received) {
        progress->received = received;
        progress->lastData = now;
    } else if (progress->stallTimeout.count() > 0 &&
               now - progress->lastData >= progress->stallTimeout) {
        // failureText checks this flag before the code, so a stall gets its own message.
        progress->stalled = true;
        return 1;  // ends the transfer
    }
    if (progress->report != nullptr && *progress->report) {
        try {
            (*progress->report)(total, received);
        } catch (...) {
            return 1;  // no exception may cross libcurl; ends the transfer
        }
    }
    return 0;
}

QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("The trusted certificate file \"%1\" cannot be read: %2")
                        .arg(fileName, file.errorString()));
    }
    return file.readAll();
}

// Trusts the cafile in addition to the system store, not instead of it.
void trustCaFile(CURL* curl, const QString& caFile, QByteArray& blob)
{
    const curl_version_info_data* const info = curl_version_info(CURLVERSION_NOW);
    // With a system folder, both CAINFO and CAPATH are searched, so the cafile is added to the
    // system store.
    if (info->capath != nullptr) {
        // The system folder is searched by hash when needed, so this costs nothing per call.
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, info->capath);
        return;
    }
    // Without a folder, the system bundle file and the cafile are joined into one PEM blob; when
    // there is no bundle either, only the cafile is trusted.
    blob = readFile(caFile);
    if (info->cainfo != nullptr) {
        blob = readFile(QString::fromLocal8Bit(info->cainfo)) + '\n' + blob;
    }
    // CURL_BLOB_NOCOPY makes libcurl use `blob` in place, so the caller's array must outlive the
    // handle.
    curl_blob pem{blob.data(), static_cast<size_t>(blob.size()), CURL_BLOB_NOCOPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &pem);
}

QString failureText(CURLcode code, const char* errorBuffer, const Sink& sink,
                    const Progress& progress, const QString& peer)
{
    if (progress.stalled) {
        return QStringLiteral("The %1 did not answer in time: nothing arrived for %2 ms.")
            .arg(peer)
            .arg(progress.stallTimeout.count());
    }
    // The handle's own error text comes first; libcurl's generic text for the code stands in when
    // it is empty.
    const QString detail =
        QString::fromUtf8(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
    // Example: a 5242880-byte cap prints as 5, and a 1500000-byte cap as 1.431.
    const QString megabytes =
        QString::number(static_cast<double>(sink.cap) / (1024 * 1024), 'g', 4);
    switch (code) {
        case CURLE_WRITE_ERROR:
        case CURLE_FILESIZE_EXCEEDED:
            if (sink.writeFailed) {
                return QStringLiteral("The file received from the %1 cannot be written: %2")
                    .arg(peer, sink.target->errorString());
            }
            // CURLE_FILESIZE_EXCEEDED comes from CURLOPT_MAXFILESIZE_LARGE refusing a reply whose
            // announced length is over the cap.
            if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
                return QStringLiteral("The %1's reply is larger than %2 MB.").arg(peer, megabytes);
            }
            // A write error with neither flag set falls through to the generic text.
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            return QStringLiteral("The %1's certificate could not be verified: %2")
                .arg(peer, detail);
        case CURLE_SSL_CACERT_BADFILE:
            return QStringLiteral("The trusted certificates could not be loaded: %1").arg(detail);
        case CURLE_SSL_CONNECT_ERROR:
            return QStringLiteral("The secure connection to the %1 failed: %2").arg(peer, detail);
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("The %1 did not answer in time: %2").arg(peer, detail);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("The %1 cannot be reached: %2").arg(peer, detail);
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
            return QStringLiteral("The connection to the %1 broke off: %2").arg(peer, detail);
        default:
            break;
    }
    return QStringLiteral("The exchange with the %1 failed: %2").arg(peer, detail);
}

// Scheme, host and port of an address, the port filled in from the scheme.
QString origin(const QUrl& url)
{
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() +
           QLatin1Char(':') +
           QString::number(url.port(
               url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

constexpr int kMaxRedirects = 10;

// Whether the last response's body has its own end: a length or chunks. Over HTTP/2 and later
// every stream ends explicitly.
bool bodyHasItsOwnEnd(CURL* curl)
{
    long version = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
    // An unknown version (0) also counts as having its own end.
    if (version != CURL_HTTP_VERSION_1_0 && version != CURL_HTTP_VERSION_1_1) {
        return true;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0) {
        return true;
    }
    curl_header* header = nullptr;
    // The last request's Transfer-Encoding header is checked for the word chunked, in any letter
    // case.
    return curl_easy_header(curl, "Transfer-Encoding", 0, CURLH_HEADER, -1, &header) == CURLHE_OK &&
           QByteArray(header->value).toLower().contains("chunked");
}

// Whether the whole request went out, so that the server may have carried it out.
bool requestDelivered(CURL* curl, const HttpsRequest& request)
{
    long sent = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &sent);
    curl_off_t uploaded = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    // Header bytes sent show that the request line went out; a POST also needs its whole body
    // uploaded.
    return sent > 0 && (!request.post || uploaded >= static_cast<curl_off_t>(request.body.size()));
}

}  // namespace

QByteArray httpsExchange(const GatewayConfig& config, const HttpsRequest& request)
{
    // Everything the handle points to is declared before it, so it outlives the handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Sink sink;
    sink.target = request.target;
    Progress progress;
    progress.report = &request.progress;
    progress.stallTimeout = config.stallTimeout;
    // The cap bounds memory and file writes alike, through collect and through the size limit set
    // below.
    sink.cap = config.maxReplyBytes;
    QByteArray caBlob;
    CurlHeaderList headers;
    const CurlEasy easy;
    CURL* const curl = easy.get();
    sink.curl = curl;

    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: any thread
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed here, and only within the server the request was meant for: the
    // message and the credentials must never travel on to another host.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(config.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(config.totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.cap));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // The progress callback is installed only when it has work: a report to forward or a stall to
    // watch.
    if (request.progress || config.stallTimeout.count() > 0) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    if (!config.caFile.isEmpty()) {
        trustCaFile(curl, config.caFile, caBlob);
    }

    if (request.xmlHeaders) {
        headers.append("Accept: */*");
        headers.append("Content-Type: text/xml");
    } else {
        headers.append("Accept:");  // libcurl would send "*/*" unasked
    }
    if (request.post) {
        headers.append("Expect:");  // no 100-continue round trip for long texts
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    // The first address fixes the origin that every redirect is compared with, not the previous
    // hop.
    const QUrl first(QString::fromUtf8(request.url));
    long status = 0;
    for (int redirects = 0;; ++redirects) {
        const CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK) {
            // The second argument records whether the server may already have acted on the
            // request.
            throw ExchangeError(failureText(code, errorBuffer, sink, progress, config.peer),
                                requestDelivered(curl, request));
        }
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        // A 3xx without a Location also ends the loop; since collect dropped its body, a plain
        // request then returns an empty array.
        if (status < 300 || status >= 400 || location == nullptr) {
            break;
        }
        const QByteArray target(location);  // the handle's copy goes with the next transfer
        const QUrl next(QString::fromUtf8(target));
        if (origin(next) != origin(first)) {
            throw Error(QStringLiteral("The %1 redirected the request to another server (%2); "
                                       "it was not sent there.")
                            .arg(config.peer, next.host()));
        }
        // Counting from 0, ten redirects are followed and the eleventh throws.
        if (redirects == kMaxRedirects) {
            throw Error(
                QStringLiteral("The %1 redirected the request too many times.").arg(config.peer));
        }
        // As browsers do: 307 and 308 repeat the request, the others fetch the new address.
        if (status != 307 && status != 308 && request.post) {
            // Switches the next hop to a GET without the body.
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    }
    // A download takes only 200, so a 204, or a 3xx without a Location, also fails it.
    if (status >= 400 || (request.target != nullptr && status != 200)) {
        throw Error(
            QStringLiteral("The %1 answered with HTTP status %2.").arg(config.peer).arg(status));
    }
    if (request.target != nullptr) {
        // A body cut short without the connection noticing is still no complete file.
        curl_off_t announced = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // Example: an announced 1000 with 800 received reports a break after 800 of 1000 bytes.
        if (announced >= 0 && static_cast<std::size_t>(announced) != sink.received) {
            throw Error(QStringLiteral("The connection to the %1 broke off after %2 of %3 bytes.")
                            .arg(config.peer)
                            .arg(sink.received)
                            .arg(announced));
        }
        if (!bodyHasItsOwnEnd(curl)) {
            throw Error(QStringLiteral("The %1 sent the file without its length; a file that "
                                       "ends where the connection closed may be cut short.")
                            .arg(config.peer));
        }
    }
    // For a download the body went to the device, so this is empty.
    return std::move(sink.body);
}

}  // namespace zuvelo
