#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace zuvelo {

// Every statement the program itself runs on the history tables "outgoing" and "incoming".
// Each takes the connection of the calling thread and throws Error with the database's text
// when the statement fails, unless it says otherwise.
namespace historytables {

// ---- outgoing ---------------------------------------------------------------------------

// A message the gateway accepted.
struct SentRow
{
    QString name;
    QString phone;
    QString sms;
    QDateTime sent;  // invalid: NULL
    QString messageid;
    QVariant price;   // a number, or NULL
    QVariant credit;  // a number, or NULL
    int status = 0;
};
void insertSent(const QSqlDatabase& db, const SentRow& row);

// A message whose outcome nobody learnt (the program ended during its send): status 1000, no
// message id, the time its send began, and a description that says so.
void insertUnknown(const QSqlDatabase& db, const QString& name, const QString& phone,
                   const QString& sms, const QDateTime& at, const QString& description);
// Whether that row was written already.
bool unknownExists(const QSqlDatabase& db, const QString& phone, const QString& sms,
                   const QDateTime& at);

// Rows of "outgoing" with the message id.
int countOutgoing(const QSqlDatabase& db, const QString& messageid);

// A final report: delivered time (invalid: NULL), description and status.
void writeReport(const QSqlDatabase& db, const QString& messageid, const QDateTime& delivered,
                 const QString& description, int status);
// A report that is not final yet: description and status only.
void writePending(const QSqlDatabase& db, const QString& messageid, const QString& description,
                  int status);

// A sent message that still waits for its final report.
struct WaitingReport
{
    QString messageid;
    QString name;
    QString phone;
};
// Messages sent after `since` whose status is above 31, read whole.
std::vector<WaitingReport> waitingReports(const QSqlDatabase& db, const QDateTime& since);
// The same read for another statement with the same parameters (a benchmark's forced scan).
// The local file is read through SQLite itself, any other database through Qt Sql.
std::vector<WaitingReport> selectWaiting(const QSqlDatabase& db, const QString& statement,
                                         const QDateTime& since);

// The compose tab's help: a name used with the number, a number used with the name, and every
// name used so far. Nothing when there is none or the statement fails; these never throw.
std::optional<QString> nameForPhone(const QSqlDatabase& db, const QString& phone);
std::optional<QString> phoneForName(const QSqlDatabase& db, const QString& name);
std::optional<QStringList> knownNames(const QSqlDatabase& db);

// The views' and commands' statements on the outgoing rows.
// "select * from outgoing where phone like :pphone order by sent", the number anywhere.
std::vector<QSqlRecord> conversation(const QSqlDatabase& db, const QString& number);
// The whole table's "select sum(price) from outgoing": NULL when it has no rows.
QVariant sumOfPrices(const QSqlDatabase& db);
void deleteOutgoing(const QSqlDatabase& db, qint64 id);
// The name stored for a number with its last nine characters anywhere in "phone"; empty when
// none (getnamefromphone).
QString nameLikePhone(const QSqlDatabase& db, const QString& phone);

// ---- incoming ---------------------------------------------------------------------------

struct IncomingRow
{
    QString messageid;
    QString sender;
    QString recipient;
    QString sms;
    QDateTime sent_at;  // invalid: NULL
    QString typ;
    QString in_reply_to;
};

// Rows of "incoming" with the message id.
int countIncoming(const QSqlDatabase& db, const QString& messageid);
void insertIncoming(const QSqlDatabase& db, const IncomingRow& row);
// The replies to a sent message: sender, sms and sent_at, as the database returns them.
std::vector<QSqlRecord> repliesTo(const QSqlDatabase& db, const QString& messageid);

// Appends an answer's text to the "answer" of the sent message it answers, when that message
// is in "outgoing".
void appendAnswer(const QSqlDatabase& db, const QString& in_reply_to, const QString& sms);

// ---- recipient sources ---------------------------------------------------------------------

// Where the picker's rows come from: the history, or the host's customers and orders.
enum class RecipientSource
{
    History,
    CustomersPhone,
    CustomersMobile,
    Orders,
};
// The statement that fills the picker; each yields the columns "name" and "phone".
QString recipientSourceStatement(RecipientSource source);

// Every row a statement yields, read at once: the picker selects and sorts all of them.
struct RowSet
{
    QSqlRecord fields;                  // the columns, without values
    std::vector<QList<QVariant>> rows;  // none when over the limit
    bool overLimit = false;
};
// Stops reading after `limit` + 1 rows: a register that large is refused, not held.
RowSet readRows(const QSqlDatabase& db, const QString& statement, qsizetype limit);

// ---- any query ---------------------------------------------------------------------------

// Runs a query (a grid's statement, or the user's own) and hands each row to `row` as it is
// read, so that a large result is never held whole.
void forEachRow(const QSqlDatabase& db, const QString& statement,
                const std::function<void(const QSqlQuery&)>& row);
// Executes a statement that returns no rows (the user's own command).
void execute(const QSqlDatabase& db, const QString& statement);

}  // namespace historytables
}  // namespace zuvelo
