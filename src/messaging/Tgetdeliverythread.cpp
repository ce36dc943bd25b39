/*
 * Runs one delivery-report pass on a worker thread. It takes the settings from the window through
 * handOver, opens its own history connection and lists the reports still waiting since now minus
 * the look-back. It asks the gateway about each one and hands each status line to the window, then
 * hands over the last line and the last status id.
 */
#include "messaging/Tgetdeliverythread.h"

#include "gateway/DeliveryReportQuery.h"
#include "store/DatabaseConnection.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/HandOver.h"

namespace zuvelo {

Tgetdeliverythread::Tgetdeliverythread(QObject* context, Window window, std::chrono::hours lookBack)
    : m_context(context), m_window(std::move(window)), m_lookBack(lookBack)
{}

void Tgetdeliverythread::run()
{
    std::optional<Settings> settings;
    if (!handOver(m_context.data(), [this, &settings] { settings = m_window.takeSettings(); })) {
        return;
    }
    con = settings->con;
    mssql = settings->mssql;
    try {
        const auto connection = DatabaseConnection::forWorker(con, mssql);
        vysledek.clear();
        const std::vector<historytables::WaitingReport> rows = historytables::waitingReports(
            connection->database(),
            settings->now.addSecs(
                -std::chrono::duration_cast<std::chrono::seconds>(m_lookBack).count()));
        // Stays the count when every row below is passed over.
        vysledek = rows.empty() ? dmText(Txt::NoNewReports) : QString::number(rows.size());
        for (const historytables::WaitingReport& row : rows) {
            if (row.messageid.size() <= 3) {
                continue;  // too short to be a gateway id
            }
            deliveryinfo =
                getdeliveryreport(settings->client, connection->database(), row.messageid, true);
            vysledek = row.name + QLatin1Char('[') + row.phone + QStringLiteral("]: ") +
                       deliveryinfo.statusmessage;
            if (!handOver(m_context.data(), [this] { m_window.showProgress(vysledek); })) {
                return;
            }
        }
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        return;
    } catch (...) {
        failed(QStringLiteral("Unknown error."));
        return;
    }
    if (handOver(m_context.data(), [this] { m_window.showProgress(vysledek); })) {
        // runEnded gets the status id of the last report asked about, or deliveryinfo's earlier
        // value when none was asked about.
        handOver(m_context.data(), [this] { m_window.runEnded(deliveryinfo.statusid); });
    }
}

void Tgetdeliverythread::failed(const QString& error)
{
    // error is captured by reference, which relies on handOver running this on the window's thread
    // while the worker waits.
    handOver(m_context.data(), [this, &error] {
        if (m_window.runFailed) {
            m_window.runFailed(error);
        }
    });
}

}  // namespace zuvelo
