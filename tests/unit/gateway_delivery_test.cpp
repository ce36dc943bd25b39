// getdeliveryreport against the gateway simulator over real HTTPS, with a real SQLite history.

#include "common/GatewayTestBase.h"
#include "gateway/DeliveryReportQuery.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayValues.h"
#include "gateway/SendRequest.h"
#include "util/Error.h"

#include <QSqlQuery>

#include <thread>

namespace zuvelo::test {
namespace {

// Gateway timestamp as fourteen digits (year, month, day, hour, minute, second), converted by
// caszbrany where compared.
const QString kStamp = QStringLiteral("20240131235959");
// The delivery time written into each fresh row, so a status that keeps the value can be told from
// one that clears it.
const QDateTime kEarlier(QDate(2023, 12, 24), QTime(18, 0), Qt::LocalTime);

class DeliveryTest : public GatewayTestBase
{
public:
    // A message the gateway accepted, with its row; the row claims an earlier delivery so
    // that "unchanged" and "NULL" can be told apart.
    QString sentMessage()
    {
        // The send creates the outgoing row. The update below then sets delivered to kEarlier and
        // the description to 'old'.
        EXPECT_EQ(sendsms(silent(), db(), "Jan", "777123456", "Hotovo").result, dmText(Txt::Sent));
        const auto sent = sim().sentMessages();
        const QString id = qs(sent.back().id);
        QSqlQuery q(db());
        q.prepare("update outgoing set delivered=:d, description='old' where messageid=:id");
        q.bindValue(":d", kEarlier);
        q.bindValue(":id", id);
        EXPECT_TRUE(q.exec());
        return id;
    }
    // Plans the gateway's report as "status:Popis status"; for example, plan(id, 33) makes the
    // reply carry status 33 with description "Popis 33".
    void plan(const QString& id, int status, const QString& stamp = kStamp)
    {
        sim().setDeliverySequence(std::to_string(status) + ":Popis " + std::to_string(status),
                                  id.toStdString(), stamp.toStdString());
    }
    QSqlRecord row(const QString& id) const { return *history().row("outgoing", id); }
    // Number of delivery reports the simulator saw confirmed.
    int confirmed() const { return sim().confirmations().deliveryReports; }
};

struct StatusRow
{
    int status;
    // Reported: the gateway's stamp is written. Null: delivered is cleared. Unchanged: kEarlier is
    // kept.
    enum Delivered
    {
        Reported,
        Null,
        Unchanged
    } delivered;
    bool confirmed;
};

class DeliveryStatus : public DeliveryTest, public ::testing::WithParamInterface<StatusRow>
{};

// The status and description are always written. The delivered column follows the status range,
// and only statuses below 32 are confirmed.
TEST_P(DeliveryStatus, WritesWhatTheRangeSaysAndConfirmsOnlyBelow32)
{
    const StatusRow& expected = GetParam();
    const QString id = sentMessage();
    plan(id, expected.status);
    const QString description = QStringLiteral("Popis %1").arg(expected.status);

    const tdelivery report = getdeliveryreport(interactive(), db(), id, true);

    EXPECT_EQ(report.status, expected.status);
    EXPECT_EQ(report.typ, "delivery_report");
    EXPECT_EQ(report.idmessage, id);
    EXPECT_EQ(report.description, description);
    EXPECT_EQ(report.delivery_timestamp, caszbrany(kStamp));
    // The gateway-message prefix and the description are joined directly, e.g. prefix + "Popis
    // 31".
    EXPECT_EQ(report.statusmessage, dmText(Txt::GatewayMessage) + description);  // no space between
    EXPECT_TRUE(report.statusid.isEmpty());
    const QSqlRecord r = row(id);
    EXPECT_EQ(r.value("status").toInt(), expected.status);
    EXPECT_EQ(r.value("description").toString(), description);
    switch (expected.delivered) {
        case StatusRow::Reported:
            EXPECT_EQ(r.value("delivered").toDateTime(), caszbrany(kStamp));
            break;
        case StatusRow::Null:
            EXPECT_TRUE(r.value("delivered").isNull());
            break;
        case StatusRow::Unchanged:
            EXPECT_EQ(r.value("delivered").toDateTime(), kEarlier);
            break;
    }
    EXPECT_EQ(confirmed(), expected.confirmed ? 1 : 0);
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
    // The report's reply, and the confirmation's when there was one.
    EXPECT_EQ(logEntries().size(), expected.confirmed ? 2 : 1);
}

// 0, 31 and -1 write the stamp and confirm. 32, 64 and 1000 clear delivered. 33 and 63 keep
// kEarlier. None from 32 up is confirmed.
INSTANTIATE_TEST_SUITE_P(Ranges, DeliveryStatus,
                         ::testing::Values(StatusRow{0, StatusRow::Reported, true},
                                           StatusRow{31, StatusRow::Reported, true},
                                           StatusRow{-1, StatusRow::Reported, true},
                                           StatusRow{32, StatusRow::Null, false},
                                           StatusRow{33, StatusRow::Unchanged, false},
                                           StatusRow{63, StatusRow::Unchanged, false},
                                           StatusRow{64, StatusRow::Null, false},
                                           StatusRow{1000, StatusRow::Null, false}),
                         [](const ::testing::TestParamInfo<StatusRow>& info) {
                             const int s = info.param.status;
                             // Parameter names may not contain '-', so -1 becomes "minus1" and 32
                             // becomes "status32".
                             return (s < 0 ? "minus" : "status") + std::to_string(s < 0 ? -s : s);
                         });

TEST_F(DeliveryTest, RequestsCarryTheirHeadersAndOrder)
{
    const QString id = sentMessage();
    plan(id, 0);
    getdeliveryreport(silent(), db(), id, true);
    const auto requests = sim().requests();
    // Request 1 is the report query, with act and id. Request 2 is the confirmation, with type
    // first and credentials last, and neither Accept nor Content-Type set.
    ASSERT_EQ(requests.size(), 3u);  // send, report, confirmation
    EXPECT_EQ(qs(requests[1].query),
              "login=zuvelo&password=heslo123&act=get_delivery_report&id=" + id);
    EXPECT_EQ(requests[1].accept, "*/*");
    EXPECT_EQ(requests[1].contentType, "text/xml");
    EXPECT_EQ(qs(requests[2].query),
              "type=delivery_report&id=" + id + "&login=zuvelo&password=heslo123");
    EXPECT_EQ(requests[2].accept, "");
    EXPECT_EQ(requests[2].contentType, "");
}

// With confirm false, status 0 is still written but nothing is confirmed.
TEST_F(DeliveryTest, WithoutConfirmTheDeliveredReportIsWrittenOnly)
{
    const QString id = sentMessage();
    plan(id, 0);
    getdeliveryreport(interactive(), db(), id, false);
    EXPECT_EQ(row(id).value("status").toInt(), 0);
    EXPECT_EQ(confirmed(), 0);
}

// The silent flag also covers the confirmation: it is sent, yet nothing is logged.
TEST_F(DeliveryTest, SilentCallShowsAndLogsNothingAlsoForTheConfirmation)
{
    const QString id = sentMessage();
    plan(id, 0);
    const tdelivery report = getdeliveryreport(silent(), db(), id, true);
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(confirmed(), 1);
    EXPECT_FALSE(m_folder.exists("zuvelo.log"));
}

// The report reply is delayed 1500 ms. Meanwhile the main thread deletes every row once the
// simulator has seen the report request. The worker's write then finds no row, and the
// confirmation still goes out.
TEST_F(DeliveryTest, RowDeletedWhileTheReportIsUnderwayIsStillConfirmed)
{
    const QString id = sentMessage();
    plan(id, 0);
    // The report's reply is held back until the row is gone; the call runs silently on a
    // worker thread with a connection of its own, as the tracking worker does.
    sim().injectFault("report", {.kind = "delay", .delayMs = 1500});
    tdelivery report;
    const QString file = history().fileName();
    std::thread worker([&] {
        {
            // A thread-owned connection under its own name. The inner braces destroy it before
            // removeDatabase, which Qt requires so the connection is no longer in use.
            QSqlDatabase own = QSqlDatabase::addDatabase("QSQLITE", "worker");
            own.setDatabaseName(file);
            // Lets the worker wait up to 5 s on the main thread's delete lock instead of failing
            // at once.
            own.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
            ASSERT_TRUE(own.open());
            report = getdeliveryreport(silent(), own, id, true);
            own.close();
        }
        QSqlDatabase::removeDatabase("worker");
    });
    const auto reportAsked = [&] {
        for (const SimRequest& r : sim().requests()) {
            if (r.endpoint == "report") {
                return true;
            }
        }
        return false;
    };
    // Spins until the report request is recorded, so the delete falls inside the delayed reply.
    while (!reportAsked()) {
        std::this_thread::yield();
    }
    history().exec("delete from outgoing");
    worker.join();

    EXPECT_EQ(report.statusmessage, dmText(Txt::GatewayMessage) + "Popis 0");
    EXPECT_EQ(history().count("outgoing"), 0);
    const SimConfirmations c = sim().confirmations();
    ASSERT_EQ(c.deliveryReports, 1);
    EXPECT_EQ(qs(c.deliveryReportIds[0]), id);
}

// An id with no history row fails before any request, with an error box on the interactive call.
TEST_F(DeliveryTest, UnknownIdMakesNoRequest)
{
    const tdelivery report = getdeliveryreport(interactive(), db(), "999", true);
    EXPECT_EQ(report.statusmessage, dmText(Txt::UnknownReportId));
    ASSERT_EQ(m_notifier.boxes.size(), 1);
    EXPECT_EQ(m_notifier.boxes[0].text, dmText(Txt::UnknownReportId));
    EXPECT_EQ(m_notifier.boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(sim().requests().empty());
}

TEST_F(DeliveryTest, CountThatFailsDoesNotStopTheQuery)
{
    const QString id = sentMessage();
    plan(id, 0);
    // Renaming the table makes the row lookup fail. The query still runs and is confirmed, with
    // nothing written.
    history().exec("alter table outgoing rename to outgoing_old");
    const tdelivery report = getdeliveryreport(silent(), db(), id, true);
    EXPECT_EQ(report.statusmessage, dmText(Txt::GatewayMessage) + "Popis 0");
    EXPECT_EQ(confirmed(), 1);  // nothing to write, still confirmed
}

// The 401 status reply gets the prefix plus a space before the text. Interactively, it shows the
// LoginRefused box, then the text box and the status panel. The silent repeat returns the same
// result with no boxes, and the row stays at 1000.
TEST_F(DeliveryTest, StatusReplyGivesCodeAndPrefixedMessage)
{
    const QString id = sentMessage();
    sim().setAccount("zuvelo", "jine-heslo", "100");
    const tdelivery shown = getdeliveryreport(interactive(), db(), id, true);
    const QString t =
        dmText(Txt::GatewayMessage) + QString::fromUtf8(" Neplatné přihlašovací jméno nebo heslo");
    EXPECT_EQ(shown.statusid, "401");
    EXPECT_EQ(shown.statusmessage, t);
    ASSERT_EQ(m_notifier.boxes.size(), 2);
    EXPECT_EQ(m_notifier.boxes[0].text, dmText(Txt::LoginRefused));
    EXPECT_EQ(m_notifier.boxes[1].text, t);
    EXPECT_EQ(m_notifier.panels[0], t);

    // Clears the recorded boxes and panels so the silent call's are counted alone.
    m_notifier = ScriptedNotifier();
    const tdelivery quiet = getdeliveryreport(silent(), db(), id, true);
    EXPECT_EQ(quiet.statusid, "401");
    EXPECT_EQ(quiet.statusmessage, t);
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
    EXPECT_EQ(row(id).value("status").toInt(), 1000);
}

// The empty body is read as a status reply whose parse error escapes, leaving the row's status at
// 1000.
TEST_F(DeliveryTest, EmptyBodyIsAStatusReplyWhoseParseErrorReachesTheCaller)
{
    const QString id = sentMessage();
    sim().injectFault("report", {.kind = "empty"});
    EXPECT_THROW(getdeliveryreport(silent(), db(), id, true), Error);
    EXPECT_EQ(row(id).value("status").toInt(), 1000);
}

// The failure points, each made by its situation.
struct PointRow
{
    // Used as the test name suffix.
    const char* name;
    // Prepares the failure for the sent message's id before the query runs.
    std::function<void(DeliveryTest&, const QString& id)> arrange;
    QLatin1StringView literal;
    bool detail;  // the error's message follows the literal
    bool boxed;   // an interactive call shows it in an error box
    // 1000 unless the status was written before the failure, as in the confirmation row.
    int status;   // the row's status afterwards
    int confirmations;
};

class DeliveryFailure : public DeliveryTest, public ::testing::WithParamInterface<PointRow>
{
public:
    // The offline row turns the override off, so it is restored before the base teardown for later
    // tests.
    void TearDown() override
    {
        setOnlineOverride(true);
        DeliveryTest::TearDown();
    }
};

TEST_P(DeliveryFailure, LiteralAndNothingMore)
{
    const PointRow& p = GetParam();
    const QString id = sentMessage();
    p.arrange(*this, id);

    const tdelivery report = getdeliveryreport(interactive(), db(), id, true);

    EXPECT_TRUE(report.statusmessage.startsWith(p.literal)) << report.statusmessage.toStdString();
    if (p.detail) {
        // With a detail, the text must run past the literal. Without one, it must equal the
        // literal exactly.
        EXPECT_GT(report.statusmessage.size(), p.literal.size());
    } else {
        EXPECT_EQ(report.statusmessage, p.literal);
    }
    // Only Error boxes are gathered; boxes with other icons are ignored.
    const QList<ScriptedNotifier::Box> errors = [&] {
        QList<ScriptedNotifier::Box> out;
        for (const auto& box : m_notifier.boxes) {
            if (box.icon == BoxIcon::Error) {
                out.append(box);
            }
        }
        return out;
    }();
    if (p.boxed) {
        ASSERT_EQ(errors.size(), 1);
        // The boxed text is the status message with its literal removed.
        EXPECT_EQ(p.literal + errors[0].text, report.statusmessage);
    } else {
        EXPECT_TRUE(errors.isEmpty());
    }
    QSqlQuery q(db());
    // The table holds just the one sent row, so its first status is the one checked.
    ASSERT_TRUE(q.exec("select status from outgoing") && q.next());
    EXPECT_EQ(q.value(0).toInt(), p.status);
    EXPECT_EQ(confirmed(), p.confirmations);
}

std::function<void(DeliveryTest&, const QString&)> reportFault(SimFault f)
{
    return [f](DeliveryTest& t, const QString&) { t.sim().injectFault("report", f); };
}

// The trigger aborts every update on outgoing, so writing a delivered, pending or undelivered
// status fails and the row stays at 1000.
std::function<void(DeliveryTest&, const QString&)> refuseWrites(int status)
{
    return [status](DeliveryTest& t, const QString& id) {
        t.plan(id, status);
        t.history().exec(
            "create trigger refuse before update on outgoing begin "
            "select raise(abort, 'write refused'); end");
    };
}

// A null argument leaves that element out; for example, report("0", nullptr) builds a delivered
// message without delivery_timestamp.
QString report(const char* status, const char* stamp)
{
    return QStringLiteral(
               "<messages><message><type>delivery_report</type><id>1</id>%1%2"
               "<description>D</description></message></messages>")
        .arg(status ? QStringLiteral("<status>%1</status>").arg(status) : QString(),
             stamp ? QStringLiteral("<delivery_timestamp>%1</delivery_timestamp>").arg(stamp)
                   : QString());
}

std::function<void(DeliveryTest&, const QString&)> reportBody(const char* status, const char* stamp)
{
    return reportFault({.kind = "body", .body = report(status, stamp).toStdString()});
}

using namespace gatewayerror;

// The confirmation row writes status 0 before its confirm request meets a 500, so it records 0
// confirmations. A ten-digit stamp and 30 February are rejected as data errors, like letters or a
// missing status.
INSTANTIATE_TEST_SUITE_P(
    Points, DeliveryFailure,
    ::testing::Values(
        PointRow{"offline", [](DeliveryTest&, const QString&) { setOnlineOverride(false); },
                 kOffline0, true, false, 1000, 0},
        PointRow{"exchange", reportFault({.kind = "http", .http = 500}), kReportExchange1, true,
                 true, 1000, 0},
        PointRow{"root_without_child",
                 [](DeliveryTest& t, const QString& id) {
                     // Plans a reply whose root has no message child.
                     t.sim().setDeliverySequence("empty", id.toStdString());
                 },
                 kReportNoChild2, false, false, 1000, 0},
        PointRow{"delivered_write", refuseWrites(0), kDeliveredWrite3, true, true, 1000, 0},
        PointRow{"confirmation",
                 [](DeliveryTest& t, const QString& id) {
                     t.plan(id, 0);
                     t.sim().injectFault("confirm_report", {.kind = "http", .http = 500});
                 },
                 kReportConfirm4, true, true, 0, 0},
        PointRow{"pending_write", refuseWrites(33), kPendingWrite5, true, true, 1000, 0},
        PointRow{"undelivered_write", refuseWrites(64), kUndeliveredWrite6, true, true, 1000, 0},
        PointRow{"malformed_xml", reportFault({.kind = "malformed"}), kReportData7, true, true,
                 1000, 0},
        PointRow{"letters_in_status", reportBody("abc", "20240131235959"), kReportData7, true, true,
                 1000, 0},
        PointRow{"no_status", reportBody(nullptr, "20240131235959"), kReportData7, true, true, 1000,
                 0},
        PointRow{"no_timestamp", reportBody("0", nullptr), kReportData7, true, true, 1000, 0},
        PointRow{"ten_digit_timestamp", reportBody("0", "2024013123"), kReportData7, true, true,
                 1000, 0},
        PointRow{"thirty_february", reportBody("64", "20240230000000"), kReportData7, true, true,
                 1000, 0},
        PointRow{"status_without_root",
                 reportFault({.kind = "body", .body = "<?xml version=\"1.0\"?><!-- x -->"}),
                 kReportNoRoot8, false, false, 1000, 0}),
    [](const ::testing::TestParamInfo<PointRow>& info) { return info.param.name; });

}  // namespace
}  // namespace zuvelo::test
