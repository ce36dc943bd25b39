#include "messaging/Tgetdeliverythread.h"

#include "gateway/DeliveryReportQuery.h"
#include "messaging/HandOver.h"
#include "store/DatabaseConnection.h"
#include "store/HistoryRoutines.h"
#include "util/Dm.h"
#include "util/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace zuvelo {
namespace {

struct Waiting
{
    QString messageid;
    QString name;
    QString phone;
};

std::vector<Waiting> selectWaiting(const QSqlDatabase& db, std::chrono::hours lookBack)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select * from outgoing where status>:pstatus and sent>:psent"));
    query.bindValue(QStringLiteral(":pstatus"), 31);
    query.bindValue(QStringLiteral(":psent"),
                    dbDateTime(QDateTime::currentDateTime().addSecs(
                        -std::chrono::duration_cast<std::chrono::seconds>(lookBack).count())));
    if (!query.exec()) {
        throw Error(query.lastError().text());
    }
    // Read whole before any report writes to the same table.
    std::vector<Waiting> rows;
    const QSqlRecord record = query.record();
    const int id = record.indexOf(QStringLiteral("messageid"));
    const int name = record.indexOf(QStringLiteral("name"));
    const int phone = record.indexOf(QStringLiteral("phone"));
    while (query.next()) {
        rows.push_back({query.value(id).toString(), query.value(name).toString(),
                        query.value(phone).toString()});
    }
    return rows;
}

}  // namespace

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
        const std::vector<Waiting> rows = selectWaiting(connection->database(), m_lookBack);
        vysledek = rows.empty() ? dmText(29) : QString::number(rows.size());
        for (const Waiting& row : rows) {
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
    } catch (...) {
        return;  // the run ends unseen and the timer stays off
    }
    if (handOver(m_context.data(), [this] { m_window.showProgress(vysledek); })) {
        handOver(m_context.data(), [this] { m_window.runEnded(deliveryinfo.statusid); });
    }
}

}  // namespace zuvelo
