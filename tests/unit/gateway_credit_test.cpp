// getcredit against the gateway simulator over real HTTPS.

#include "common/GatewayTestBase.h"
#include "gateway/CreditQuery.h"
#include "util/Error.h"
#include "util/Regional.h"

namespace zuvelo::test {
namespace {

// Uses only the shared simulator, database and notifier from the base.
class CreditTest : public GatewayTestBase
{};

TEST_F(CreditTest, CreditAndPricesShownWithTheRegionalSeparator)
{
    sim().setCredit("152.5");
    for (const char* decimal : {"point", "comma"}) {
        SCOPED_TRACE(decimal);
        sim().setOptions({{"decimal", decimal}});
        const Tinfo info = getcredit(interactive());
        EXPECT_DOUBLE_EQ(info.credit, 152.5);
        EXPECT_DOUBLE_EQ(info.price, 1.1);
        EXPECT_DOUBLE_EQ(info.pricesk, 1.5);
        EXPECT_DOUBLE_EQ(info.priceother, 2.5);
        EXPECT_TRUE(info.statusid.isEmpty());
        EXPECT_TRUE(info.statusmessage.isEmpty());
        EXPECT_EQ(regionalNumber(info.credit), "152,5");
    }
    // Switching the default locale to US English turns the separator into a point: 152.5.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(regionalNumber(getcredit(silent()).credit), "152.5");
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
    // The first request is the credit GET, with the login and password in the query string and the
    // Accept and Content-Type headers shown.
    const auto requests = sim().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].accept, "*/*");
    EXPECT_EQ(requests[0].contentType, "text/xml");
    EXPECT_EQ(requests[0].query, "login=zuvelo&password=heslo123");
}

// A wrong password makes the gateway send a status reply. That gives -2, zero prices, code 401,
// and the gateway's text without any prefix.
TEST_F(CreditTest, StatusReplyGivesMinusTwoAndTheGatewayTextUnprefixed)
{
    sim().setAccount("zuvelo", "jine-heslo", "100");
    const Tinfo info = getcredit(interactive());
    EXPECT_DOUBLE_EQ(info.credit, -2);
    EXPECT_DOUBLE_EQ(info.price, 0);
    EXPECT_DOUBLE_EQ(info.pricesk, 0);
    EXPECT_DOUBLE_EQ(info.priceother, 0);
    EXPECT_EQ(info.statusid, "401");
    EXPECT_EQ(info.statusmessage, QString::fromUtf8("Neplatné přihlašovací jméno nebo heslo"));
    // No code boxes, no status bar: the callers show the text.
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
    EXPECT_TRUE(m_notifier.panels[0].isEmpty());
    // The single entry is the interactive call's logged reply.
    EXPECT_EQ(logEntries().size(), 1);
}

// Offline, both calls return all zeros without any request. Only the interactive one warns, with
// the NoConnection box, and nothing is logged.
TEST_F(CreditTest, OfflineGivesZerosWithoutRequest)
{
    setOnlineOverride(false);
    const Tinfo interactiveInfo = getcredit(interactive());
    const Tinfo silentInfo = getcredit(silent());
    for (const Tinfo& info : {interactiveInfo, silentInfo}) {
        EXPECT_DOUBLE_EQ(info.credit, 0);
        EXPECT_DOUBLE_EQ(info.price, 0);
        EXPECT_DOUBLE_EQ(info.pricesk, 0);
        EXPECT_DOUBLE_EQ(info.priceother, 0);
        EXPECT_TRUE(info.statusid.isEmpty());
        EXPECT_TRUE(info.statusmessage.isEmpty());
    }
    ASSERT_EQ(m_notifier.boxes.size(), 1);  // the interactive call only
    EXPECT_EQ(m_notifier.boxes[0].text, dmText(Txt::NoConnection));
    EXPECT_EQ(m_notifier.boxes[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(sim().requests().empty());
    EXPECT_FALSE(m_folder.exists("zuvelo.log"));
}

TEST_F(CreditTest, ExchangeFailureGivesMinusOneAndItsText)
{
    // times = 2 makes both the interactive and the silent call meet the 500.
    sim().injectFault("credit", {.kind = "http", .times = 2, .http = 500});
    const Tinfo shown = getcredit(interactive());
    EXPECT_DOUBLE_EQ(shown.credit, -1);
    EXPECT_TRUE(shown.statusmessage.contains("500"));
    ASSERT_EQ(m_notifier.boxes.size(), 1);
    EXPECT_EQ(m_notifier.boxes[0].text, shown.statusmessage);
    EXPECT_EQ(m_notifier.boxes[0].icon, BoxIcon::Error);
    // The silent call returns the same text but adds no box, so the count stays at one.
    EXPECT_EQ(getcredit(silent()).statusmessage, shown.statusmessage);
    EXPECT_EQ(m_notifier.boxes.size(), 1);
    EXPECT_FALSE(m_folder.exists("zuvelo.log"));
}

// A bare prolog comes back as the BadXml status text. Non-XML, an empty body, and letters where a
// price belongs all raise Error.
TEST_F(CreditTest, RepliesThatCannotBeRead)
{
    const struct
    {
        const char* name;
        SimFault fault;
        bool throws;
        QString statusmessage;
    } rows[] = {
        {"bare prolog",
         {.kind = "body", .body = "<?xml version=\"1.0\"?>"},
         false,
         dmText(Txt::BadXml)},
        {"not XML", {.kind = "malformed"}, true, {}},
        {"empty body", {.kind = "empty"}, true, {}},
        {"letters for a price",
         {.kind = "body", .body = "<info><credit>5</credit><price_cz_sms>x</price_cz_sms></info>"},
         true,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Injected anew for each row, so each row meets only its own body.
        sim().injectFault("credit", row.fault);
        if (row.throws) {
            EXPECT_THROW(getcredit(silent()), Error);
        } else {
            EXPECT_EQ(getcredit(silent()).statusmessage, row.statusmessage);
        }
    }
}

TEST_F(CreditTest, MissingPricesStayZero)
{
    // A comma decimal is read as 7.25, and absent price elements leave their fields at 0.
    sim().injectFault("credit", {.kind = "body", .body = "<info><credit>7,25</credit></info>"});
    const Tinfo info = getcredit(silent());
    EXPECT_DOUBLE_EQ(info.credit, 7.25);
    EXPECT_DOUBLE_EQ(info.price, 0);
    EXPECT_DOUBLE_EQ(info.pricesk, 0);
    EXPECT_DOUBLE_EQ(info.priceother, 0);
}

// Only the interactive call writes the log, and its entry holds the decoded reply text.
TEST_F(CreditTest, InteractiveCallLogsTheDecodedReplySilentNothing)
{
    getcredit(silent());
    EXPECT_FALSE(m_folder.exists("zuvelo.log"));
    getcredit(interactive());
    const QStringList log = logEntries();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("<credit>100.00</credit>")) << log[0].toStdString();
}

}  // namespace
}  // namespace zuvelo::test
