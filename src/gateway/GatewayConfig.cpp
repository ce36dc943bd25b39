#include "gateway/GatewayConfig.h"

#include "util/SettingsStore.h"

#include <algorithm>

namespace zuvelo {

GatewayConfig GatewayConfig::fromSettings(const SettingsStore& store, const QString& section)
{
    GatewayConfig config;
    const QString url = store.value(section, QStringLiteral("url")).trimmed();
    if (!url.isEmpty()) {
        // "https://host:port/" and "https://host:port" name the same base.
        config.baseUrl = url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url;
    }
    config.caFile = store.value(section, QStringLiteral("cafile")).trimmed();
    // Time-outs in whole seconds, for slow links; nonsense keeps the defaults.
    const int total = store.readInt(section, QStringLiteral("timeout"), 0);
    if (total > 0 && total <= 3600) {
        config.totalTimeout = std::chrono::seconds(total);
        config.connectTimeout = std::min(config.connectTimeout, config.totalTimeout);
    }
    return config;
}

}  // namespace zuvelo
