/*
 * Runs one incoming-message pass on a worker thread. Settings come from the window through
 * handOver, and the fetched message is stored over a connection of its own before it is confirmed.
 * The message and status id then go back to the window, while an exception goes to runFailed
 * instead.
 */
#include "messaging/Tgetincomingthread.h"

#include "gateway/IncomingQuery.h"
#include "gateway/IncomingStore.h"
#include "store/DatabaseConnection.h"
#include "util/HandOver.h"

#include <optional>

namespace zuvelo {

Tgetincomingthread::Tgetincomingthread(QObject* context, Window window)
    : m_context(context), m_window(std::move(window))
{}

void Tgetincomingthread::run()
{
    std::optional<Settings> settings;
    if (!handOver(m_context.data(), [this, &settings] { settings = m_window.takeSettings(); })) {
        return;
    }
    mssql = settings->mssql;
    try {
        incominginfo = getincoming(settings->client, false);
        {
            const auto connection = DatabaseConnection::forWorker(settings->con, mssql);
            storeincoming(connection->database(), incominginfo);
        }
        if (incominginfo.toconfirm) {
            confirmincoming(settings->client, incominginfo);
        }
    } catch (const std::exception& error) {
        // Not stored, not confirmed: a later run fetches it again.
        failed(QString::fromUtf8(error.what()));
        return;
    } catch (...) {
        failed(QStringLiteral("Unknown error."));
        return;
    }
    if (handOver(m_context.data(), [this] { m_window.showProgress(incominginfo); })) {
        // runEnded is handed over only when showProgress was.
        handOver(m_context.data(), [this] { m_window.runEnded(incominginfo.statusid); });
    }
}

void Tgetincomingthread::failed(const QString& error)
{
    handOver(m_context.data(), [this, &error] {
        if (m_window.runFailed) {
            m_window.runFailed(error);
        }
    });
}

}  // namespace zuvelo
