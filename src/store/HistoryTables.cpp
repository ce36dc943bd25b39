/*
 * Holds the fixed SQL texts for the history tables and runs most of them through runStatement with
 * named parameters. Texts and times go through sqlText and sqlDateTime before they are bound. A
 * sent message enters outgoing through insertSent, or through insertUnknown when its outcome was
 * never learnt. Reports later update the row by message id, and waitingReports reads the rows that
 * still wait for a final report. appendAnswer adds a reply's text to the answer of the outgoing
 * row it replies to. The compose-tab lookups turn failures into an empty optional. The generic
 * readers (forEachRow, readRows, execute) throw Error with the text from sqlErrorText.
 */
#include "store/HistoryTables.h"

#include "store/SqlErrorText.h"
#include "store/SqlStatement.h"
#include "store/SqliteStatement.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "util/Trim.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zuvelo::historytables {
namespace {

// delivered, description and answer are not set here, so they stay NULL until a report or an
// answer writes them.
const QString kInsertSent = QStringLiteral(
    "insert into outgoing(name,phone,sms,sent,messageid,price,credit,status) values "
    "(:pname,:pphone,:psms,:psent,:pmessageid,:pprice,:pcredit,:pstatus)");
// This insert names no messageid, so the row's messageid is NULL. That is the condition
// kCountUnknown matches, which keeps these rows apart from accepted sends with the same phone,
// text and time.
const QString kInsertUnknown = QStringLiteral(
    "insert into outgoing(name,phone,sms,sent,status,description) values "
    "(:pname,:pphone,:psms,:psent,:pstatus,:pdescription)");
const QString kCountUnknown = QStringLiteral(
    "select count(*) from outgoing where phone=:pphone and sms=:psms and sent=:psent and "
    "messageid is null");
const QString kCountOutgoing =
    QStringLiteral("select count(*) from outgoing where messageid=:pmessageid");
// writePending below has the same form but leaves delivered untouched.
const QString kWriteReport = QStringLiteral(
    "update outgoing set delivered=:pdelivered, description=:pdescription, status=:pstatus "
    "where messageid=:pmessageid");
const QString kWritePending = QStringLiteral(
    "update outgoing set description=:pdescription, status=:pstatus where messageid=:pmessageid");
// Both comparisons are strict, so a row sent exactly at `since`, or with status exactly 31, is not
// selected.
const QString kWaitingReports =
    QStringLiteral("select * from outgoing where status>:pstatus and sent>:psent");
const QString kNameForPhone =
    QStringLiteral("select distinct name from outgoing where phone=:pphone");
const QString kPhoneForName =
    QStringLiteral("select distinct phone from outgoing where name=:pname");
const QString kKnownNames = QStringLiteral("select distinct name from outgoing");

// The pattern wraps the number in % on both sides. A % or _ inside the number also acts as a
// wildcard.
const QString kConversation =
    QStringLiteral("select * from outgoing where phone like :pphone order by sent");
const QString kReplies =
    QStringLiteral("select sender,sms,sent_at from incoming where in_reply_to=:pinreplyto");
const QString kSumOfPrices = QStringLiteral("select sum(price) from outgoing");
const QString kDeleteOutgoing = QStringLiteral("delete from outgoing where id=:pid");
const QString kNameLikePhone = QStringLiteral("select name from outgoing where phone like :pphone");

const QString kCountIncoming =
    QStringLiteral("select count(*) from incoming where messageid=:pmessageid");
const QString kInsertIncoming = QStringLiteral(
    "insert into incoming(messageid,sender,recipient,sms,sent_at,typ,in_reply_to) "
    "values(:pmessageid,:psender,:precipient,:psms,:psent_at,:ptyp,:pin_reply_to)");
const QString kPreviousAnswers =
    QStringLiteral("select answer from outgoing where messageid=:pmessageid");
const QString kLinkAnswer =
    QStringLiteral("update outgoing set answer=:panswer where messageid=:pmessageid");

// Statuses above this value count as still waiting for a final report.
constexpr int kLastDelivered = 31;
constexpr int kStatusUnverified = 1000;

// The first value of the first row; nothing when the statement fails or finds no row.
std::optional<QString> firstValue(const QSqlDatabase& db, const QString& statement,
                                  const char* parameter, const QString& value)
{
    // Only Error is caught, so any other exception still reaches the caller.
    try {
        QSqlQuery query = runStatement(db, statement, {{parameter, value}});
        if (!query.next()) {
            return std::nullopt;
        }
        // Only the first row is read. The statements have no order by, so when several names
        // match, the database decides which one comes back.
        return query.value(0).toString();
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

void insertSent(const QSqlDatabase& db, const SentRow& row)
{
    runStatement(db, kInsertSent,
                 {{":pname", sqlText(row.name)},
                  {":pphone", sqlText(row.phone)},
                  {":psms", sqlText(row.sms)},
                  {":psent", sqlDateTime(row.sent)},
                  {":pmessageid", sqlText(row.messageid)},
                  {":pprice", row.price},
                  {":pcredit", row.credit},
                  {":pstatus", row.status}});
}

void insertUnknown(const QSqlDatabase& db, const QString& name, const QString& phone,
                   const QString& sms, const QDateTime& at, const QString& description)
{
    runStatement(db, kInsertUnknown,
                 {{":pname", sqlText(name)},
                  {":pphone", sqlText(phone)},
                  {":psms", sqlText(sms)},
                  {":psent", sqlDateTime(at)},
                  {":pstatus", kStatusUnverified},
                  {":pdescription", sqlText(description)}});
}

bool unknownExists(const QSqlDatabase& db, const QString& phone, const QString& sms,
                   const QDateTime& at)
{
    QSqlQuery query = runStatement(
        db, kCountUnknown,
        {{":pphone", sqlText(phone)}, {":psms", sqlText(sms)}, {":psent", sqlDateTime(at)}});
    // Both "no row" and a count of 0 give false.
    return query.next() && query.value(0).toInt() > 0;
}

int countOutgoing(const QSqlDatabase& db, const QString& messageid)
{
    return countRows(db, kCountOutgoing, messageid);
}

void writeReport(const QSqlDatabase& db, const QString& messageid, const QDateTime& delivered,
                 const QString& description, int status)
{
    runStatement(db, kWriteReport,
                 {{":pdelivered", sqlDateTime(delivered)},
                  {":pdescription", sqlText(description)},
                  {":pstatus", status},
                  {":pmessageid", sqlText(messageid)}});
}

void writePending(const QSqlDatabase& db, const QString& messageid, const QString& description,
                  int status)
{
    runStatement(db, kWritePending,
                 {{":pdescription", sqlText(description)},
                  {":pstatus", status},
                  {":pmessageid", sqlText(messageid)}});
}

std::vector<WaitingReport> waitingReports(const QSqlDatabase& db, const QDateTime& since)
{
    return selectWaiting(db, kWaitingReports, since);
}

std::vector<WaitingReport> selectWaiting(const QSqlDatabase& db, const QString& statement,
                                         const QDateTime& since)
{
    // Read whole before any report writes to the same table.
    std::vector<WaitingReport> rows;
    // A non-null native SQLite handle sends the read straight through SqliteStatement. Any other
    // connection uses the QSqlQuery path below.
    if (sqlite3* handle = SqliteStatement::handleOf(db)) {
        SqliteStatement query(handle, statement);
        query.bind(":pstatus", kLastDelivered);
        query.bind(":psent", sqlDateTime(since));
        // Columns are found by name once, before the loop, so the column order of a caller's
        // "select *" statement does not matter.
        const int id = query.columnIndex(QStringLiteral("messageid"));
        const int name = query.columnIndex(QStringLiteral("name"));
        const int phone = query.columnIndex(QStringLiteral("phone"));
        while (query.next()) {
            rows.push_back({query.text(id), query.text(name), query.text(phone)});
        }
        return rows;
    }
    QSqlQuery query(db);
    // Forward-only, so the query does not keep rows for moving backwards. The whole result is
    // copied into `rows` in any case.
    query.setForwardOnly(true);
    // This path throws the driver's raw text, while forEachRow and readRows pass the error through
    // sqlErrorText.
    if (!query.prepare(statement)) {
        throw Error(query.lastError().text());
    }
    query.bindValue(QStringLiteral(":pstatus"), kLastDelivered);
    query.bindValue(QStringLiteral(":psent"), sqlDateTime(since));
    if (!query.exec()) {
        throw Error(query.lastError().text());
    }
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

std::optional<QString> nameForPhone(const QSqlDatabase& db, const QString& phone)
{
    return firstValue(db, kNameForPhone, ":pphone", phone);
}

std::optional<QString> phoneForName(const QSqlDatabase& db, const QString& name)
{
    return firstValue(db, kPhoneForName, ":pname", name);
}

std::optional<QStringList> knownNames(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A failed statement gives an empty optional instead of throwing, as the compose tab expects.
    if (!query.exec(kKnownNames)) {
        return std::nullopt;
    }
    QStringList names;
    while (query.next()) {
        // A NULL name reaches the list as an empty string.
        names.append(query.value(0).toString());
    }
    return names;
}

std::vector<QSqlRecord> conversation(const QSqlDatabase& db, const QString& number)
{
    std::vector<QSqlRecord> rows;
    QSqlQuery query = runStatement(db, kConversation,
                                   {{":pphone", QLatin1Char('%') + number + QLatin1Char('%')}});
    while (query.next()) {
        rows.push_back(query.record());
    }
    return rows;
}

QVariant sumOfPrices(const QSqlDatabase& db)
{
    QSqlQuery query = runStatement(db, kSumOfPrices, {});
    // A sum always returns one row, whose value is NULL for an empty table. The empty QVariant
    // only covers a result with no row at all.
    return query.next() ? query.value(0) : QVariant();
}

void deleteOutgoing(const QSqlDatabase& db, qint64 id)
{
    runStatement(db, kDeleteOutgoing, {{":pid", id}});
}

QString nameLikePhone(const QSqlDatabase& db, const QString& phone)
{
    QSqlQuery query = runStatement(db, kNameLikePhone,
                                   {{":pphone", QLatin1Char('%') + nationalTail(phone) + '%'}});
    return query.next() ? query.value(0).toString() : QString();
}

std::vector<QSqlRecord> repliesTo(const QSqlDatabase& db, const QString& messageid)
{
    std::vector<QSqlRecord> rows;
    QSqlQuery query = runStatement(db, kReplies, {{":pinreplyto", sqlText(messageid)}});
    while (query.next()) {
        rows.push_back(query.record());
    }
    return rows;
}

QString recipientSourceStatement(RecipientSource source)
{
    switch (source) {
        case RecipientSource::History:
            // Because id is selected, distinct merges no rows, so the same name and phone can
            // appear once per message.
            return QStringLiteral("select distinct name,phone,id from outgoing");
        case RecipientSource::CustomersPhone:
            return QStringLiteral(
                "select distinct jmeno as name,telefon as phone from zakaznici where "
                "telefon<>'' order by jmeno");
        case RecipientSource::CustomersMobile:
            return QStringLiteral(
                "select distinct jmeno as name,mobil as phone from zakaznici where mobil<>'' "
                "order by jmeno");
        // Orders breaks out of the switch to the statement below, which any value not listed above
        // also reaches.
        case RecipientSource::Orders:
            break;
    }
    // This source adds a third column, orderID, and sorts by order number, highest first.
    return QStringLiteral(
        "select distinct zakaznikjmeno as name,zakaznikkontakt as phone, cislozakazky as orderID "
        "from opravy where zakaznikkontakt<>'' order by cislozakazky desc");
}

void forEachRow(const QSqlDatabase& db, const QString& statement,
                const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement)) {
        throw Error(sqlErrorText(query.lastError()));
    }
    while (query.next()) {
        row(query);
    }
    // A fetch error ends next() with false just as the end of the rows does. Only lastError tells
    // the two apart.
    if (query.lastError().isValid()) {
        throw Error(sqlErrorText(query.lastError()));  // a row that could not be read
    }
}

RowSet readRows(const QSqlDatabase& db, const QString& statement, qsizetype limit)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement)) {
        throw Error(sqlErrorText(query.lastError()));
    }
    RowSet set;
    // The record is taken before the first next(). clearValues keeps only the column names and
    // types.
    set.fields = query.record();
    set.fields.clearValues();
    const int columns = set.fields.count();
    while (query.next()) {
        // With limit 2, rows one and two are stored. The third row finds size 2 >= 2, so the rows
        // are dropped and overLimit is set. A limit of 0 flags any non-empty result, while an
        // empty result is never over the limit.
        if (static_cast<qsizetype>(set.rows.size()) >= limit) {
            set.rows = {};
            set.overLimit = true;
            return set;
        }
        QList<QVariant> row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column) {
            row.append(query.value(column));
        }
        set.rows.push_back(std::move(row));
    }
    if (query.lastError().isValid()) {
        throw Error(sqlErrorText(query.lastError()));  // a row that could not be read
    }
    return set;
}

void execute(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    // The statement runs unprepared, with no parameters bound.
    if (!query.exec(statement)) {
        throw Error(sqlErrorText(query.lastError()));
    }
}

int countIncoming(const QSqlDatabase& db, const QString& messageid)
{
    return countRows(db, kCountIncoming, messageid);
}

void insertIncoming(const QSqlDatabase& db, const IncomingRow& row)
{
    runStatement(db, kInsertIncoming,
                 {{":pmessageid", sqlText(row.messageid)},
                  {":psender", sqlText(row.sender)},
                  {":precipient", sqlText(row.recipient)},
                  {":psms", sqlText(row.sms)},
                  {":psent_at", sqlDateTime(row.sent_at)},
                  {":ptyp", sqlText(row.typ)},
                  {":pin_reply_to", sqlText(row.in_reply_to)}});
}

void appendAnswer(const QSqlDatabase& db, const QString& in_reply_to, const QString& sms)
{
    // A reply whose message is not in outgoing changes nothing.
    if (countOutgoing(db, in_reply_to) < 1) {
        return;
    }
    QSqlQuery previous =
        runStatement(db, kPreviousAnswers, {{":pmessageid", sqlText(in_reply_to)}});
    // An empty or NULL answer gives the space alone, which the trimming below removes.
    const QString answers =
        previous.next() ? previous.value(0).toString() + QLatin1Char(' ') : QString();
    // Ends the read before the update writes to the same rows.
    previous.finish();
    // For example, a stored answer "Yes" and an incoming sms "ok" give "Yes ok" before
    // trimControls runs. The update writes that text to every row with this message id.
    runStatement(db, kLinkAnswer,
                 {{":panswer", sqlText(trimControls(answers + sms))},
                  {":pmessageid", sqlText(in_reply_to)}});
}

}  // namespace zuvelo::historytables
