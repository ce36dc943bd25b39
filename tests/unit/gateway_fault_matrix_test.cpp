// Every gateway operation, the dump and the update check through every way the gateway (or the
// road to it) can fail: each ends in its exact result text, never a crash or a hang, never a
// history row for a message the gateway did not accept, and a message it did accept is never
// lost.

#include "common/GatewayTestBase.h"
#include "gateway/CreditQuery.h"
#include "gateway/DeliveryReportQuery.h"
#include "gateway/IncomingQuery.h"
#include "gateway/SendRequest.h"
#include "messaging/UnconfirmedDump.h"
#include "store/SendJournal.h"
#include "update/UpdateService.h"
#include "util/Error.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>

namespace zuvelo::test {
namespace {

enum class Server
{
    Sim,
    OtherCa,    // a certificate of a CA nobody trusts
    OtherName,  // a certificate of the trusted CA for another host name
};

enum Operation
{
    Send,
    Credit,
    Report,
    ConfirmReport,
    Incoming,
    ConfirmIncoming,
    Dump,
    UpdateCheck,
    kOperations
};

constexpr std::array<const char*, kOperations> kOperationNames = {
    "send",     "credit",           "report", "confirm report",
    "incoming", "confirm incoming", "dump",   "update check"};
// The simulator's endpoint each operation's fault goes to.
constexpr std::array<const char*, kOperations> kEndpoints = {
    "send",     "credit",           "report", "confirm_report",
    "incoming", "confirm_incoming", "dump",   "update_info"};

// Each operation's result as one text: its result or status text, "throws: " and the error's
// text, or what it read. An expectation ending in "…" is followed by libcurl's own wording.
struct Row
{
    const char* name;
    SimFault fault;
    std::array<const char*, kOperations> results;
    Server server = Server::Sim;
    int timeoutMs = 20000;
};

GatewaySimProcess& otherSim(Server server)
{
    static GatewaySimProcess otherCa(GatewaySimProcess::Options{.otherCa = true});
    static GatewaySimProcess otherName(GatewaySimProcess::Options{.otherName = true});
    return server == Server::OtherCa ? otherCa : otherName;
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

bool matches(const QString& actual, const QString& expected)
{
    if (expected.endsWith(QChar(0x2026))) {
        return actual.startsWith(expected.chopped(1));
    }
    return actual == expected;
}

class FaultMatrix : public GatewayTestBase,
                    public ::testing::WithParamInterface<std::tuple<Row, int>>
{
protected:
    static const Row& row() { return std::get<0>(GetParam()); }

    GatewayConfig faultyConfig() const
    {
        GatewayConfig c = config();
        if (row().server != Server::Sim) {
            c.baseUrl = qs(otherSim(row().server).baseUrl());
        }
        c.totalTimeout = std::chrono::milliseconds(row().timeoutMs);
        return c;
    }
    GatewayClient client() { return GatewayClient(faultyConfig(), credentials(), &m_notifier); }
    void inject(Operation operation)
    {
        if (!row().fault.kind.empty()) {
            sim().injectFault(kEndpoints[operation], row().fault);
        }
    }

    static QString guarded(const std::function<QString()>& run)
    {
        try {
            return run();
        } catch (const Error& error) {
            return QStringLiteral("throws: ") + error.text();
        }
    }

    QString run(Operation operation);
};

QString FaultMatrix::run(Operation operation)
{
    switch (operation) {
        case Send: {
            SendJournal journal(m_folder.file("zuvelo.journal"));
            inject(Send);
            SendOutcome outcome;
            const QString result = guarded([&] {
                outcome = sendsms(client(), db(), "Jan", "777123456", "Ahoj", &journal);
                return outcome.result;
            });
            const int rows = history().count("outgoing");
            // A reply that arrived unreadable leaves a row saying the outcome is unknown.
            QSqlQuery unknownRows(db());
            unknownRows.exec("select count(*) from outgoing where description = '" +
                             dmText(Txt::OutcomeUnknown) + "'");
            const int unknown = unknownRows.next() ? unknownRows.value(0).toInt() : 0;
            const std::size_t accepted =
                row().server == Server::Sim ? sim().sentMessages().size() : 0;
            EXPECT_EQ(outcome.accepted(), result == dmText(Txt::Sent));
            EXPECT_EQ(rows - unknown, outcome.accepted() ? 1 : 0) << "a row for a failed send";
            if (rows - unknown > 0) {
                EXPECT_EQ(accepted, 1u) << "a row for a message never accepted";
            }
            // What the gateway took is either in the history or still in the journal (which also
            // keeps a message whose reply never came: its outcome is unknown here).
            EXPECT_GE(rows + journal.records().size(), accepted) << "an accepted message lost";
            // The send's result is a bare literal; its detail is in the error box.
            return m_notifier.boxes.isEmpty()
                       ? result
                       : result + QStringLiteral(" | ") + m_notifier.boxes.back().text;
        }
        case Credit:
            inject(Credit);
            return guarded([&] {
                const Tinfo info = getcredit(client());
                return info.credit < 0 ? info.statusmessage
                                       : QStringLiteral("credit ") + QString::number(info.credit);
            });
        case Report:
        case ConfirmReport: {
            EXPECT_EQ(sendsms(silent(), db(), "Jan", "777123456", "Ahoj").result,
                      dmText(Txt::Sent));
            const QString id = qs(sim().sentMessages().back().id);
            sim().setDeliverySequence("0", id.toStdString(), "20240131235959");
            inject(operation);
            const QString result =
                guarded([&] { return getdeliveryreport(client(), db(), id, true).statusmessage; });
            // The report is written before its confirmation; a failed query writes nothing.
            const int status = history().row("outgoing", id)->value("status").toInt();
            if (result.startsWith(QLatin1String("error (4)"))) {
                EXPECT_EQ(status, 0);
            } else if (result.startsWith(QLatin1String("error")) || result.startsWith("throws")) {
                EXPECT_EQ(status, 1000);
            }
            return result;
        }
        case Incoming:
        case ConfirmIncoming: {
            sim().enqueueIncoming("Dobrý den");
            inject(operation);
            return guarded([&] { return getincoming(client(), true).statusmessage; });
        }
        case Dump: {
            inject(Dump);
            const QString file = m_folder.file("zuveloa.log");
            const QString result = guarded([&] {
                dumpUnconfirmed(client(), file);
                return QStringLiteral("written");
            });
            EXPECT_EQ(QFile::exists(file), result == QLatin1String("written"));
            return result;
        }
        case UpdateCheck: {
            inject(UpdateCheck);
            sim().setUpdate("9.99.99.99", "Oprava", "");
            GatewayConfig c = faultyConfig();
            c.peer = QStringLiteral("update service");
            const Tnovaverze offer = UpdateService(c).novaverze();
            return offer.verzezuvelo.isEmpty() ? QStringLiteral("failed: ") + offer.popis
                                               : QStringLiteral("offers ") + offer.verzezuvelo;
        }
        case kOperations:
            break;
    }
    return {};
}

TEST_P(FaultMatrix, EndsInItsResult)
{
    const int op = std::get<1>(GetParam());
    const QString actual = run(static_cast<Operation>(op));
    const QString expected = QString::fromUtf8(row().results[op]);
    EXPECT_TRUE(matches(actual, expected))
        << row().name << " / " << kOperationNames[op] << "\n  expected: " << expected.toStdString()
        << "\n  actual:   " << actual.toStdString();
}

// The failure texts as the exchange words them, each followed by its detail.
#define GW "The gateway "
#define UP "The update service "
#define GWS "The gateway's "
#define UPS "The update service's "
#define NOT_XML "not well-formed XML: "
#define TIMEOUT "did not answer in time: Operation timed out after…"
#define BROKE "The connection to the gateway broke off: transfer closed with…"
#define CA                                                                             \
    "certificate could not be verified: SSL certificate problem: unable to get local " \
    "issuer certificate"
#define NAME                                                                           \
    "certificate could not be verified: SSL: no alternative certificate subject name " \
    "matches target host name '127.0.0.1'"
#define ELSEWHERE \
    "redirected the request to another server (gateway.invalid); it was not sent there."
#define MISMATCH \
    "Počet otevírajících prvků neodpovídá počtu zavírajících prvků. (line 1, column 89)"
#define EARLY_END "Předčasný konec dokumentu. (line 1, column "
#define DELIVERED "Zpráva z brány:Doručeno"
#define FETCHED "Byla stažena příchozí zpráva."

const Row kRows[] = {
    Row{"none",
        {},
        {"Zpráva byla odeslána.", "credit 100", DELIVERED, DELIVERED, FETCHED, FETCHED, "written",
         "offers 9.99.99.99"}},
    // A confirmation's reply is not read: the report and the message stand.
    Row{"malformed",
        {.kind = "malformed"},
        {"error (34):Nastaly potíže s připojením k internetu. | " GWS "reply is " NOT_XML MISMATCH,
         "throws: " GWS "reply is " NOT_XML MISMATCH,
         "error (7): " GWS "reply is " NOT_XML MISMATCH, DELIVERED,
         "error (23): " GWS "reply is " NOT_XML MISMATCH, FETCHED, "written",
         "failed: " UPS "answer is " NOT_XML MISMATCH}},
    Row{"truncated_xml",
        {.kind = "body",
         .body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><messages><message><id>7"},
        {"error (34):Nastaly potíže s připojením k internetu. | " GWS "reply is " NOT_XML EARLY_END
         "62)",
         "throws: " GWS "reply is " NOT_XML EARLY_END "62)",
         "error (7): " GWS "reply is " NOT_XML EARLY_END "62)", DELIVERED,
         "error (23): " GWS "reply is " NOT_XML EARLY_END "62)", FETCHED, "written",
         "failed: " UPS "answer is " NOT_XML EARLY_END "62)"}},
    // An empty reply is neither data nor status: the send's outcome is unknown, and the incoming
    // query reads nothing.
    Row{"empty_body",
        {.kind = "empty"},
        {" | Odpověď brány na odeslání nelze přečíst…",
         "throws: " GWS "reply is " NOT_XML EARLY_END "0)",
         "throws: " GWS "reply is " NOT_XML EARLY_END "0)", DELIVERED, "", FETCHED, "written",
         "failed: " UPS "answer is " NOT_XML EARLY_END "0)"}},
    Row{"http_500",
        {.kind = "http", .http = 500},
        {"error (32): | " GW "answered with HTTP status 500.", GW "answered with HTTP status 500.",
         "error (1): " GW "answered with HTTP status 500.",
         "error (4): " GW "answered with HTTP status 500.",
         "error (21): " GW "answered with HTTP status 500.",
         "error (22): " GW "answered with HTTP status 500.",
         "throws: " GW "answered with HTTP status 500.",
         "failed: " UP "answered with HTTP status 500."}},
    Row{"past_the_timeout",
        {.kind = "hang", .ms = 3000},
        {"error (32): | " GW TIMEOUT, GW TIMEOUT, "error (1): " GW TIMEOUT,
         "error (4): " GW TIMEOUT, "error (21): " GW TIMEOUT, "error (22): " GW TIMEOUT,
         "throws: " GW TIMEOUT, "failed: " UP TIMEOUT},
        Server::Sim,
        400},
    // The gateway took the message before the connection broke: the journal keeps it.
    Row{"reset_mid_body",
        {.kind = "drop"},
        {"error (32): | " BROKE, BROKE, "error (1): " BROKE, "error (4): " BROKE,
         "error (21): " BROKE, "error (22): " BROKE, "throws: " BROKE,
         "failed: The connection to the update service broke off: transfer closed with…"}},
    // The whole server is the wrong one: confirmations fail at their queries.
    Row{"wrong_ca",
        {},
        {"error (32): | The gateway's " CA, "The gateway's " CA, "error (1): The gateway's " CA,
         "error (1): The gateway's " CA, "error (21): The gateway's " CA,
         "error (21): The gateway's " CA, "throws: The gateway's " CA,
         "failed: The update service's " CA},
        Server::OtherCa},
    Row{"wrong_host_name",
        {},
        {"error (32): | The gateway's " NAME, "The gateway's " NAME,
         "error (1): The gateway's " NAME, "error (1): The gateway's " NAME,
         "error (21): The gateway's " NAME, "error (21): The gateway's " NAME,
         "throws: The gateway's " NAME, "failed: The update service's " NAME},
        Server::OtherName},
    // Within the same server a redirect is followed; a send is posted again (307).
    Row{"redirect_within",
        {.kind = "redirect"},
        {"Zpráva byla odeslána.", "credit 100", DELIVERED, DELIVERED, FETCHED, FETCHED, "written",
         "offers 9.99.99.99"}},
    Row{"redirect_elsewhere",
        {.kind = "redirect", .location = "https://gateway.invalid/apixml30/receiver"},
        {"error (32): | " GW ELSEWHERE, GW ELSEWHERE, "error (1): " GW ELSEWHERE,
         "error (4): " GW ELSEWHERE, "error (21): " GW ELSEWHERE, "error (22): " GW ELSEWHERE,
         "throws: " GW ELSEWHERE, "failed: " UP ELSEWHERE}},
    Row{"twenty_megabytes",
        {.kind = "huge", .size = 20 * 1024 * 1024},
        {"error (32): | The gateway's reply is larger than 16 MB.",
         "The gateway's reply is larger than 16 MB.",
         "error (1): The gateway's reply is larger than 16 MB.",
         "error (4): The gateway's reply is larger than 16 MB.",
         "error (21): The gateway's reply is larger than 16 MB.",
         "error (22): The gateway's reply is larger than 16 MB.",
         "throws: The gateway's reply is larger than 16 MB.",
         "failed: The update service's reply is larger than 16 MB."}},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Range(0, int(kOperations))),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                kOperationNames[std::get<1>(info.param)];
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace zuvelo::test
