// sendsms against the gateway simulator over real HTTPS, with a real SQLite history.

#include "common/GatewayTestBase.h"
#include "common/TestClock.h"
#include "gateway/ExchangeRunner.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayValues.h"
#include "gateway/SendRequest.h"
#include "store/SendJournal.h"
#include "util/Error.h"
#include "util/Regional.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>

namespace zuvelo::test {
namespace {

// Fed to the simulator's clock so that the stored send time can be checked exactly.
const QString kStamp = QStringLiteral("20240131235959");

class SendTest : public GatewayTestBase
{
protected:
    // Always sends under the same customer name and writes into the fixture's history database.
    SendOutcome send(const GatewayClient& client, const QString& phone = "777123456",
                     const QString& sms = QStringLiteral("Oprava je hotová."))
    {
        return sendsms(client, db(), QStringLiteral("Jan Novák"), phone, sms);
    }
    // Uses the interactive client unless a test passes another one.
    SendOutcome send(const QString& phone = "777123456",
                     const QString& sms = QStringLiteral("Oprava je hotová."))
    {
        return send(interactive(), phone, sms);
    }
    int outgoingRows() const { return history().count("outgoing"); }
};

// An accepted message stores one outgoing row and writes the request and the reply to the log,
// each with the values traced below.
TEST_F(SendTest, AcceptedMessageWritesOneRowAndBothLogEntries)
{
    sim().setOptions({{"clock", kStamp.toStdString()}});
    const QString sms = QString::fromUtf8("Dobrý den & <b>vítejte</b> \"u nás\"\nčau");
    // The spaces in the number are stripped before sending, since the body and the row hold it
    // without them.
    const SendOutcome outcome = send("777 123 456", sms);

    EXPECT_EQ(outcome.result, dmText(Txt::Sent));
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
    const auto sent = sim().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    // In the body only &, < and > are escaped; quotes and the newline pass unchanged, and one
    // space follows the XML declaration.
    const QByteArray body = QString::fromUtf8(
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <outgoing_message>"
                                "<dr_request>20</dr_request><text>Dobrý den &amp; &lt;b&gt;vítejte"
                                "&lt;/b&gt; \"u nás\"\nčau</text><recipient>777123456</recipient>"
                                "</outgoing_message>")
                                .toUtf8();
    EXPECT_EQ(QByteArray::fromStdString(sent[0].body), body);
    EXPECT_EQ(sent[0].affiliate, "12817");
    // rfind with position 0 can only match at the start, so this checks that the query begins with
    // login, password and affiliate.
    EXPECT_EQ(sent[0].query.rfind("login=zuvelo&password=heslo123&affiliate=12817", 0), 0u);
    const auto requests = sim().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].accept, "*/*");
    EXPECT_EQ(requests[0].contentType, "text/xml");

    ASSERT_EQ(outgoingRows(), 1);
    const QSqlRecord row = *history().row("outgoing", qs(sent[0].id));
    EXPECT_EQ(row.value("name").toString(), QString::fromUtf8("Jan Novák"));
    EXPECT_EQ(row.value("phone").toString(), "777123456");
    EXPECT_EQ(row.value("sms").toString(), sms);  // stored as typed
    // The stored send time comes from the simulator's clock option, not from the local clock.
    EXPECT_EQ(row.value("sent").toDateTime(), caszbrany(kStamp));
    EXPECT_DOUBLE_EQ(row.value("price").toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(row.value("credit").toDouble(), 98.9);
    EXPECT_EQ(row.value("status").toInt(), 1000);
    EXPECT_EQ(outcome.kind, SendOutcome::Kind::Accepted);
    EXPECT_EQ(outcome.messageId, qs(sent[0].id));
    EXPECT_TRUE(row.value("delivered").isNull());
    EXPECT_TRUE(row.value("answer").isNull());
    // Credit is checked both as the regional conversion of the simulator's value and as its
    // literal text with a decimal comma.
    EXPECT_EQ(outcome.credit, narodnifloatstring(qs(sim().credit())));
    EXPECT_EQ(outcome.credit, "98,90");
    EXPECT_EQ(outcome.price, "1,10");

    const QStringList log = logEntries();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QString::fromUtf8(body));  // escaped as sent
    // The reply is logged as received, with a decimal point in the credit.
    EXPECT_TRUE(log[1].contains("<credit>98.90</credit>")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains(qs("<id>" + sent[0].id + "</id>")));
}

// A client built with a test clock stamps every log entry with that clock's time in regional form
// followed by CRLF, once for the request and once for the reply.
TEST_F(SendTest, LogEntriesAreDatedByTheClientsClock)
{
    TestClock clock;
    const QDateTime when(QDate(2030, 5, 6), QTime(7, 8, 9));
    clock.set(when);
    send(GatewayClient(config(), credentials(), &m_notifier, clock));
    const QString log = QString::fromUtf8(m_folder.read("zuvelo.log"));
    const QString stamp = regionalDateTimeText(when) + "\r\n";
    EXPECT_TRUE(log.startsWith(stamp)) << log.left(60).toStdString();
    EXPECT_EQ(log.count(stamp), 2);  // the request and the reply
}

// A silent client still stores the row but shows no box and creates no log file.
TEST_F(SendTest, SilentSendShowsAndLogsNothing)
{
    EXPECT_EQ(send(silent()).result, dmText(Txt::Sent));
    EXPECT_EQ(outgoingRows(), 1);
    EXPECT_FALSE(m_folder.exists("zuvelo.log"));
}

// One gateway status id and the index of the box text expected for it.
struct CodeRow
{
    const char* id;
    int box;  // message text of the code's own box; -1: none
};

// Runs the status-code test once for each row given at instantiation.
class SendStatusCode : public SendTest, public ::testing::WithParamInterface<CodeRow>
{};

// A refused send with the given status id shows its own box when it has one, then the prefixed
// gateway message as a warning; the status panel and one balloon show that message, both log
// entries are written, and no row is stored.
TEST_P(SendStatusCode, ShowsOnlyItsOwnBoxThenTheGatewayMessage)
{
    sim().injectFault("send", {.kind = "status", .id = GetParam().id, .message = "Zpráva M"});
    const QString t = dmText(Txt::GatewayMessage) + QString::fromUtf8(" Zpráva M");

    const SendOutcome outcome = send();
    EXPECT_EQ(outcome.result, t);
    EXPECT_EQ(outcome.kind, SendOutcome::Kind::Refused);
    EXPECT_EQ(outcome.code, QString::fromUtf8(GetParam().id));

    QList<ScriptedNotifier::Box> expected;
    if (GetParam().box >= 0) {
        expected.append(
            {dmText(Txt::WarningCaption), Dm::instance().text(GetParam().box), BoxIcon::Warning});
    }
    expected.append({dmText(Txt::WarningCaption), t, BoxIcon::Warning});
    ASSERT_EQ(m_notifier.boxes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_notifier.boxes[i].caption, expected[i].caption);
        EXPECT_EQ(m_notifier.boxes[i].text, expected[i].text);
        EXPECT_EQ(m_notifier.boxes[i].icon, expected[i].icon);
    }
    EXPECT_EQ(m_notifier.panels[0], t);
    ASSERT_EQ(m_notifier.balloons.size(), 1);
    EXPECT_TRUE(m_notifier.balloons[0].endsWith(t));
    EXPECT_EQ(outgoingRows(), 0);
    EXPECT_EQ(logEntries().size(), 2);
}

// Ids "404", "4001" and "400;" expect no box of their own, so an id that is not matched exactly,
// even "400" with an empty suffix, gets only the gateway-message box.
INSTANTIATE_TEST_SUITE_P(Codes, SendStatusCode,
                         ::testing::Values(CodeRow{"400;1", 7}, CodeRow{"400;2", 8},
                                           CodeRow{"400", 9}, CodeRow{"401", 10},
                                           CodeRow{"401;1", 45}, CodeRow{"402", 11},
                                           CodeRow{"503", 12}, CodeRow{"404", -1},
                                           CodeRow{"4001", -1}, CodeRow{"400;", -1}),
                         [](const ::testing::TestParamInfo<CodeRow>& info) {
                             std::string name = std::string("code") + info.param.id;
                             // Test name suffixes may hold only letters, digits and underscores,
                             // so ';' becomes '_'.
                             std::replace(name.begin(), name.end(), ';', '_');
                             return name;
                         });

// Each row changes the simulator's own account, blocking, credit or text, and expects the result
// to start with the gateway-message prefix, the first box to be that row's text, and no row
// stored.
TEST_F(SendTest, GatewayRefusalsFromItsOwnState)
{
    // The simulator's own checks, not injected replies: each ends in its code's box.
    const struct
    {
        std::function<void()> arrange;
        QString sms;
        int box;
    } rows[] = {
        {[&] { sim().setAccount("zuvelo", "jine-heslo", "100"); }, "Ahoj", 10},
        {[&] { sim().setBlocked(true); }, "Ahoj", 45},
        {[&] { sim().setCredit("0.5"); }, "Ahoj", 11},
        {[] {}, "   ", 8},  // the gateway trims the text; the client sends it as given
    };
    for (const auto& row : rows) {
        sim().reset();
        // Only the boxes are cleared between rows; panels and balloons are not checked here.
        m_notifier.boxes.clear();
        row.arrange();
        const SendOutcome outcome = send("777123456", row.sms);
        EXPECT_TRUE(outcome.result.startsWith(dmText(Txt::GatewayMessage) + " "))
            << outcome.result.toStdString();
        ASSERT_FALSE(m_notifier.boxes.isEmpty());
        EXPECT_EQ(m_notifier.boxes[0].text, Dm::instance().text(row.box));
        EXPECT_EQ(outgoingRows(), 0);
    }
}

// With tray hints disabled there is no balloon, but the status panel and both boxes still appear.
TEST_F(SendTest, BalloonOffStillShowsStatusBarAndBox)
{
    sim().injectFault("send", {.kind = "status", .id = "402", .message = "Dobijte"});
    GatewayCredentials quiet = credentials();
    quiet.disableTrayHints = true;
    const GatewayClient client(config(), quiet, &m_notifier);
    const QString t = dmText(Txt::GatewayMessage) + " Dobijte";
    EXPECT_EQ(send(client).result, t);
    EXPECT_TRUE(m_notifier.balloons.isEmpty());
    EXPECT_EQ(m_notifier.panels[0], t);
    EXPECT_EQ(m_notifier.boxes.size(), 2);
}

// A status reply with no message element returns an empty result; only the code's own box appears
// and the panel text is empty.
TEST_F(SendTest, StatusReplyWithoutMessageReturnsEmptyText)
{
    sim().injectFault("send", {.kind = "body", .body = "<status><id>402</id></status>"});
    EXPECT_EQ(send().result, "");
    ASSERT_EQ(m_notifier.boxes.size(), 1);
    EXPECT_EQ(m_notifier.boxes[0].text, dmText(Txt::NoCredit));
    EXPECT_TRUE(m_notifier.panels[0].isEmpty());
}

// Every failure of the send, made by its situation: its result, its box, and no row left.
struct FailureRow
{
    const char* name;
    std::function<void(SendTest&)> arrange;
    QString phone;
    // Built when the test body calls it rather than when the rows are created.
    std::function<QString()> result;
    BoxIcon box;       // None: no box
    int requests;      // requests the gateway saw
    int logEntries;    // -1: no log file at all
    bool valuesShown;  // credit and price already read from the reply
    int unknownRows;   // rows saying the outcome is unknown: the gateway may have taken it
};

// Restores the online state after every row, so a row that went offline cannot affect the next
// test.
class SendFailure : public SendTest, public ::testing::WithParamInterface<FailureRow>
{
public:
    void TearDown() override
    {
        setOnlineOverride(true);
        SendTest::TearDown();
    }
};

// The send must return that row's result, show the expected box with its icon and caption, make
// the stated number of requests and log entries, expose credit and price only when the reply was
// read that far, and leave only rows marked as unknown outcome.
TEST_P(SendFailure, LiteralFromItsSituation)
{
    const FailureRow& row = GetParam();
    row.arrange(*this);

    const SendOutcome outcome = send(row.phone);

    EXPECT_EQ(outcome.result, row.result());
    if (row.box == BoxIcon::None) {
        EXPECT_TRUE(m_notifier.boxes.isEmpty());
    } else {
        ASSERT_EQ(m_notifier.boxes.size(), 1);
        EXPECT_EQ(m_notifier.boxes[0].icon, row.box);
        EXPECT_EQ(m_notifier.boxes[0].caption,
                  dmText(row.box == BoxIcon::Error ? Txt::ErrorCaption : Txt::WarningCaption));
    }
    EXPECT_EQ(static_cast<int>(sim().requests().size()), row.requests);
    if (row.logEntries < 0) {
        EXPECT_FALSE(m_folder.exists("zuvelo.log"));
    } else {
        EXPECT_EQ(logEntries().size(), row.logEntries);
    }
    EXPECT_EQ(outcome.credit.has_value(), row.valuesShown);
    EXPECT_EQ(outcome.price.has_value(), row.valuesShown);
    // Counts all outgoing rows and those whose description is the unknown-outcome text; both must
    // equal unknownRows, so no other row may be left. If the query fails, as after the table is
    // dropped, nothing is checked.
    QSqlQuery left(db());
    if (left.exec("select count(*), sum(description = '" + dmText(Txt::OutcomeUnknown) +
                  "') from outgoing") &&
        left.next()) {
        EXPECT_EQ(left.value(0).toInt(), row.unknownRows);
        EXPECT_EQ(left.value(1).toInt(), row.unknownRows);
    }
}

// Builds one row; the phone and the count of unknown-outcome rows default to a valid number and
// zero.
SendFailure::ParamType failure(const char* name, std::function<void(SendTest&)> arrange,
                               std::function<QString()> result, BoxIcon box, int requests,
                               int logEntries, bool valuesShown,
                               const QString& phone = QStringLiteral("777123456"),
                               int unknownRows = 0)
{
    return {name,     std::move(arrange), phone,       std::move(result), box,
            requests, logEntries,         valuesShown, unknownRows};
}

// A reply that arrived and cannot be read: the gateway may have taken the message.
SendFailure::ParamType unreadable(const char* name, std::function<void(SendTest&)> arrange,
                                  std::function<QString()> result, BoxIcon box, bool valuesShown)
{
    return failure(name, std::move(arrange), std::move(result), box, 1, 2, valuesShown,
                   QStringLiteral("777123456"), 1);
}

// The fault is captured by value, so the lambda can run long after this call returns.
std::function<void(SendTest&)> fault(SimFault f)
{
    return [f](SendTest& t) { t.sim().injectFault("send", f); };
}

// Captures the pointer only; the callers pass string literals, which live for the whole program.
std::function<void(SendTest&)> clock(const char* stamp)
{
    return [stamp](SendTest& t) { t.sim().setOptions({{"clock", stamp}}); };
}

using namespace gatewayerror;

// Number-format and offline rows stop before any request and write no log; an HTTP error leaves
// only the request's log entry; the rows built with unreadable got a reply they could not use; and
// the dropped table shows credit and price with no row left.
INSTANTIATE_TEST_SUITE_P(
    Situations, SendFailure,
    ::testing::Values(
        failure(
            "offline", [](SendTest&) { setOnlineOverride(false); },
            [] { return kSendOffline31 + dmText(Txt::NoConnection); }, BoxIcon::Warning, 0, -1,
            false),
        failure(
            "tab_in_the_number", [](SendTest&) {},
            [] { return kSendNumberFormat30 + dmText(Txt::InvalidNumber); }, BoxIcon::Error, 0, -1,
            false, "777\t123456"),
        failure(
            "eight_digits", [](SendTest&) {},
            [] { return kSendNumberFormat30 + dmText(Txt::InvalidNumber); }, BoxIcon::Error, 0, -1,
            false, "77712345"),
        failure(
            "hyphens", [](SendTest&) {},
            [] { return kSendNumberFormat30 + dmText(Txt::InvalidNumber); }, BoxIcon::Error, 0, -1,
            false, "777-123-456"),
        failure(
            "http_500", fault({.kind = "http", .http = 500}),
            [] { return QString(kSendExchange32); }, BoxIcon::Error, 1, 1, false),
        unreadable(
            "missing_root",
            fault({.kind = "body", .body = "<?xml version=\"1.0\"?><!-- messages -->"}),
            [] { return QString(kSendNoRoot33); }, BoxIcon::Warning, false),
        unreadable(
            "malformed_data", fault({.kind = "malformed"}),
            [] { return kSendData34 + dmText(Txt::NoConnection); }, BoxIcon::Error, false),
        unreadable(
            "thirty_february", clock("20240230120000"),
            [] { return kSendData34 + dmText(Txt::NoConnection); }, BoxIcon::Error, true),
        unreadable(
            "thirteen_digit_stamp", clock("2024013112000"),
            [] { return kSendData34 + dmText(Txt::NoConnection); }, BoxIcon::Error, true),
        unreadable(
            "no_credit",
            fault({.kind = "body",
                   .body = "<messages><message><price>1</price><send_at>20240131120000"
                           "</send_at><id>9</id></message></messages>"}),
            [] { return kSendData34 + dmText(Txt::NoConnection); }, BoxIcon::Error, true),
        failure(
            "history_refuses_the_row", [](SendTest& t) { t.history().exec("drop table outgoing"); },
            [] { return kSendData34 + dmText(Txt::NoConnection); }, BoxIcon::Error, 1, 2, true),
        unreadable(
            "status_without_root",
            fault({.kind = "body", .body = "<?xml version=\"1.0\"?><!-- status -->"}),
            [] { return kSendStatusNoRoot35 + dmText(Txt::BadXml); }, BoxIcon::Warning, false),
        unreadable(
            "neither_shape", fault({.kind = "body", .body = "<reply>ok</reply>"}),
            [] { return QString(); }, BoxIcon::Warning, false),
        unreadable(
            "empty_body", fault({.kind = "empty"}), [] { return QString(); }, BoxIcon::Warning,
            false)),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return info.param.name; });

// With a send time the calendar cannot hold, the reply's credit and price are still shown, one
// unknown-outcome row is kept, and the box text quotes the time as received.
TEST_F(SendTest, ThirtyFebruaryStillShowsTheReplysValues)
{
    sim().setOptions({{"clock", "20240230120000"}});
    const SendOutcome outcome = send();
    EXPECT_EQ(outcome.credit, "98,90");
    EXPECT_EQ(outcome.price, "1,10");
    EXPECT_EQ(outgoingRows(), 1);  // its outcome unknown: the gateway answered with data
    ASSERT_EQ(m_notifier.boxes.size(), 1);
    EXPECT_TRUE(m_notifier.boxes[0].text.contains("20240230120000"));
}

// The HTTP status of a failed exchange appears in the box text.
TEST_F(SendTest, ExchangeFailureShowsItsReason)
{
    sim().injectFault("send", {.kind = "http", .http = 503});
    EXPECT_EQ(send().result, gatewayerror::kSendExchange32);
    ASSERT_EQ(m_notifier.boxes.size(), 1);
    EXPECT_TRUE(m_notifier.boxes[0].text.contains("503")) << m_notifier.boxes[0].text.toStdString();
}

// An unparsable status reply throws only after both log entries are written, and no row is stored.
TEST_F(SendTest, StatusReplyThatIsNotXmlReachesTheCallerAfterBothLogEntries)
{
    sim().injectFault("send", {.kind = "body", .body = "<status><id>402</id>"});
    EXPECT_THROW(send(), Error);
    EXPECT_EQ(logEntries().size(), 2);
    EXPECT_EQ(outgoingRows(), 0);
}

// A directory at the log's path makes the first log write fail, so the send throws before any
// request and stores nothing.
TEST_F(SendTest, LogThatCannotBeWrittenStopsBeforeTheExchange)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("zuvelo.log"));
    EXPECT_THROW(send(), Error);
    EXPECT_TRUE(sim().requests().empty());
    EXPECT_EQ(outgoingRows(), 0);
}

// The reply arrives, and the log cannot take it any more: the gateway took the message, so the
// journal keeps it for the history rather than dropping it with the failed step.
TEST_F(SendTest, AReplyThatCannotBeLoggedLeavesTheMessageInTheJournal)
{
    // Runs the real exchange and then replaces the log file with a directory, so only the write of
    // the reply fails, after the gateway has taken the message.
    class LogGoesAway final : public ExchangeRunner
    {
    public:
        explicit LogGoesAway(QString log) : m_log(std::move(log)) {}
        QByteArray run(std::function<QByteArray()> job) override
        {
            const QByteArray reply = job();
            QFile::remove(m_log);
            QDir().mkdir(m_log);
            return reply;
        }

    private:
        QString m_log;
    } runner(m_folder.file("zuvelo.log"));
    GatewayClient client = interactive();
    client.setRunner(&runner);
    SendJournal journal(m_folder.file("zuvelo.journal"));
    // The result is the exchange failure, yet the simulator holds the message, the history has no
    // row, and the journal keeps one record of it.
    EXPECT_EQ(sendsms(client, db(), "Jan", "777123456", "Ahoj", &journal).result,
              gatewayerror::kSendExchange32);
    EXPECT_EQ(sim().sentMessages().size(), 1u);
    EXPECT_EQ(outgoingRows(), 0);
    EXPECT_EQ(journal.records().size(), 1u);
}

// A login or password that is too short, or both being empty, stops the send with one warning box
// for that row, before any request and before any log file exists.
TEST_F(SendTest, ShortCredentialsStopBeforeAnyRequest)
{
    const struct
    {
        QString login, password;
        int box;
    } rows[] = {{"abc", "heslo123", 3}, {"zuvelo", "abc", 4}, {"", "", 3}};
    for (const auto& row : rows) {
        m_notifier = ScriptedNotifier();
        const GatewayClient client(config(), {row.login, row.password, false}, &m_notifier);
        EXPECT_EQ(send(client).result, "");
        ASSERT_EQ(m_notifier.boxes.size(), 1);
        EXPECT_EQ(m_notifier.boxes[0].text, Dm::instance().text(row.box));
        EXPECT_EQ(m_notifier.boxes[0].icon, BoxIcon::Warning);
    }
    EXPECT_TRUE(sim().requests().empty());
    EXPECT_FALSE(m_folder.exists("zuvelo.log"));
}

// "  abc" passes the length check while "abc" alone fails it above, so the length is counted
// before trimming; the query then carries the trimmed login.
TEST_F(SendTest, LoginLengthCountsBeforeTrimmingAndTheQueryCarriesItTrimmed)
{
    sim().setAccount("abc", "heslo123", "100");
    const GatewayClient client(config(), {"  abc", "heslo123", false}, &m_notifier);
    EXPECT_EQ(send(client).result, dmText(Txt::Sent));
    ASSERT_EQ(sim().sentMessages().size(), 1u);
    EXPECT_EQ(sim().sentMessages()[0].login, "abc");
}

// A password containing '&', '#', a space, '+', a non-ASCII letter and a percent sequence reaches
// the simulator byte for byte, so it is encoded in the query; the log holds it neither whole, nor
// in part, nor percent-encoded.
TEST_F(SendTest, PasswordWithAmpersandAndHashArrivesIntactAndIsNeverLogged)
{
    const std::string password = "p&ss#w rd+č%41";
    sim().setAccount("zuvelo", password, "100");
    const GatewayClient client(config(), {"zuvelo", qs(password), false}, &m_notifier);
    EXPECT_EQ(send(client).result, dmText(Txt::Sent));
    ASSERT_EQ(sim().sentMessages().size(), 1u);
    EXPECT_EQ(sim().sentMessages()[0].password, password);
    const QString log = logText();
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(qs(password)));
    EXPECT_FALSE(log.contains("ss#w"));
    EXPECT_FALSE(log.contains("p%26ss"));
}

// A simulator whose certificate comes from another CA fails the exchange with a box that explains
// the certificate could not be verified, and nothing is stored.
TEST_F(SendTest, CertificateOfAnotherCaFailsWithAClearError)
{
    GatewaySimProcess stranger(GatewaySimProcess::Options{.otherCa = true});
    GatewayConfig other = config();
    other.baseUrl = qs(stranger.baseUrl());
    const GatewayClient client(other, credentials(), &m_notifier);
    EXPECT_EQ(send(client).result, gatewayerror::kSendExchange32);
    ASSERT_EQ(m_notifier.boxes.size(), 1);
    EXPECT_TRUE(
        m_notifier.boxes[0].text.startsWith("The gateway's certificate could not be "
                                            "verified"))
        << m_notifier.boxes[0].text.toStdString();
    EXPECT_EQ(outgoingRows(), 0);
}

TEST_F(SendTest, WithoutTheTestCaTheSimulatorIsNotTrusted)
{
    // The system store alone does not know the test CA.
    GatewayConfig plain = config();
    // With no CA file the client relies on the system store alone, so the exchange fails before
    // any message reaches the simulator.
    plain.caFile.clear();
    const GatewayClient client(plain, credentials(), &m_notifier);
    EXPECT_EQ(send(client).result, gatewayerror::kSendExchange32);
    EXPECT_TRUE(sim().sentMessages().empty());
}

}  // namespace
}  // namespace zuvelo::test
