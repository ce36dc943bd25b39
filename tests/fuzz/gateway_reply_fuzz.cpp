// libFuzzer target: the gateway operations read any reply without a crash or a hang, and write
// to the history only what the reply justifies. The first byte picks the operation and its
// options; the rest is the reply to each exchange the operation makes.

#include "FuzzSupport.h"
#include "gateway/CreditQuery.h"
#include "gateway/DeliveryReportQuery.h"
#include "gateway/GatewayClient.h"
#include "gateway/GatewayErrors.h"
#include "gateway/IncomingQuery.h"
#include "gateway/IncomingStore.h"
#include "gateway/SendRequest.h"
#include "store/HistorySchema.h"
#include "util/Dm.h"
#include "util/NetState.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

using namespace zuvelo;

namespace {

const QString kSentId = QStringLiteral("4711");

enum Operation : uint8_t
{
    Send,
    Credit,
    DeliveryReport,
    Incoming,
};

constexpr uint8_t kOperationBits = 0x03;
constexpr uint8_t kConfirmBit = 0x04;       // the operation confirms what it read
constexpr uint8_t kConfirmFailsBit = 0x08;  // the second exchange finds no server

void exec(const QString& statement)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("fuzz-history"), false));
    FUZZ_CHECK(query.exec(statement));
}

int count(const QString& table)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("fuzz-history"), false));
    FUZZ_CHECK(query.exec(QStringLiteral("select count(*) from ") + table) && query.next());
    return query.value(0).toInt();
}

// The history tables as the program's SQLite file has them, in memory for speed.
QSqlDatabase history()
{
    static const bool created = [] {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz-history"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        FUZZ_CHECK(db.open());
        // The program's own tables, as it makes them in the local file.
        const HistorySchema schema(Dialect::SQLite);
        exec(schema.createIncoming());
        exec(schema.createOutgoing());
        return true;
    }();
    (void)created;
    return QSqlDatabase::database(QStringLiteral("fuzz-history"), false);
}

// Every input starts from the same history: one sent message waiting for its report.
void resetHistory()
{
    history();
    exec(QStringLiteral("delete from incoming"));
    exec(QStringLiteral("delete from outgoing"));
    exec(QStringLiteral("insert into outgoing(name,phone,sms,sent,messageid,price,credit,status)"
                        " values ('Jan Novák','777123456','Dobrý den','2024-01-31T12:00:00','") +
         kSentId + QStringLiteral("',1.1,100,1000)"));
}

void runSend(const GatewayClient& client)
{
    const int before = count(QStringLiteral("outgoing"));
    bool sent = false;
    try {
        sent = sendsms(client, history(), QStringLiteral("Jan Novák"),
                       QStringLiteral("777 123 456"), QStringLiteral("Oprava je hotová."))
                   .result == dmText(Txt::Sent);
    } catch (const Error&) {
        // A status reply that is not well-formed XML reaches the caller, as documented.
    }
    // No failure leaves a row behind; a success leaves exactly one.
    FUZZ_CHECK(count(QStringLiteral("outgoing")) == before + (sent ? 1 : 0));
}

void runCredit(const GatewayClient& client)
{
    try {
        const Tinfo info = getcredit(client);
        FUZZ_CHECK(std::isfinite(info.credit) && std::isfinite(info.price) &&
                   std::isfinite(info.pricesk) && std::isfinite(info.priceother));
    } catch (const Error&) {
        // Not well-formed, or a number that is none: documented.
    }
}

void runDeliveryReport(const GatewayClient& client, bool confirm)
{
    try {
        (void)getdeliveryreport(client, history(), kSentId, confirm);
    } catch (const Error&) {
    }
    // A report updates the sent message's row; it never adds or removes one.
    FUZZ_CHECK(count(QStringLiteral("outgoing")) == 1);
}

// The background run: fetch, store, and only then confirm.
void runIncoming(const GatewayClient& client, bool confirm)
{
    Tincoming message;
    try {
        message = getincoming(client, confirm);
    } catch (const Error&) {
        return;
    }
    // Confirmed at once when asked, unless the confirmation itself failed.
    FUZZ_CHECK(!confirm || !message.toconfirm ||
               message.statusmessage.startsWith(gatewayerror::kIncomingConfirm22));
    IncomingStored stored = IncomingStored::NotStored;
    try {
        stored = storeincoming(history(), message);
    } catch (const Error&) {
        FUZZ_CHECK(count(QStringLiteral("incoming")) == 0);  // written together or not at all
        return;
    }
    FUZZ_CHECK(count(QStringLiteral("incoming")) == (stored == IncomingStored::Stored ? 1 : 0));
    if (message.toconfirm) {
        (void)confirmincoming(client, message);
    }
    FUZZ_CHECK(count(QStringLiteral("outgoing")) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    setOnlineOverride(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const uint8_t options = data[0];
    fuzz::ReplyRunner runner(fuzz::rawBytes(data + 1, size - 1),
                             (options & kConfirmFailsBit) != 0 ? 1 : -1);
    // Silent, as the background workers call it: no boxes, no exchange log.
    GatewayClient client(GatewayConfig{},
                         GatewayCredentials{QStringLiteral("zuvelo"), QStringLiteral("heslo123")});
    client.setRunner(&runner);
    const bool confirm = (options & kConfirmBit) != 0;

    resetHistory();
    switch (options & kOperationBits) {
        case Send:
            runSend(client);
            break;
        case Credit:
            runCredit(client);
            break;
        case DeliveryReport:
            runDeliveryReport(client, confirm);
            break;
        case Incoming:
            runIncoming(client, confirm);
            break;
    }
    return 0;
}
