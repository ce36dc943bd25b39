/*
 * Talks to the update service over HTTPS. novaverze fetches the version document and parses it
 * into a Tnovaverze, and download streams one named file into a QSaveFile. configFromSettings
 * builds the GatewayConfig both of them copy. Each request runs on the given ExchangeRunner when
 * there is one, otherwise directly on the calling thread; addresses are the base URL, a fixed
 * folder, then the name.
 */
#include "update/UpdateService.h"

#include "gateway/ExchangeRunner.h"
#include "gateway/HttpsExchange.h"
#include "util/Error.h"
#include "util/NetState.h"
#include "util/SettingsStore.h"

#include <QDomDocument>
#include <QSaveFile>
#include <QUrl>

namespace zuvelo {
namespace {

constexpr QLatin1StringView kFolderPath{"/data/varnok3/"};
constexpr QLatin1StringView kDocumentName{"zuveloa.php"};
// 512 × 1024 × 1024 bytes, which configFromSettings sets as the reply limit so that a whole
// executable fits.
constexpr std::size_t kMaxDownloadBytes = 512 * 1024 * 1024;

QByteArray runRequest(ExchangeRunner* runner, const GatewayConfig& config,
                      const HttpsRequest& request)
{
    // Without a runner the exchange blocks the caller directly.
    if (runner == nullptr) {
        return httpsExchange(config, request);
    }
    // config and request are captured by value, so the job holds its own copies.
    return runner->run([config, request] { return httpsExchange(config, request); });
}

}  // namespace

UpdateService::UpdateService(GatewayConfig config, ExchangeRunner* runner)
    : m_config(std::move(config)), m_runner(runner)
{}

GatewayConfig UpdateService::configFromSettings(const SettingsStore& store)
{
    GatewayConfig config = GatewayConfig::fromSettings(store, QStringLiteral("update"));
    // Only a blank or missing url key falls back to the default base; otherwise the base from
    // fromSettings stays.
    if (store.value(QStringLiteral("update"), QStringLiteral("url")).trimmed().isEmpty()) {
        config.baseUrl = kDefaultBaseUrl;
    }
    config.peer = QStringLiteral("update service");
    config.maxReplyBytes = kMaxDownloadBytes;
    return config;
}

QString UpdateService::fileUrl(const QString& name) const
{
    // The name is percent-encoded so it stays one path segment: "a b.dat" becomes "a%20b.dat".
    return m_config.baseUrl + kFolderPath + QString::fromUtf8(QUrl::toPercentEncoding(name));
}

Tnovaverze UpdateService::novaverze() const
{
    Tnovaverze offer;
    // Offline, every field is returned empty, popis included, so the caller sees an empty version
    // with no error text.
    if (!isonline()) {
        return offer;
    }
    try {
        HttpsRequest request;
        request.url = (m_config.baseUrl + kFolderPath + kDocumentName).toUtf8();
        request.xmlHeaders = true;
        const QByteArray bytes = runRequest(m_runner, m_config, request);
        // The document is read in the encoding it declares.
        QDomDocument document;
        QString message;
        int line = 0;
        int column = 0;
        // false: namespaces are not processed; the parser's message, line and column go into the
        // error text.
        if (!document.setContent(bytes, false, &message, &line, &column)) {
            throw Error(QStringLiteral("The update service's answer is not well-formed XML: %1 "
                                       "(line %2, column %3)")
                            .arg(message)
                            .arg(line)
                            .arg(column));
        }
        const QDomElement root = document.documentElement();
        // A missing element reads as empty text, so a document without verze is treated like a
        // failed check.
        offer.verzezuvelo = root.firstChildElement(QStringLiteral("verze")).text();
        offer.popis = root.firstChildElement(QStringLiteral("popis")).text();
        offer.soubory = root.firstChildElement(QStringLiteral("soubory")).text();
        // Only the hash is trimmed, so whitespace around it cannot spoil the hex comparison.
        offer.sha256 = root.firstChildElement(QStringLiteral("sha256")).text().trimmed();
    } catch (const std::exception& error) {
        offer.popis = QString::fromUtf8(error.what());
    }
    return offer;
}

void UpdateService::download(const QString& name, const QString& path, const Progress& progress,
                             QFileDevice::Permissions permissions) const
{
    const QString url = fileUrl(name);
    // A copy, so the timeout change below affects only this download.
    GatewayConfig config = m_config;
    if (config.stallTimeout.count() > 0) {
        // Watched for stalls, a file may take as long as it needs: a large program on a slow
        // line outlasts any fixed limit while it keeps arriving.
        config.totalTimeout = std::chrono::milliseconds(0);
    }
    const auto job = [config, url, path, progress, permissions] {
        // QSaveFile writes to a temporary file and replaces path only on commit; a throw before
        // commit leaves path as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            throw Error(file.errorString());
        }
        // Empty permissions leave the file with QSaveFile's default.
        if (permissions != QFileDevice::Permissions()) {
            file.setPermissions(permissions);
        }
        HttpsRequest request;
        request.url = url.toUtf8();
        request.target = &file;
        request.progress = progress;
        // The return value is unused: the body goes into file through request.target.
        httpsExchange(config, request);
        if (!file.commit()) {
            throw Error(file.errorString());
        }
        return QByteArray();
    };
    try {
        if (m_runner != nullptr) {
            m_runner->run(job);
        } else {
            job();
        }
    } catch (const std::exception&) {
        // Every failure, the file's own or the exchange's, becomes this one message naming the
        // address; the original text is dropped.
        throw Error(QStringLiteral("Error downloading URL: %1").arg(url));
    }
}

}  // namespace zuvelo
