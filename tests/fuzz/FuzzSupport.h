#pragma once

// What the fuzz targets share: the Qt application the SQL and codec plugins need, the locale and
// time zone of the program's users, a scratch folder for readers that only take a path, and an
// exchange runner that answers every request with the input.

#include "gateway/ExchangeRunner.h"
#include "util/Error.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace zuvelo::fuzz {

// Called once from LLVMFuzzerInitialize; the application lives as long as the process.
inline void startQt(int* argc, char*** argv)
{
    // Prague has the clock changes that make some gateway time stamps name no local time.
    setenv("TZ", "Europe/Prague", 1);
    static QCoreApplication* const app = new QCoreApplication(*argc, *argv);
    (void)app;
    QCoreApplication::setApplicationName(QStringLiteral("zuvelo"));
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
}

// The input without a copy, so that a read past its end is caught. Never kept past the call.
inline QByteArray rawBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
}

// An invariant of the code under test; a violation is a finding, reported with its place.
inline void checkAt(bool condition, const char* what, const char* file, int line)
{
    if (!condition) {
        std::fprintf(stderr, "%s:%d: invariant does not hold: %s\n", file, line, what);
        std::abort();
    }
}

#define FUZZ_CHECK(condition) ::zuvelo::fuzz::checkAt((condition), #condition, __FILE__, __LINE__)

// A folder of its own for the whole run; its path ends with a separator, as the program's
// folders do.
inline QString scratchFolder()
{
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    return dir.path() + QLatin1Char('/');
}

// Replaces the file with the bytes and returns its path.
inline QString writeScratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchFolder() + name;
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}

// Every exchange returns the reply without touching the network; from the exchange numbered
// failFrom on (counting from 0) they fail as an unreachable server does.
class ReplyRunner final : public ExchangeRunner
{
public:
    explicit ReplyRunner(QByteArray reply, int failFrom = -1)
        : m_reply(std::move(reply)), m_failFrom(failFrom)
    {}

    QByteArray run(std::function<QByteArray()>) override
    {
        const int index = m_exchanges++;
        if (m_failFrom >= 0 && index >= m_failFrom) {
            throw Error(QStringLiteral("Could not connect to the server."));
        }
        return m_reply;
    }

    int exchanges() const { return m_exchanges; }

private:
    QByteArray m_reply;
    int m_failFrom;
    int m_exchanges = 0;
};

}  // namespace zuvelo::fuzz
