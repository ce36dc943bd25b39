/*
 * Each test gets a fresh temporary folder, a Dm over its "lng" path and a HistoryFixture on
 * zuvelo.db inside it, built in SetUp after the shared simulator has been reset and released in
 * TearDown. GatewayClient instances come from config and credentials pointing at the simulator
 * with its test CA; interactive ones report to the scripted notifier, silent ones get none.
 * logEntries splits the folder's zuvelo.log at its timestamp lines.
 */
#pragma once

// The frame of the gateway suites: one simulator per suite executable, reset before each test;
// a temporary program folder holding the exchange log and a real SQLite history; the catalogue;
// a Czech locale; the machine online.

#include "common/GatewaySim.h"
#include "common/HistoryFixture.h"
#include "common/ScriptedNotifier.h"
#include "common/TestFolder.h"
#include "gateway/GatewayClient.h"
#include "util/Dm.h"
#include "util/NetState.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <memory>

namespace zuvelo::test {

inline GatewaySimProcess& suiteSim()
{
    // A function-local static starts the child on first use, once per executable, and its
    // destructor stops it at exit; a failed start throws into the first test that asks for it.
    static GatewaySimProcess process;
    return process;
}

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

class GatewayTestBase : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Reset comes first so that accounts, faults and queues left by the previous test cannot
        // leak into this one.
        suiteSim().reset();
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        setOnlineOverride(true);
        m_dm = std::make_unique<Dm>(m_folder.path() + QStringLiteral("lng"));
        m_history = std::make_unique<HistoryFixture>(m_folder.file(QStringLiteral("zuvelo.db")));
    }

    void TearDown() override
    {
        // History and catalogue are released first, then the online override and the default
        // locale are restored for whatever runs next.
        m_history.reset();
        m_dm.reset();
        setOnlineOverride(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }

    GatewaySimProcess& sim() const { return suiteSim(); }
    QSqlDatabase db() const { return m_history->db(); }
    HistoryFixture& history() const { return *m_history; }

    GatewayConfig config() const
    {
        GatewayConfig config;
        config.baseUrl = qs(sim().baseUrl());
        config.caFile = qs(GatewaySimProcess::caFile());
        config.connectTimeout = std::chrono::seconds(5);
        config.totalTimeout = std::chrono::seconds(20);
        return config;
    }

    GatewayCredentials credentials() const
    {
        return {QString::fromLatin1(GatewaySimProcess::kLogin),
                QString::fromLatin1(GatewaySimProcess::kPassword), false};
    }

    GatewayClient interactive() { return GatewayClient(config(), credentials(), &m_notifier); }
    GatewayClient silent() const { return GatewayClient(config(), credentials()); }

    QString logText() const { return decodeUtf8(m_folder.read(QStringLiteral("zuvelo.log"))); }

    // The logged texts, in order; each entry is a date-time line, the text and CR LF.
    QStringList logEntries() const
    {
        // Matches a stamp line at the text's start or after CR LF: two-digit day, month and year
        // with dots, a one- or two-digit hour, two-digit minutes and seconds, then CR LF.
        static const QRegularExpression stamp(
            QStringLiteral("(?:^|\\r\\n)\\d{2}\\.\\d{2}\\.\\d{2} \\d{1,2}:\\d{2}:\\d{2}\\r\\n"));
        QString text = logText();
        if (text.isEmpty()) {
            return {};
        }
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // Dropping the final CR LF makes the last entry match the others, whose CR LF is consumed
        // by the next stamp: "S1\r\nA\r\nS2\r\nB\r\n" splits into "", "A", "B", and the leading ""
        // is removed.
        text.chop(2);
        QStringList entries = text.split(stamp);
        EXPECT_TRUE(entries.value(0).isEmpty()) << "the log starts with a date and time";
        entries.removeFirst();
        return entries;
    }

    TestFolder m_folder;
    ScriptedNotifier m_notifier;
    std::unique_ptr<Dm> m_dm;
    std::unique_ptr<HistoryFixture> m_history;
};

}  // namespace zuvelo::test
