#pragma once

#include "gateway/GatewayConfig.h"
#include "update/Tnovaverze.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace zuvelo {

class ExchangeRunner;
class SettingsStore;

// The maker's update service: the version document and the folder the update's files come
// from. Every request blocks where it is called (the window's jobs, the background check's
// thread), through the runner when there is one.
class UpdateService final
{
public:
    static constexpr QLatin1StringView kDefaultBaseUrl{"https://www.zuvelo.cz"};
    // The name the service keeps the new executable under, whatever it is called here.
    static constexpr QLatin1StringView kServedExecutable{"zuveloa.exe"};

    using Progress = std::function<void(qint64 total, qint64 received)>;

    explicit UpdateService(GatewayConfig config, ExchangeRunner* runner = nullptr);

    // Section "update", keys "url" and "cafile"; a download may be far larger than a reply.
    static GatewayConfig configFromSettings(const SettingsStore& store);

    // The offer; never throws. Offline all fields stay empty; a failed request or a document
    // that cannot be read leaves the version empty and the error's text in popis.
    Tnovaverze novaverze() const;

    // The address of a file in the service's folder.
    QString fileUrl(const QString& name) const;

    // Downloads the file to path, which is replaced only once the whole file has arrived
    // (complete and as long as announced); progress runs on the calling thread. Throws
    // Error "Error downloading URL: <address>" on any failure; nothing is left at path then.
    void download(const QString& name, const QString& path, const Progress& progress,
                  QFileDevice::Permissions permissions = {}) const;

private:
    GatewayConfig m_config;
    ExchangeRunner* m_runner;
};

}  // namespace zuvelo
