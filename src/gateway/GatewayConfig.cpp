#include "gateway/GatewayConfig.h"

#include "util/SettingsStore.h"

namespace zuvelo {

GatewayConfig GatewayConfig::fromSettings(const SettingsStore& store)
{
    const QString section = QStringLiteral("gateway");
    GatewayConfig config;
    const QString url = store.value(section, QStringLiteral("url")).trimmed();
    if (!url.isEmpty()) {
        // "https://host:port/" and "https://host:port" name the same base.
        config.baseUrl = url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url;
    }
    config.caFile = store.value(section, QStringLiteral("cafile")).trimmed();
    return config;
}

}  // namespace zuvelo
