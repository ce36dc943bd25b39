#include "util/VersionText.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <optional>

#if !defined(ZUVELO_VERSION_MAJOR) || !defined(ZUVELO_VERSION_MINOR) || \
    !defined(ZUVELO_VERSION_PATCH) || !defined(ZUVELO_VERSION_BUILD)
#error "The build must define ZUVELO_VERSION_MAJOR, _MINOR, _PATCH and _BUILD"
#endif

#define ZUVELO_STRINGIFY_(x) #x
#define ZUVELO_STRINGIFY(x) ZUVELO_STRINGIFY_(x)

namespace zuvelo {
namespace {

// The terminating NUL of the literal ends the marker; the room after it lets a release (or a
// test) stamp any other version into a built executable.
constexpr char kMarker[64] =
    "ZUVELO-VERSION-MARKER:" ZUVELO_STRINGIFY(ZUVELO_VERSION_MAJOR) "." ZUVELO_STRINGIFY(
        ZUVELO_VERSION_MINOR) "." ZUVELO_STRINGIFY(ZUVELO_VERSION_PATCH) "." ZUVELO_STRINGIFY(ZUVELO_VERSION_BUILD);
static_assert(std::string_view(kMarker).starts_with(kVersionMarkerPrefix));

constexpr int kNumbers = 4;
constexpr int kMaxDigits = 5;  // each number fits 16 bits
constexpr qsizetype kMaxMarker =
    qsizetype(kVersionMarkerPrefix.size()) + kNumbers * kMaxDigits + (kNumbers - 1) + 1;

using Version = std::array<int, kNumbers>;

// The numbers of a complete marker starting at `at`, or nothing when the bytes there only
// begin like one (the prefix on its own, as search code holds it, or a cut-off marker).
std::optional<Version> parseMarker(QByteArrayView bytes, qsizetype at)
{
    qsizetype i = at + qsizetype(kVersionMarkerPrefix.size());
    Version version{};
    for (int n = 0; n < kNumbers; ++n) {
        int value = 0;
        int digits = 0;
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && digits < kMaxDigits) {
            value = value * 10 + (bytes[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || value > 0xFFFF || i >= bytes.size()) {
            return std::nullopt;
        }
        const char expected = n + 1 < kNumbers ? '.' : '\0';
        if (bytes[i] != expected) {
            return std::nullopt;
        }
        ++i;
        version[n] = value;
    }
    return version;
}

QString format(const Version& v)
{
    return QString::asprintf("%d.%02d.%02d.%02d", v[0], v[1], v[2], v[3]);
}

}  // namespace

QString versiontext(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArrayView prefix(kVersionMarkerPrefix.data(), kVersionMarkerPrefix.size());
    QByteArray window;
    for (;;) {
        const QByteArray chunk = file.read(kVersionScanChunk);
        const bool atEnd = chunk.isEmpty();
        window += chunk;
        // Keep enough of the tail for a marker that continues in the next chunk.
        qsizetype keepFrom = qMax<qsizetype>(0, window.size() - (kMaxMarker - 1));
        qsizetype from = 0;
        for (qsizetype hit; (hit = window.indexOf(prefix, from)) >= 0; from = hit + 1) {
            if (!atEnd && window.size() - hit < kMaxMarker) {
                keepFrom = qMin(keepFrom, hit);
                break;
            }
            if (const auto version = parseMarker(window, hit)) {
                return format(*version);
            }
        }
        if (atEnd) {
            return {};
        }
        window.remove(0, keepFrom);
    }
}

QString ownVersion()
{
    // Read through a volatile pointer so the optimiser can neither fold the marker into a
    // constant nor drop it from the executable.
    const char* const volatile marker = kMarker;
    const auto version = parseMarker(QByteArrayView(marker, sizeof kMarker), 0);
    return version ? format(*version) : QString();
}

}  // namespace zuvelo
