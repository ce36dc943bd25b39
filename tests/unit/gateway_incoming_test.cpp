// getincoming, confirmincoming and storeincoming against the gateway simulator over real HTTPS,
// with a real SQLite history.

#include "common/GatewayTestBase.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayValues.h"
#include "gateway/IncomingQuery.h"
#include "gateway/IncomingStore.h"
#include "util/Error.h"

#include <atomic>
#include <latch>
#include <thread>

namespace zuvelo::test {
namespace {

// Every message queued through enqueue carries this send time, so a record's sent_at can be
// compared with caszbrany(kStamp).
const QString kStamp = QStringLiteral("20240131235959");

class IncomingTest : public GatewayTestBase
{
public:
    // emplace leaves an existing key alone, so a caller who passes its own "sent_at" keeps it and
    // kStamp fills it only when absent; the id the simulator assigns is returned for later
    // comparison.
    std::string enqueue(const std::string& text, std::map<std::string, std::string> extra = {})
    {
        extra.emplace("sent_at", kStamp.toStdString());
        return sim().enqueueIncoming(text, extra);
    }
    // The order matters: tests compare whole vectors, so the ids must have been confirmed in
    // exactly the order listed.
    std::vector<std::string> confirmedIds() const
    {
        return sim().confirmations().incomingMessageIds;
    }
    // Dereferences the row without a check, so the outgoing row for messageid must already exist
    // in the history.
    QString answerOf(const QString& messageid) const
    {
        return history().row("outgoing", messageid)->value("answer").toString();
    }
};

// With the simulator batching two messages per reply, getincoming still hands back only the first
// and confirms only that one; the second comes with the next call, and a third call finds the
// queue empty.
TEST_F(IncomingTest, TwoWaitingYieldAndConfirmTheFirstOnly)
{
    sim().setOptions({{"batch", "2"}});  // both in one reply
    const std::string first =
        enqueue("Dobrý den, je oprava hotová?",
                {{"sender", "+420777123456"}, {"recipient", "+420736000111"}});
    const std::string second = enqueue("Druhá");

    const Tincoming r = getincoming(interactive(), true);

    EXPECT_EQ(r.typ, "incoming_message");
    EXPECT_EQ(r.idmessage, qs(first));
    EXPECT_EQ(r.sms, QString::fromUtf8("Dobrý den, je oprava hotová?"));
    EXPECT_EQ(r.sender, "+420777123456");
    EXPECT_EQ(r.recipient, "+420736000111");
    EXPECT_EQ(r.sent_at, caszbrany(kStamp));
    EXPECT_TRUE(r.in_reply_to.isEmpty());
    EXPECT_EQ(r.statusmessage, dmText(Txt::IncomingFetched));
    // Passing true as the second argument lets getincoming confirm the message itself, so nothing
    // is left for the caller to confirm.
    EXPECT_FALSE(r.toconfirm);
    EXPECT_EQ(confirmedIds(), std::vector<std::string>{first});
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
    EXPECT_EQ(logEntries().size(), 2);  // the query's reply and the confirmation's

    // Each silent call makes a fresh query; the first returns the message left unconfirmed above,
    // and only after it is the queue empty.
    EXPECT_EQ(getincoming(silent(), true).idmessage, qs(second));
    EXPECT_EQ(getincoming(silent(), true).statusmessage, dmText(Txt::NoNewIncoming));
    EXPECT_EQ(confirmedIds(), (std::vector<std::string>{first, second}));
}

// The query and the confirmation are separate requests in that order; the confirmation puts type
// and id before the login and sends no Accept header, unlike the query.
TEST_F(IncomingTest, RequestsCarryTheirHeadersAndOrder)
{
    const std::string id = enqueue("Ahoj");
    getincoming(silent(), true);
    const auto requests = sim().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query, "login=zuvelo&password=heslo123&query_incoming=1");
    EXPECT_EQ(requests[0].accept, "*/*");
    EXPECT_EQ(requests[0].contentType, "text/xml");
    EXPECT_EQ(requests[1].query,
              "type=incoming_message&id=" + id + "&login=zuvelo&password=heslo123");
    EXPECT_EQ(requests[1].accept, "");
}

// An empty queue yields the "no new" status with no confirmation and no box, even for an
// interactive client.
TEST_F(IncomingTest, NothingWaitingConfirmsNothing)
{
    const Tincoming r = getincoming(interactive(), true);
    EXPECT_EQ(r.statusmessage, dmText(Txt::NoNewIncoming));
    EXPECT_FALSE(r.toconfirm);
    EXPECT_TRUE(confirmedIds().empty());
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
}

// Two answers to one sent message build up outgoing.answer: the first is trimmed of its
// surrounding spaces, and the second is appended after exactly one space, while each incoming row
// keeps its own text as received.
TEST_F(IncomingTest, AnswersAccumulateWithOneSpace)
{
    const QString sent = QStringLiteral("7100000042");
    history().addOutgoing(sent);
    sim().enqueueAnswer(sent.toStdString(), "  Díky, zítra. ");
    sim().enqueueAnswer(sent.toStdString(), "Ještě jedna věc");

    const Tincoming first = getincoming(silent(), true);
    EXPECT_EQ(first.typ, "answer_message");
    EXPECT_EQ(first.in_reply_to, sent);
    EXPECT_EQ(first.statusmessage, dmText(Txt::AnswerFetched));
    EXPECT_EQ(storeincoming(db(), first), IncomingStored::Stored);
    EXPECT_EQ(answerOf(sent), QString::fromUtf8("Díky, zítra."));  // no leading space

    EXPECT_EQ(storeincoming(db(), getincoming(silent(), true)), IncomingStored::Stored);
    EXPECT_EQ(answerOf(sent), QString::fromUtf8("Díky, zítra. Ještě jedna věc"));

    const QSqlRecord stored = *history().row("incoming", first.idmessage);
    EXPECT_EQ(stored.value("typ").toString(), "answer_message");
    EXPECT_EQ(stored.value("in_reply_to").toString(), sent);
    EXPECT_EQ(stored.value("sms").toString(), first.sms);  // the message itself untrimmed
    // One incoming row per answer, besides the single outgoing row they both link to.
    EXPECT_EQ(history().count("incoming"), 2);
}

// The outgoing row is seeded with a null, an empty and a whitespace-only answer in turn; in each
// case the new answer stands alone with no separating space before it.
TEST_F(IncomingTest, EmptyPreviousAnswerGivesNoLeadingSpace)
{
    const QString previous[] = {QString(), QStringLiteral(""), QStringLiteral("   ")};
    for (int i = 0; i < 3; ++i) {
        // A distinct id per round keeps the three outgoing rows apart, so each seeded answer is
        // tested on its own.
        const QString sent = QStringLiteral("71000000%1").arg(i);
        history().addOutgoing(sent, 1000, {}, previous[i]);
        sim().enqueueAnswer(sent.toStdString(), "OK");
        storeincoming(db(), getincoming(silent(), true));
        EXPECT_EQ(answerOf(sent), "OK") << i;
    }
}

// An answer whose in_reply_to matches no outgoing row is still stored as an incoming row, and the
// outgoing row that does exist keeps a null answer.
TEST_F(IncomingTest, AnswerToAnUnknownMessageIsStoredAndLinksNothing)
{
    history().addOutgoing("7100000001");
    sim().enqueueAnswer("7199999999", "Kdo jste?");
    const Tincoming r = getincoming(silent(), true);
    EXPECT_EQ(storeincoming(db(), r), IncomingStored::Stored);
    EXPECT_EQ(history().count("incoming"), 1);
    EXPECT_TRUE(history().row("outgoing", "7100000001")->value("answer").isNull());
}

// A type other than the two handled ones is returned with an empty status and confirmed, but
// storeincoming writes nothing and reports NotStored.
TEST_F(IncomingTest, AnotherTypeIsConfirmedAndStoredNowhere)
{
    const std::string id = enqueue("?", {{"type", "delivery_notice"}});
    const Tincoming r = getincoming(interactive(), true);
    EXPECT_EQ(r.typ, "delivery_notice");
    EXPECT_TRUE(r.statusmessage.isEmpty());
    EXPECT_EQ(confirmedIds(), std::vector<std::string>{id});
    EXPECT_EQ(storeincoming(db(), r), IncomingStored::NotStored);
    EXPECT_EQ(history().count("incoming"), 0);
}

// The simulator queues the same answer twice under one fixed id; the second store reports
// AlreadyStored and does not append the text to the answer a second time.
TEST_F(IncomingTest, SameIdTwiceIsStoredOnceAndLinkedOnce)
{
    const QString sent = QStringLiteral("7100000007");
    history().addOutgoing(sent);
    for (int i = 0; i < 2; ++i) {
        sim().enqueueAnswer(sent.toStdString(), "Dobře", {{"id", "9100000555"}});
    }
    EXPECT_EQ(storeincoming(db(), getincoming(silent(), true)), IncomingStored::Stored);
    EXPECT_EQ(storeincoming(db(), getincoming(silent(), true)), IncomingStored::AlreadyStored);
    EXPECT_EQ(history().count("incoming"), 1);
    EXPECT_EQ(answerOf(sent), "Dobře");
}

// With false as the second argument, getincoming leaves confirmation to the caller and marks the
// record toconfirm; nothing is confirmed until confirmincoming is called after a successful store.
TEST_F(IncomingTest, ConfirmedOnlyAfterItWasStored)
{
    const std::string id = enqueue("Zavolejte mi");

    Tincoming r = getincoming(silent(), false);
    EXPECT_TRUE(r.toconfirm);
    EXPECT_TRUE(confirmedIds().empty());

    // The store fails: the caller does not confirm, so the gateway offers it again.
    history().exec("alter table incoming rename to incoming_old");
    EXPECT_THROW(storeincoming(db(), r), Error);
    history().exec("alter table incoming_old rename to incoming");
    r = getincoming(silent(), false);
    EXPECT_EQ(r.idmessage, qs(id));

    EXPECT_EQ(storeincoming(db(), r), IncomingStored::Stored);
    // confirmincoming reports success and clears toconfirm on the record it was given.
    EXPECT_TRUE(confirmincoming(silent(), r));
    EXPECT_FALSE(r.toconfirm);
    EXPECT_EQ(confirmedIds(), std::vector<std::string>{id});
    EXPECT_EQ(getincoming(silent(), false).statusmessage, dmText(Txt::NoNewIncoming));
}

// A trigger aborts every update on outgoing, so linking the answer fails; the incoming row is then
// also absent, which shows that the store and the link succeed or fail together.
TEST_F(IncomingTest, LinkThatFailsLeavesNoStoredAnswer)
{
    const QString sent = QStringLiteral("7100000009");
    history().addOutgoing(sent);
    sim().enqueueAnswer(sent.toStdString(), "Díky");
    history().exec(
        "create trigger refuse before update on outgoing begin "
        "select raise(abort, 'write refused'); end");
    const Tincoming r = getincoming(silent(), false);
    EXPECT_THROW(storeincoming(db(), r), Error);
    EXPECT_EQ(history().count("incoming"), 0);  // a later fetch stores and links it anew

    history().exec("drop trigger refuse");
    // The same record, unchanged, stores and links once the trigger is gone.
    EXPECT_EQ(storeincoming(db(), r), IncomingStored::Stored);
    EXPECT_EQ(answerOf(sent), QString::fromUtf8("Díky"));
}

// The confirmation made inside a silent call reaches the gateway but, like the query, writes no
// log file.
TEST_F(IncomingTest, SilentCallLogsNothingAlsoForTheConfirmation)
{
    enqueue("Ahoj");
    EXPECT_EQ(getincoming(silent(), true).statusmessage, dmText(Txt::IncomingFetched));
    EXPECT_EQ(sim().confirmations().incomingMessages, 1);
    EXPECT_FALSE(m_folder.exists("zuvelo.log"));
}

// A blocked account makes the gateway answer with a status reply: the record carries its id and
// the message prefixed with the gateway-message text, and two boxes appear, first the one for that
// code and then the prefixed message.
TEST_F(IncomingTest, StatusReplyGivesCodeAndPrefixedMessage)
{
    sim().setBlocked(true);
    const Tincoming r = getincoming(interactive(), true);
    const QString t = dmText(Txt::GatewayMessage) + QString::fromUtf8(" Účet je zablokován");
    EXPECT_EQ(r.statusid, "401;1");
    EXPECT_EQ(r.statusmessage, t);
    ASSERT_EQ(m_notifier.boxes.size(), 2);
    EXPECT_EQ(m_notifier.boxes[0].text, dmText(Txt::AccountBlocked));
    EXPECT_EQ(m_notifier.boxes[1].text, t);
}

// A well-formed reply that is neither a message list nor a status leaves the default-constructed
// record untouched, with an invalid sent_at and nothing confirmed.
TEST_F(IncomingTest, ReplyOfNeitherShapeReturnsTheInitialRecord)
{
    enqueue("Ahoj");
    sim().injectFault("incoming", {.kind = "body", .body = "<reply>nic</reply>"});
    const Tincoming r = getincoming(interactive(), true);
    EXPECT_TRUE(r.typ.isEmpty());
    EXPECT_TRUE(r.idmessage.isEmpty());
    EXPECT_TRUE(r.statusmessage.isEmpty());
    EXPECT_FALSE(r.sent_at.isValid());
    EXPECT_TRUE(confirmedIds().empty());
}

// A status reply that cannot be parsed as XML throws out of getincoming instead of returning a
// record.
TEST_F(IncomingTest, StatusReplyThatIsNotXmlReachesTheCaller)
{
    sim().injectFault("incoming", {.kind = "body", .body = "<status><id>503</id>"});
    EXPECT_THROW(getincoming(silent(), true), Error);
}

// Each row arranges one failure and expects a status text that begins with its literal, has detail
// after it or not, shows exactly one error box or none, and confirms nothing.
TEST_F(IncomingTest, FailurePoints)
{
    using namespace gatewayerror;
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        // The literal that the status text must start with.
        QLatin1StringView literal;
        // True when more text must follow the literal.
        bool detail;
        // True when exactly one error box is expected.
        bool boxed;
    } rows[] = {
        {"offline", [] { setOnlineOverride(false); }, kOffline0, true, false},
        {"exchange", [&] { sim().injectFault("incoming", {.kind = "http", .http = 500}); },
         kIncomingExchange21, true, true},
        {"confirmation",
         [&] { sim().injectFault("confirm_incoming", {.kind = "http", .http = 500}); },
         kIncomingConfirm22, true, true},
        {"malformed", [&] { sim().injectFault("incoming", {.kind = "malformed"}); },
         kIncomingData23, true, true},
        {"status without root",
         [&] {
             // A body with only a declaration and a comment has no root element; this row expects
             // the bare literal and no error box.
             sim().injectFault("incoming", {.kind = "body",
                                            .body = "<?xml version=\"1.0\"?>"
                                                    "<!-- status -->"});
         },
         kIncomingNoRoot24, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Simulator and notifier are reset per row, so requests, confirmations and boxes from one
        // row do not count in the next.
        sim().reset();
        m_notifier = ScriptedNotifier();
        const std::string id = enqueue("Ahoj");
        row.arrange();
        const Tincoming r = getincoming(interactive(), true);
        // Restores the connection state the offline row turned off, before any later row or test
        // runs.
        setOnlineOverride(true);
        EXPECT_TRUE(r.statusmessage.startsWith(row.literal)) << r.statusmessage.toStdString();
        EXPECT_EQ(r.statusmessage.size() > row.literal.size(), row.detail);
        int errors = 0;
        for (const auto& box : m_notifier.boxes) {
            // Only boxes with the error icon are counted; boxes with other icons do not affect the
            // check.
            errors += box.icon == BoxIcon::Error ? 1 : 0;
        }
        EXPECT_EQ(errors, row.boxed ? 1 : 0);
        EXPECT_TRUE(confirmedIds().empty());
    }
}

// When only the confirmation fails, the record still comes back complete and marked toconfirm, so
// it can be stored; the gateway then offers it again and the store reports AlreadyStored, leaving
// a single row.
TEST_F(IncomingTest, ConfirmationFailureLeavesAWholeRecordToStore)
{
    const std::string id = enqueue("Ahoj");
    sim().injectFault("confirm_incoming", {.kind = "http", .http = 500});
    const Tincoming r = getincoming(silent(), true);
    EXPECT_TRUE(r.statusmessage.startsWith(gatewayerror::kIncomingConfirm22));
    EXPECT_TRUE(r.toconfirm);
    EXPECT_EQ(r.idmessage, qs(id));
    EXPECT_EQ(r.sent_at, caszbrany(kStamp));
    EXPECT_EQ(storeincoming(db(), r), IncomingStored::Stored);
    // Offered again, found stored.
    EXPECT_EQ(storeincoming(db(), getincoming(silent(), true)), IncomingStored::AlreadyStored);
    EXPECT_EQ(history().count("incoming"), 1);
}

// A sent_at the calendar cannot hold sets the data error: type, id, text and in_reply_to are kept,
// sender and recipient stay empty, toconfirm is false and nothing is confirmed.
TEST_F(IncomingTest, UnreadableTimeStampKeepsWhatWasReadBeforeIt)
{
    const std::string sent = "7100000003";
    const std::string id =
        sim().enqueueAnswer(sent, "Ano", {{"sent_at", "20240230000000"}, {"sender", "+420111"}});
    const Tincoming r = getincoming(interactive(), true);
    EXPECT_TRUE(r.statusmessage.startsWith(gatewayerror::kIncomingData23));
    EXPECT_EQ(r.typ, "answer_message");
    EXPECT_EQ(r.idmessage, qs(id));
    EXPECT_EQ(r.sms, "Ano");
    EXPECT_EQ(r.in_reply_to, qs(sent));
    EXPECT_TRUE(r.sender.isEmpty());
    EXPECT_TRUE(r.recipient.isEmpty());
    EXPECT_FALSE(r.toconfirm);
    EXPECT_TRUE(confirmedIds().empty());
}

}  // namespace
}  // namespace zuvelo::test

namespace zuvelo::test {
namespace {

// Builds a complete reply holding one incoming_message with a fixed id; text is inserted verbatim
// with no escaping, so each row decides how its text is escaped.
std::string incomingReply(const std::string& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><messages><message>"
           "<type>incoming_message</type><id>8100000001</id><sender>+420777000111</sender>"
           "<recipient>+420736000111</recipient><text>" +
           text + "</text><sent_at>20240131235959</sent_at></message></messages>";
}

// A customer's "&" and "<" escaped twice, as the gateway should, or once: either way the message
// is read, stored and confirmed, and the one after it comes with the next run.
TEST_F(IncomingTest, EscapedOnceOrTwiceTheMessageIsReadAndTheQueueMovesOn)
{
    // Both rows must decode to the same plain text, whether the special characters arrive escaped
    // once or twice.
    const struct
    {
        const char* name;
        const char* text;
    } rows[] = {
        {"Twice", "Přijdu v 10 &amp;amp; zaplatím &amp;lt;hned&amp;gt;"},
        {"Once", "Přijdu v 10 &amp; zaplatím &lt;hned&gt;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim().reset();
        // Clearing incoming lets the fixed id store as new in every row.
        history().exec("delete from incoming");
        // The next message is queued before the injected body, so the later fetch shows whether
        // the queue moved past the injected one.
        const std::string next = enqueue("Další");
        // The injected body answers only one query, as the later fetch returning next shows.
        sim().injectFault("incoming", {.kind = "body", .body = incomingReply(row.text)});
        Tincoming r = getincoming(silent(), false);
        EXPECT_EQ(r.sms, QString::fromUtf8("Přijdu v 10 & zaplatím <hned>"));
        ASSERT_EQ(r.idmessage, "8100000001");
        EXPECT_EQ(storeincoming(db(), r), IncomingStored::Stored);
        EXPECT_TRUE(confirmincoming(silent(), r));
        EXPECT_EQ(getincoming(silent(), false).idmessage, qs(next));
    }
}

// Characters XML cannot carry, raw or as references, are dropped: the message is read, stored
// and confirmed, and the one behind it arrives with the next run.
TEST_F(IncomingTest, AMessageWithCharactersXmlCannotCarryIsReadAndTheQueueMovesOn)
{
    // Raw control bytes, decimal and hexadecimal references to control characters, references past
    // the Unicode range or too large for a 64-bit integer, and references to a non-character or a
    // surrogate must all vanish, leaving the surrounding text.
    const struct
    {
        const char* name;
        std::string text;
    } rows[] = {
        {"RawControl", "Hotovo\x01 dnes\x1b"},
        {"DecimalReference", "Hotovo&#1; dnes&#27;"},
        {"HexReference", "Hotovo&#x1; dnes&#X1B;"},
        {"BeyondUnicode", "Hotovo&#x110000; dnes&#99999999999999999999;"},
        {"NotCharacters", "Hotovo&#xFFFE; dnes&#xD800;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim().reset();
        history().exec("delete from incoming");
        const std::string next = enqueue("Další");
        sim().injectFault("incoming", {.kind = "body", .body = incomingReply(row.text)});
        Tincoming r = getincoming(silent(), false);
        EXPECT_EQ(r.sms, QString::fromUtf8("Hotovo dnes"));
        ASSERT_EQ(r.idmessage, "8100000001");
        EXPECT_EQ(storeincoming(db(), r), IncomingStored::Stored);
        EXPECT_TRUE(confirmincoming(silent(), r));
        EXPECT_EQ(getincoming(silent(), false).idmessage, qs(next));
    }
}

// The worker and the on-demand check may fetch the same message at once; it is stored once.
TEST_F(IncomingTest, TwoOverlappingRunsStoreAMessageOnce)
{
    // Both threads open their own connection to this same SQLite file.
    const QString file = history().fileName();
    // Several rounds, because one round may happen not to overlap.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        Tincoming r;
        r.typ = QString::fromLatin1(kIncomingMessageType);
        // A fresh id per round makes each round's first store new, so the final count equals the
        // number of rounds.
        r.idmessage = QStringLiteral("93000%1").arg(round);
        r.sms = QStringLiteral("Ahoj");
        // Counts the threads whose store reported Stored; exactly one per round is expected.
        std::atomic<int> stored{0};
        // Both threads open their connection before either stores, so the two stores run at the
        // same time.
        std::latch ready(2);
        const auto run = [&](int n) {
            const QString name = QStringLiteral("overlap-%1").arg(n);
            {
                // Each thread adds its own named connection, because a Qt SQL connection may only
                // be used in the thread that created it.
                QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE", name);
                connection.setDatabaseName(file);
                // A busy timeout of five seconds lets the second writer wait for the lock instead
                // of failing at once.
                connection.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
                if (connection.open()) {
                    ready.arrive_and_wait();
                    // A store that throws counts as not stored; the test still requires exactly
                    // one Stored per round.
                    try {
                        stored += storeincoming(connection, r) == IncomingStored::Stored ? 1 : 0;
                    } catch (const Error&) {
                    }
                }
            }
            // Called after the inner scope has destroyed the connection object, since Qt removes a
            // connection safely only once no handle to it is left.
            QSqlDatabase::removeDatabase(name);
        };
        std::thread first(run, 0);
        std::thread second(run, 1);
        first.join();
        second.join();
        EXPECT_EQ(stored, 1) << round;
    }
    // One row per round shows that no round stored its message twice.
    EXPECT_EQ(history().count("incoming"), kRounds);
}

}  // namespace
}  // namespace zuvelo::test
