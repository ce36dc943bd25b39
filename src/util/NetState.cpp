#include "util/NetState.h"

#include <QFile>
#include <QList>

#include <atomic>

namespace zuvelo {
namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};

// Route flags of the kernel's tables.
constexpr uint kRouteUp = 0x0001;
constexpr uint kRouteReject = 0x0200;
// Interface flags of /sys/class/net/<name>/flags.
constexpr uint kInterfaceUp = 0x0001;
constexpr uint kInterfaceLoopback = 0x0008;

bool isLoopbackName(const QString& name)
{
    return name == QLatin1StringView("lo");
}

bool usableRoute(const QString& iface, uint flags,
                 const std::function<bool(const QString&)>& interfaceUp)
{
    return (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0 && !isLoopbackName(iface) &&
           interfaceUp(iface);
}

QList<QByteArray> fields(const QByteArray& line)
{
    return line.simplified().split(' ');
}

uint hexValue(const QByteArray& text, bool* ok)
{
    return text.toUInt(ok, 16);
}

// "Iface Destination Gateway Flags RefCnt Use Metric Mask ..." after a header line.
bool ipv4Default(const QByteArray& table, const std::function<bool(const QString&)>& interfaceUp)
{
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = fields(lines.at(i));
        if (f.size() < 8) {
            continue;
        }
        bool okDest = false;
        bool okFlags = false;
        bool okMask = false;
        const uint destination = hexValue(f.at(1), &okDest);
        const uint flags = hexValue(f.at(3), &okFlags);
        const uint mask = hexValue(f.at(7), &okMask);
        if (okDest && okFlags && okMask && destination == 0 && mask == 0 &&
            usableRoute(QString::fromLatin1(f.at(0)), flags, interfaceUp)) {
            return true;
        }
    }
    return false;
}

// "destination prefix-length source prefix-length next-hop metric refcnt use flags iface".
bool ipv6Default(const QByteArray& table, const std::function<bool(const QString&)>& interfaceUp)
{
    static const QByteArray kAnyAddress(32, '0');
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> f = fields(line);
        if (f.size() < 10 || f.at(0) != kAnyAddress) {
            continue;
        }
        bool okLength = false;
        bool okFlags = false;
        const uint prefixLength = hexValue(f.at(1), &okLength);
        const uint flags = hexValue(f.at(8), &okFlags);
        if (okLength && okFlags && prefixLength == 0 &&
            usableRoute(QString::fromLatin1(f.at(9)), flags, interfaceUp)) {
            return true;
        }
    }
    return false;
}

#ifdef Q_OS_LINUX
std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

bool interfaceIsUp(const QString& name)
{
    const auto flagsText = readAll(QStringLiteral("/sys/class/net/%1/flags").arg(name));
    if (!flagsText) {
        return true;  // no sysfs: the route being up has to do
    }
    bool ok = false;
    const uint flags = flagsText->trimmed().toUInt(&ok, 16);
    return !ok || ((flags & kInterfaceUp) != 0 && (flags & kInterfaceLoopback) == 0);
}
#endif

}  // namespace

bool hasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes,
                     const std::function<bool(const QString&)>& interfaceUp)
{
    return ipv4Default(ipv4Routes, interfaceUp) || ipv6Default(ipv6Routes, interfaceUp);
}

// Without a default route we answer offline even though a gateway on 127.0.0.1 would answer:
// that is the system's own view, and tests against a local simulator force it with the override.
bool isonline()
{
    const int forced = g_override.load(std::memory_order_relaxed);
    if (forced != kNoOverride) {
        return forced != 0;
    }
#ifdef Q_OS_LINUX
    const auto ipv4 = readAll(QStringLiteral("/proc/net/route"));
    const auto ipv6 = readAll(QStringLiteral("/proc/net/ipv6_route"));
    if (!ipv4 && !ipv6) {
        return true;  // the state cannot be asked: let the exchange itself tell
    }
    return hasDefaultRoute(ipv4.value_or(QByteArray()), ipv6.value_or(QByteArray()), interfaceIsUp);
#else
    return true;  // no connection-state query on this platform yet
#endif
}

void setOnlineOverride(std::optional<bool> online)
{
    g_override.store(online ? int(*online) : kNoOverride, std::memory_order_relaxed);
}

}  // namespace zuvelo
