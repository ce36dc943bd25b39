#pragma once

#include <QString>

#include <chrono>
#include <cstddef>

namespace zuvelo {

class SettingsStore;

// Where the gateway is and how long an exchange may take. Copied into every call, so a worker
// never reads shared state.
struct GatewayConfig
{
    static constexpr QLatin1StringView kDefaultBaseUrl{"https://api.sms-brana.cz"};
    static constexpr std::size_t kDefaultMaxReplyBytes = 16 * 1024 * 1024;

    QString baseUrl{kDefaultBaseUrl};  // scheme, host and port; the API paths are appended
    QString caFile;                    // a PEM bundle trusted besides the system's
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds totalTimeout{60000};
    // A transfer that receives nothing for this long fails; zero leaves it to the total
    // time-out.
    std::chrono::milliseconds stallTimeout{0};
    std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
    QString peer{QStringLiteral("gateway")};  // how failure texts name the server

    // Keys "url", "cafile" and "timeout" of the section ("gateway" for the gateway itself);
    // missing, empty or nonsense keys keep the defaults.
    static GatewayConfig fromSettings(const SettingsStore& store,
                                      const QString& section = QStringLiteral("gateway"));
};

}  // namespace zuvelo
