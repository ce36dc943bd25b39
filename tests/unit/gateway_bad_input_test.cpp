// The simulator's misbehaviours as bad input for every gateway operation: each ends in its
// failure literal, a clear error or a raised parse error; never a crash, a hang, or a history
// row for a message the gateway did not accept.

#include "common/GatewayTestBase.h"
#include "gateway/CreditQuery.h"
#include "gateway/DeliveryReportQuery.h"
#include "gateway/GatewayErrors.h"
#include "gateway/IncomingQuery.h"
#include "gateway/SendRequest.h"
#include "util/Error.h"

namespace zuvelo::test {
namespace {

using namespace gatewayerror;

// One operation's expected outcome for one fault row. The kind picks which assertions that
// operation's test runs. The literal is the prefix its result text must start with, and detail is
// text looked for in the error box (and, for credit, in the status message).
struct Expect
{
    enum Kind
    {
        Normal,   // the operation's usual outcome
        Fails,    // its failure literal; an interactive call shows the detail in an error box
        Throws,   // a parse error reaches the caller
        Nothing,  // a reply of neither shape: nothing read
    } kind = Normal;
    // Stays empty for credit rows, because the Credit test never checks a literal: credit reports
    // failure as -1 plus text.
    QLatin1StringView literal{};
    // Left null, expectErrorBox checks nothing. The Credit test reads it whenever the kind is
    // neither Normal nor Throws, so such credit rows always set it.
    const char* detail = nullptr;  // part of the error's text
};

// One simulator fault and the expected outcome for each of the four operations. cap and timeoutMs
// change the client's configuration for that row only.
struct BadInput
{
    const char* name;
    SimFault fault;
    Expect send, credit, report, incoming;
    // withCap lowers it to 1 MB, so a 3 MB reply is refused. The several_megabytes row sends 6 MB
    // under this default and still expects normal results.
    std::size_t cap = GatewayConfig::kDefaultMaxReplyBytes;
    // Set to 400 ms by withTimeout, so the never_ending row's 3000 ms hang ends as a timeout
    // instead of a 3 s wait per operation.
    int timeoutMs = 20000;
};

class BadInputTest : public GatewayTestBase, public ::testing::WithParamInterface<BadInput>
{
public:
    // Built fresh for each call from the base config, with the row's cap and timeout. Boxes it
    // raises are recorded in m_notifier for expectErrorBox.
    GatewayClient client()
    {
        GatewayConfig c = config();
        c.maxReplyBytes = GetParam().cap;
        c.totalTimeout = std::chrono::milliseconds(GetParam().timeoutMs);
        return GatewayClient(c, credentials(), &m_notifier);
    }
    // The fault goes only to the endpoint under test, so setup calls made on other endpoints are
    // unaffected.
    void inject(const char* endpoint) { sim().injectFault(endpoint, GetParam().fault); }
    // Checks only the most recent box, which must carry the Error icon and contain the detail.
    void expectErrorBox(const Expect& expect)
    {
        if (expect.detail == nullptr) {
            return;
        }
        ASSERT_FALSE(m_notifier.boxes.isEmpty());
        EXPECT_EQ(m_notifier.boxes.back().icon, BoxIcon::Error);
        EXPECT_TRUE(m_notifier.boxes.back().text.contains(QLatin1StringView(expect.detail)))
            << m_notifier.boxes.back().text.toStdString();
    }
};

TEST_P(BadInputTest, Send)
{
    const Expect& expect = GetParam().send;
    inject("send");
    if (expect.kind == Expect::Throws) {
        // No outcome exists on a throw, but the row count below still runs and must be zero.
        EXPECT_THROW(sendsms(client(), db(), "Jan", "777123456", "Ahoj"), Error);
    } else {
        const SendOutcome outcome = sendsms(client(), db(), "Jan", "777123456", "Ahoj");
        switch (expect.kind) {
            case Expect::Normal:
                EXPECT_EQ(outcome.result, dmText(Txt::Sent));
                break;
            case Expect::Fails:
                EXPECT_TRUE(outcome.result.startsWith(expect.literal))
                    << outcome.result.toStdString();
                expectErrorBox(expect);
                break;
            // Nothing: the reply was of neither shape, so the result text is empty.
            default:
                EXPECT_EQ(outcome.result, "");
        }
    }
    // Exactly one outgoing row only for a normal send. If a row exists, the simulator must hold
    // the one accepted message; otherwise the gateway wrote history for a message it never took.
    const int rows = history().count("outgoing");
    EXPECT_EQ(rows, expect.kind == Expect::Normal ? 1 : 0);
    if (rows > 0) {
        EXPECT_EQ(sim().sentMessages().size(), 1u) << "a row for a message never accepted";
    }
}

TEST_P(BadInputTest, Credit)
{
    const Expect& expect = GetParam().credit;
    inject("credit");
    if (expect.kind == Expect::Throws) {
        EXPECT_THROW(getcredit(client()), Error);
        // Credit writes no history, so a throw needs nothing further checked.
        return;
    }
    const Tinfo info = getcredit(client());
    if (expect.kind == Expect::Normal) {
        EXPECT_DOUBLE_EQ(info.credit, 100);
        EXPECT_DOUBLE_EQ(info.price, 1.1);
    } else {
        // Both exchange and data failures give -1, with the detail inside the status text.
        EXPECT_DOUBLE_EQ(info.credit, -1);
        EXPECT_TRUE(info.statusmessage.contains(QLatin1StringView(expect.detail)))
            << info.statusmessage.toStdString();
        expectErrorBox(expect);
    }
}

TEST_P(BadInputTest, DeliveryReport)
{
    const Expect& expect = GetParam().report;
    // A real send through the silent client, before the fault is injected, creates the row the
    // report will update.
    ASSERT_EQ(sendsms(silent(), db(), "Jan", "777123456", "Ahoj").result, dmText(Txt::Sent));
    const QString id = qs(sim().sentMessages().back().id);
    // Plans a delivered report (status 0) for this id, so a readable reply is normal.
    sim().setDeliverySequence("0", id.toStdString(), "20240131235959");
    inject("report");
    if (expect.kind == Expect::Throws) {
        EXPECT_THROW(getdeliveryreport(client(), db(), id, true), Error);
    } else {
        const tdelivery report = getdeliveryreport(client(), db(), id, true);
        if (expect.kind == Expect::Normal) {
            EXPECT_EQ(report.status, 0);
            // Non-UTF-8 replies are read in the Czech ANSI code page.
            EXPECT_EQ(history().row("outgoing", id)->value("description").toString(),
                      QString::fromUtf8("Doručeno"));
        } else {
            // Only Fails reaches here for report rows; none of them use Nothing.
            EXPECT_TRUE(report.statusmessage.startsWith(expect.literal))
                << report.statusmessage.toStdString();
            expectErrorBox(expect);
        }
    }
    const int status = history().row("outgoing", id)->value("status").toInt();
    // Without a readable report the row keeps status 1000, and no confirmation is sent.
    EXPECT_EQ(status, expect.kind == Expect::Normal ? 0 : 1000);
    EXPECT_EQ(sim().confirmations().deliveryReports, expect.kind == Expect::Normal ? 1 : 0);
}

TEST_P(BadInputTest, Incoming)
{
    const Expect& expect = GetParam().incoming;
    // Queued before the fault, so an unfaulted reply would carry this message.
    const std::string id = sim().enqueueIncoming("Dobrý den");
    inject("incoming");
    if (expect.kind == Expect::Throws) {
        EXPECT_THROW(getincoming(client(), true), Error);
        return;
    }
    const Tincoming r = getincoming(client(), true);
    switch (expect.kind) {
        case Expect::Normal:
            EXPECT_EQ(r.statusmessage, dmText(Txt::IncomingFetched));
            EXPECT_EQ(r.idmessage, qs(id));
            break;
        case Expect::Fails:
            EXPECT_TRUE(r.statusmessage.startsWith(expect.literal))
                << r.statusmessage.toStdString();
            expectErrorBox(expect);
            break;
        default:
            EXPECT_TRUE(r.statusmessage.isEmpty());
            EXPECT_TRUE(r.idmessage.isEmpty());
    }
    // Only a fetched message is confirmed back to the gateway.
    EXPECT_EQ(sim().confirmations().incomingMessages, expect.kind == Expect::Normal ? 1 : 0);
}

const Expect kNormal{};
const Expect kThrows{Expect::Throws};
const Expect kNothing{Expect::Nothing};

Expect fails(QLatin1StringView literal, const char* detail = nullptr)
{
    return {Expect::Fails, literal, detail};
}

// The exchange failures carry a detail; credit has no literal, only -1 and the text.
BadInput exchangeFailure(const char* name, SimFault fault, const char* detail)
{
    // The same detail goes to all four operations. Send, report and incoming get their exchange
    // literals; credit gets an empty literal, since it shows -1 and text.
    return {name,
            std::move(fault),
            fails(kSendExchange32, detail),
            fails({}, detail),
            fails(kReportExchange1, detail),
            fails(kIncomingExchange21, detail)};
}

BadInput withCap(BadInput row, std::size_t cap)
{
    row.cap = cap;
    return row;
}

BadInput withTimeout(BadInput row, int ms)
{
    row.timeoutMs = ms;
    return row;
}

// Malformed and truncated XML make credit throw while the others fail with their data literals. An
// empty reply makes send and incoming read nothing, while credit and report throw. The last lambda
// names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadInputTest,
    ::testing::Values(
        BadInput{"malformed",
                 {.kind = "malformed"},
                 fails(kSendData34, "not well-formed"),
                 kThrows,
                 fails(kReportData7, "not well-formed"),
                 fails(kIncomingData23, "not well-formed")},
        BadInput{"truncated",
                 {.kind = "body",
                  .body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><messages><message><id>7"},
                 fails(kSendData34, "not well-formed"),
                 kThrows,
                 fails(kReportData7, "not well-formed"),
                 fails(kIncomingData23, "not well-formed")},
        BadInput{"several_megabytes",
                 {.kind = "huge", .size = 6 * 1024 * 1024},
                 kNormal,
                 kNormal,
                 kNormal,
                 kNormal},
        withCap(exchangeFailure("beyond_the_cap", {.kind = "huge", .size = 3 * 1024 * 1024},
                                "larger than 1 MB"),
                1024 * 1024),
        BadInput{"non_utf8", {.kind = "nonutf8"}, kNormal, kNormal, kNormal, kNormal},
        withTimeout(exchangeFailure("never_ending", {.kind = "hang", .ms = 3000}, "in time"), 400),
        exchangeFailure("reset_mid_body", {.kind = "drop"}, "broke off"),
        exchangeFailure("http_500", {.kind = "http", .http = 500}, "HTTP status 500"),
        BadInput{"empty", {.kind = "empty"}, kNothing, kThrows, kThrows, kNothing}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

}  // namespace
}  // namespace zuvelo::test
