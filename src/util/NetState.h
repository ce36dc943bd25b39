#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace zuvelo {

// Whether the system considers itself connected to the internet, asked without any network
// traffic. Safe to call from any thread.
bool isonline();

// Forces the answer of isonline (tests); std::nullopt returns to the system's state.
void setOnlineOverride(std::optional<bool> online);

// The decision of isonline on the given contents of /proc/net/route and /proc/net/ipv6_route:
// a default route that is up, on a non-loopback interface for which interfaceUp is true.
bool hasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes,
                     const std::function<bool(const QString&)>& interfaceUp);

}  // namespace zuvelo
