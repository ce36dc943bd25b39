#include "gateway/IncomingStore.h"

#include "gateway/HistoryStatement.h"
#include "util/Error.h"
#include "util/Trim.h"

#include <QSqlDriver>
#include <QSqlError>

namespace zuvelo {
namespace {

const QString kCountIncoming =
    QStringLiteral("select count(*) from incoming where messageid=:pmessageid");
const QString kCountOutgoing =
    QStringLiteral("select count(*) from outgoing where messageid=:pmessageid");
const QString kPreviousAnswers =
    QStringLiteral("select answer from outgoing where messageid=:pmessageid");
const QString kInsertIncoming = QStringLiteral(
    "insert into incoming(messageid,sender,recipient,sms,sent_at,typ,in_reply_to) "
    "values(:pmessageid,:psender,:precipient,:psms,:psent_at,:ptyp,:pin_reply_to)");
const QString kLinkAnswer =
    QStringLiteral("update outgoing set answer=:panswer where messageid=:pmessageid");

// Runs the writes as one transaction where the connection allows it: rolled back unless
// committed, so a failed link never leaves a stored answer that a later fetch would skip.
class WriteTransaction final
{
public:
    explicit WriteTransaction(QSqlDatabase db) : m_db(std::move(db))
    {
        // false: not supported, or the caller has one open already; the writes then join it.
        m_open = m_db.driver()->hasFeature(QSqlDriver::Transactions) && m_db.transaction();
    }
    ~WriteTransaction()
    {
        if (m_open) {
            m_db.rollback();
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit()
    {
        if (m_open && !m_db.commit()) {
            throw Error(m_db.lastError().text());
        }
        m_open = false;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

void linkAnswer(const QSqlDatabase& db, const Tincoming& r)
{
    if (countRows(db, kCountOutgoing, r.in_reply_to) < 1) {
        return;
    }
    QSqlQuery previous =
        runStatement(db, kPreviousAnswers, {{":pmessageid", sqlText(r.in_reply_to)}});
    // An empty or NULL answer gives the space alone, which the trimming below removes.
    const QString answers =
        previous.next() ? previous.value(0).toString() + QLatin1Char(' ') : QString();
    previous.finish();
    runStatement(db, kLinkAnswer,
                 {{":panswer", sqlText(trimControls(answers + r.sms))},
                  {":pmessageid", sqlText(r.in_reply_to)}});
}

}  // namespace

IncomingStored storeincoming(const QSqlDatabase& db, const Tincoming& r)
{
    const bool isNew = countRows(db, kCountIncoming, r.idmessage) == 0;
    if (r.typ != kIncomingMessageType && r.typ != kAnswerMessageType) {
        return IncomingStored::NotStored;
    }
    if (!isNew) {
        return IncomingStored::AlreadyStored;
    }
    WriteTransaction transaction(db);
    runStatement(db, kInsertIncoming,
                 {{":pmessageid", sqlText(r.idmessage)},
                  {":psender", sqlText(r.sender)},
                  {":precipient", sqlText(r.recipient)},
                  {":psms", sqlText(r.sms)},
                  {":psent_at", sqlDateTime(r.sent_at)},
                  {":ptyp", sqlText(r.typ)},
                  {":pin_reply_to", sqlText(r.in_reply_to)}});
    if (r.typ == kAnswerMessageType) {
        linkAnswer(db, r);
    }
    transaction.commit();
    return IncomingStored::Stored;
}

}  // namespace zuvelo
