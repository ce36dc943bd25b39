/*
 * Tests the form's delivery-report and incoming-message tracking against the gateway simulator,
 * with the timers cut to milliseconds. Each test first calls startTracking, which makes the form
 * from a settings text. It may then put rows straight into the history database with insertSent.
 * Ticking the option check box starts tracking. serveRuns then serves events until a new worker
 * thread of the wanted kind has taken its ThreadSlots slot and finished, and it records that
 * thread in m_lastRun so that rearmed can tell a stopped timer from one whose next run has already
 * begun. statusOf and incomingTexts read the results back from the same database.
 */
#include "common/SimFormFixture.h"
#include "store/HistoryRoutines.h"
#include "store/SqlStatement.h"
#include "util/Regional.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QThread>
#include <QTimer>

using namespace zuvelo;

// Delivery and incoming tracking with the timers shortened to a few milliseconds.
class Tracking : public test::SimFormFixture
{
protected:
    // Both intervals are 20 ms, so a run follows each re-arm almost at once; TrackingBackoffs
    // calls this and then changes only the delivery interval.
    void adjust(FormOptions& options) override
    {
        options.intervals.delivery = std::chrono::milliseconds(20);
        options.intervals.incoming = std::chrono::milliseconds(20);
    }

    // The extra text comes first and must end with its own line break. For example (true, false)
    // with no extra gives "deliverychb=1\r\nincomingchb=0\r\n".
    void startTracking(bool delivery, bool incoming, const QByteArray& extra = {})
    {
        start(extra + "deliverychb=" + (delivery ? "1" : "0") +
              "\r\nincomingchb=" + (incoming ? "1" : "0") + "\r\n");
    }

    // Looks a timer up among the form's children by its object name, such as "deliverytimer" or
    // "incomingtimer".
    QTimer* timer(const char* name) const { return child<QTimer>(name); }

    // The thread of the last run that serveRuns saw finish, kept for rearmed; it stays null until
    // serveRuns has counted a run.
    QThread* m_lastRun = nullptr;

    // Serves events until `done` holds (or five seconds pass).
    template <typename Done>
    bool serveUntil(Done done)
    {
        // 1000 rounds, each serving events for up to 5 ms and then sleeping 5 ms, take at least
        // five seconds. The sleep lets worker threads progress instead of the loop spinning on an
        // empty queue.
        for (int i = 0; i < 1000; ++i) {
            if (done()) {
                return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
        // One last check after the limit, so a condition met during the final round still counts
        // as success.
        return done();
    }

    // Re-armed after the last run served: the timer is on, or its next run has begun already.
    bool rearmed(const char* name, ThreadSlots::Kind kind) const
    {
        // If the slot holds a thread other than m_lastRun, the timer has already fired and handed
        // the slot to a new run, so an inactive timer then is not a failure to re-arm.
        return timer(name)->isActive() || form->threadSlots().slot(kind) != m_lastRun;
    }

    // Serves events until `runs` more workers of the kind have started and ended.
    bool serveRuns(ThreadSlots::Kind kind, int runs)
    {
        for (int run = 0; run < runs; ++run) {
            // The slot is read before waiting, so a thread that had already finished when this
            // round began is not counted a second time.
            QThread* previous = form->threadSlots().slot(kind);
            const bool next = serveUntil([&] {
                QThread* current = form->threadSlots().slot(kind);
                // isFinished only says the thread has ended; the handling of its results may still
                // be queued for the main thread, which is why events are served again after the
                // wait.
                return current != nullptr && current != previous && current->isFinished();
            });
            if (!next) {
                return false;
            }
            // Recorded for rearmed, which compares later slot contents against this thread.
            m_lastRun = form->threadSlots().slot(kind);
            // Delivers the signals the finished run queued (stored results, panel text, re-arming)
            // before the next round or the test's checks look at them.
            QCoreApplication::processEvents();
        }
        return true;
    }

    // Writes an outgoing row directly and bypasses sending. The time goes through sqlDateTime so
    // it matches the stored format that the look-back compares against. ASSERT_TRUE in a void
    // helper ends only the helper, not the test.
    void insertSent(const QString& messageid, int status, const QDateTime& sent,
                    const QString& name = "Jan", const QString& phone = "777123456")
    {
        QSqlQuery query(form->history().database());
        query.prepare(
            "insert into outgoing (name, phone, sms, sent, messageid, status) "
            "values (:n, :p, 'text', :s, :m, :st)");
        query.bindValue(":n", name);
        query.bindValue(":p", phone);
        query.bindValue(":s", sqlDateTime(sent));
        query.bindValue(":m", messageid);
        query.bindValue(":st", status);
        ASSERT_TRUE(query.exec());
    }

    int statusOf(const QString& messageid) const
    {
        QSqlQuery query(form->history().database());
        query.prepare("select status from outgoing where messageid=:m");
        query.bindValue(":m", messageid);
        // Gives -999 when the query fails or finds no row, a value that no status the tests use
        // can take.
        return query.exec() && query.next() ? query.value(0).toInt() : -999;
    }

    QStringList incomingTexts() const
    {
        QSqlQuery query(form->history().database());
        QStringList texts;
        // Ordered by id, so the list follows the order of storing; the order tests rely on this.
        query.exec("select sms from incoming order by id");
        while (query.next()) {
            texts.append(query.value(0).toString());
        }
        return texts;
    }
};

TEST_F(Tracking, NothingWaitingShowsNoNewReportsWithoutBalloonAndRearms)
{
    // Delivery tracking is on from the start and the history is empty, so the first run has
    // nothing to ask about.
    startTracking(true, false);
    ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 1));
    // In these tests panels[1] carries the delivery tracking line and panels[0] the incoming one.
    EXPECT_TRUE(notifier.panels[1].endsWith(": " + dm.text(29)))
        << notifier.panels[1].toStdString();
    EXPECT_TRUE(notifier.balloons.isEmpty());
    EXPECT_TRUE(rearmed("deliverytimer", ThreadSlots::Delivery));
}

TEST_F(Tracking, OldRowsAreNotQueriedAndShortIdsAreSkipped)
{
    startTracking(false, false);
    // A row 31 days old with status 1000 is outside the look-back, "abc" is too short an id, and
    // status 1 is final, so no row qualifies and no report request may be sent.
    insertSent("7100009999", 1000, QDateTime::currentDateTime().addDays(-31));
    insertSent("abc", 1000, QDateTime::currentDateTime());
    insertSent("7100008888", 1, QDateTime::currentDateTime());  // delivered already
    mouseClick(child<QCheckBox>("deliverychb"));
    ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 1));
    EXPECT_TRUE(notifier.panels[1].endsWith(": 1")) << notifier.panels[1].toStdString();
    for (const auto& request : test::formSim().requests()) {
        EXPECT_NE(request.endpoint, "report") << request.query;
    }
}

TEST_F(Tracking, LookBackAndPanelTimeFollowTheWindowsClock)
{
    startTracking(false, false);
    insertSent("7100007777", 1000, QDateTime::currentDateTime());
    const struct
    {
        int daysAhead;
        bool asked;
    } rows[] = {{40, false}, {0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.daysAhead);
        const QDateTime now = QDateTime::currentDateTime().addDays(row.daysAhead);
        clock.set(now);
        // Counts the report requests in the simulator's log; the count before the run is compared
        // with the count after it.
        const auto reports = [] {
            const auto requests = test::formSim().requests();
            return std::count_if(requests.begin(), requests.end(),
                                 [](const auto& request) { return request.endpoint == "report"; });
        };
        const auto before = reports();
        // Calls the timer handler directly, because tracking is off and no timer would start the
        // run.
        form->deliverytimerTimer();
        ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 1));
        EXPECT_EQ(reports() > before, row.asked);
        EXPECT_TRUE(notifier.panels[1].startsWith(regionalDateTimeText(now) + ": "))
            << notifier.panels[1].toStdString();
    }
}

TEST_F(Tracking, SentMessageTurnsDeliveredAndIsConfirmed)
{
    startTracking(false, false);
    // The two-step sequence means the first report run sees 1000 and only the second sees the
    // final status, which is why two runs are served below.
    test::formSim().setDeliverySequence("1000,1:Doruceno");
    child<QLineEdit>("phonele")->setText("777123456");
    child<QPlainTextEdit>("smsmemo")->setPlainText("Hotovo");
    form->poslatbClick();
    settle();
    const std::string id = test::formSim().sentMessages().at(0).id;
    EXPECT_EQ(statusOf(QString::fromStdString(id)), 1000);
    // The grid shows the new row at once, white while it is not verified.
    const auto rowColor = [this] {
        // Column 1 of the single row carries the background that marks verification; an empty
        // model yields an invalid colour, so the comparison fails clearly.
        const QAbstractItemModel* grid = child<QTableView>("outgoinggrid")->model();
        return grid->rowCount() == 1 ? grid->index(0, 1).data(Qt::BackgroundRole).value<QColor>()
                                     : QColor();
    };
    EXPECT_EQ(rowColor(), QColor(Qt::white));

    mouseClick(child<QCheckBox>("deliverychb"));
    ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 2));
    EXPECT_EQ(statusOf(QString::fromStdString(id)), 1);
    EXPECT_EQ(rowColor(), QColor(0x80, 0xFF, 0x80));  // delivered: light green
    EXPECT_EQ(test::formSim().confirmations().deliveryReports, 1);
    // A later run may already show that nothing is left; the balloons keep the progress.
    ASSERT_FALSE(notifier.balloons.isEmpty());
    EXPECT_TRUE(notifier.balloons.last().contains("[777123456]: "))
        << notifier.balloons.last().toStdString();
    EXPECT_FALSE(folder.read("zuvelo.log").contains("Doruceno"));  // silent runs log nothing
}

TEST_F(Tracking, RefusedLoginLeavesTheTimerOffUntilTheOptionIsSwitchedAgain)
{
    startTracking(false, false, "disabletrayhintschb=1\r\n");
    insertSent("7100001111", 1000, QDateTime::currentDateTime());
    // A 401 status answers every report request while the fault is set, which the test treats as a
    // refused login.
    test::formSim().injectFault("report",
                                {.kind = "status", .times = 0, .id = "401", .message = "Login"});
    mouseClick(child<QCheckBox>("deliverychb"));
    ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 1));
    // After a refused login the run leaves the timer off instead of re-arming it.
    EXPECT_FALSE(timer("deliverytimer")->isActive());
    EXPECT_TRUE(notifier.balloons.isEmpty());  // hints are off
    EXPECT_FALSE(notifier.panels[1].isEmpty());

    auto* option = child<QCheckBox>("deliverychb");
    // The option is on after the earlier click, so this click turns it off; the timer stays off.
    mouseClick(option);
    EXPECT_FALSE(timer("deliverytimer")->isActive());
    // Turning the option on again is what arms the timer once more after the refusal.
    mouseClick(option);
    EXPECT_TRUE(timer("deliverytimer")->isActive());
}

TEST_F(Tracking, TicksStartNothingWhileBackgroundWorkIsClear)
{
    startTracking(true, true);
    // With the background-work flag clear the timers keep running, but each tick starts no worker,
    // so both slots stay empty.
    form->setBackgroundwork(false);
    QElapsedTimer elapsed;
    elapsed.start();
    // 300 ms cover about fifteen 20 ms intervals; the result of the wait is not needed.
    serveUntil([&] { return elapsed.elapsed() > 300; });  // fifteen intervals pass
    EXPECT_EQ(form->threadSlots().slot(ThreadSlots::Delivery), nullptr);
    EXPECT_EQ(form->threadSlots().slot(ThreadSlots::Incoming), nullptr);
    EXPECT_TRUE(timer("deliverytimer")->isActive());
    EXPECT_TRUE(timer("incomingtimer")->isActive());
}

TEST_F(Tracking, WaitingMessagesArriveOneARunInTheGatewaysOrder)
{
    startTracking(false, false);
    child<QLineEdit>("phonele")->setText("777123456");
    child<QPlainTextEdit>("smsmemo")->setPlainText("Hotovo");
    form->poslatbClick();
    settle();
    const std::string sentId = test::formSim().sentMessages().at(0).id;
    // Three messages are queued in order, the second being a reply to the message just sent; each
    // run takes one message.
    test::formSim().enqueueIncoming("první", {{"sender", "+420777000001"}});
    test::formSim().enqueueAnswer(sentId, "Díky, přijdu");
    test::formSim().enqueueIncoming("třetí");

    mouseClick(child<QCheckBox>("incomingchb"));
    ASSERT_TRUE(serveRuns(ThreadSlots::Incoming, 1));
    EXPECT_EQ(incomingTexts(), QStringList({"první"}));
    EXPECT_TRUE(notifier.panels[0].endsWith(" +420777000001")) << notifier.panels[0].toStdString();
    // Three more runs: the second and third messages, then a run that finds nothing left.
    ASSERT_TRUE(serveRuns(ThreadSlots::Incoming, 3));
    EXPECT_EQ(incomingTexts(), QStringList({"první", "Díky, přijdu", "třetí"}));
    EXPECT_TRUE(notifier.panels[0].contains(dm.text(26)));
    EXPECT_TRUE(rearmed("incomingtimer", ThreadSlots::Incoming));

    // A reply is also written into the answer column of the outgoing row it answers.
    QSqlQuery answer(form->history().database());
    answer.prepare("select answer from outgoing where messageid=:m");
    answer.bindValue(":m", QString::fromStdString(sentId));
    ASSERT_TRUE(answer.exec() && answer.next());
    EXPECT_EQ(answer.value(0).toString(), "Díky, přijdu");
    // Each of the three stored messages was confirmed to the gateway exactly once.
    EXPECT_EQ(test::formSim().confirmations().incomingMessages, 3);
}

TEST_F(Tracking, OfflineRunsShowTheFailureAndKeepTheTimer)
{
    startTracking(false, true);
    // With the online check forced to fail, the run ends with an error text on the panel and a
    // single balloon, and the timer still re-arms.
    setOnlineOverride(false);
    ASSERT_TRUE(serveRuns(ThreadSlots::Incoming, 1));
    EXPECT_TRUE(notifier.panels[0].contains(": error (0): " + dm.text(5) + " "))
        << notifier.panels[0].toStdString();
    EXPECT_EQ(notifier.balloons.size(), 1);
    EXPECT_TRUE(rearmed("incomingtimer", ThreadSlots::Incoming));
}

// The history cannot be opened: the message stays at the gateway, unconfirmed, and tracking goes
// on, so it arrives once the history is back, without the clerk touching anything.
TEST_F(Tracking, MessageIsKeptByTheGatewayWhileTheHistoryCannotBeOpened)
{
    startTracking(false, false);
    test::formSim().enqueueIncoming("neztratit");
    const QString db = folder.file("zuvelo.db");
    // Renaming the database file away makes the history impossible to open for the next run.
    ASSERT_TRUE(QFile::rename(db, db + ".away"));
    mouseClick(child<QCheckBox>("incomingchb"));
    ASSERT_TRUE(serveRuns(ThreadSlots::Incoming, 1));
    EXPECT_TRUE(notifier.panels[0].isEmpty());  // one failed run is no news yet
    EXPECT_TRUE(rearmed("incomingtimer", ThreadSlots::Incoming));
    // Nothing was stored, so nothing was confirmed and the message stays queued at the gateway.
    EXPECT_EQ(test::formSim().confirmations().incomingMessages, 0);

    ASSERT_TRUE(QFile::rename(db + ".away", db));
    // No click is needed: the re-armed timer starts the run that stores and confirms the message.
    ASSERT_TRUE(serveUntil([&] { return test::formSim().confirmations().incomingMessages == 1; }));
    EXPECT_EQ(incomingTexts(), QStringList({"neztratit"}));
}

// The parameter is the simulator fault kind that is put on both tracking endpoints.
class TrackingFaults : public Tracking, public ::testing::WithParamInterface<const char*>
{};

// Whatever the gateway answers, the run ends without a crash or a frozen window, and once the
// option re-arms the timer the next run works again.
TEST_P(TrackingFaults, RunEndsAndTheNextOneWorks)
{
    startTracking(false, false);
    insertSent("7100002222", 1000, QDateTime::currentDateTime());
    test::formSim().enqueueIncoming("po chybě");
    test::SimFault fault{.kind = GetParam()};
    fault.ms = 3000;  // a hang outlasts the two-second time-out of the test settings
    // The same fault is put on both the report and the incoming endpoint, so both workers meet it.
    for (const char* endpoint : {"report", "incoming"}) {
        test::formSim().injectFault(endpoint, fault);
    }
    for (const char* option : {"deliverychb", "incomingchb"}) {
        mouseClick(child<QCheckBox>(option));
    }
    // The slots were empty before the clicks, so any finished thread in each slot is a run that
    // met the fault.
    ASSERT_TRUE(serveUntil([&] {
        QThread* delivery = form->threadSlots().slot(ThreadSlots::Delivery);
        QThread* incoming = form->threadSlots().slot(ThreadSlots::Incoming);
        return delivery && incoming && delivery->isFinished() && incoming->isFinished();
    }));
    QCoreApplication::processEvents();
    // The failed report run must leave the stored status untouched.
    EXPECT_EQ(statusOf("7100002222"), 1000);

    for (const char* option : {"deliverychb", "incomingchb"}) {
        // Forcing the box off first makes the click always turn the option on, whatever state the
        // failed run left it in.
        child<QCheckBox>(option)->setChecked(false);
        mouseClick(child<QCheckBox>(option));
    }
    // The fault stays set on the endpoints, yet the runs that follow must store the queued message
    // and re-arm the timer.
    ASSERT_TRUE(serveRuns(ThreadSlots::Incoming, 1));
    ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 1));
    EXPECT_EQ(incomingTexts(), QStringList({"po chybě"}));
    EXPECT_TRUE(rearmed("deliverytimer", ThreadSlots::Delivery));
}

INSTANTIATE_TEST_SUITE_P(GatewayFaults, TrackingFaults,
                         ::testing::Values("empty", "malformed", "hang", "drop", "http", "huge",
                                           "nonutf8"));

// A run that an error ends (here a reply that is no XML at all) is retried later, each time
// after a longer wait; after three in a row the status bar tells why; the first run that works
// brings back the normal interval and the normal progress.
class TrackingBackoffs : public Tracking
{
protected:
    // Long enough that a busy machine reads each wait before the next run starts.
    void adjust(FormOptions& options) override
    {
        // The base adjust sets incoming to 20 ms; only delivery is slowed to 100 ms.
        Tracking::adjust(options);
        options.intervals.delivery = std::chrono::milliseconds(100);
    }
};

TEST_F(TrackingBackoffs, AFailingRunIsRetriedLaterAndTheClerkIsToldAfterThree)
{
    startTracking(false, false);
    insertSent("7100002222", 1000, QDateTime::currentDateTime());
    // The empty reply must keep failing every report run until clearFaults removes it.
    test::formSim().injectFault("report", {.kind = "empty", .times = 0});
    mouseClick(child<QCheckBox>("deliverychb"));
    // Only the first 20 characters of the catalogue text are compared, so the panel may add the
    // reason after them.
    const QString failing = dm.text(94).left(20);
    QList<int> waits;
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 1)) << run;
        // Set by the run's end, before its thread finished.
        waits.append(timer("deliverytimer")->interval());
        EXPECT_EQ(notifier.panels[1].startsWith(failing), run == 2) << run;
    }
    // The wait doubles from the 100 ms base: 200, then 400, then 800.
    EXPECT_EQ(waits, (QList<int>{200, 400, 800}));
    EXPECT_TRUE(folder.read("zuvelo.log").contains(failing.toUtf8())) << "the reason is in the log";

    test::formSim().clearFaults();
    ASSERT_TRUE(serveRuns(ThreadSlots::Delivery, 1));
    // The timer is re-armed by the end-of-run handling, which may come after the thread ends, so
    // the test waits for it.
    ASSERT_TRUE(serveUntil([&] { return timer("deliverytimer")->isActive(); }));
    // One good run brings the interval back to the base 100 ms.
    EXPECT_EQ(timer("deliverytimer")->interval(), 100);
    EXPECT_FALSE(notifier.panels[1].startsWith(failing)) << notifier.panels[1].toStdString();
}

// A count that fails stores nothing, confirms nothing, and the result is shown all the same.
TEST_F(Tracking, OnDemandCheckWithAFailedCountStoresNothingAndShowsTheResult)
{
    startTracking(false, false);
    test::formSim().enqueueIncoming("Zavolejte mi");
    {
        QSqlQuery query(form->history().database());
        // Renaming the table makes storing fail; the block closes the query before the form uses
        // the database.
        ASSERT_TRUE(query.exec("alter table incoming rename to incoming_old"));
    }
    // The on-demand check runs through the action and reports in one information box, even though
    // storing failed.
    form->incomingaExecute();
    settle();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(notifier.boxes[0].text, dm.text(52));
    // Nothing was stored, so the message is not confirmed.
    EXPECT_EQ(test::formSim().confirmations().incomingMessages, 0);
}

// A customer's "&" that the gateway escaped only once no longer holds up the queue.
TEST_F(Tracking, MessageEscapedOnceIsStoredAndTheNextFollows)
{
    startTracking(false, false);
    // The body fault serves this fixed reply once, with the customer's ampersand escaped only a
    // single time, ahead of the queued message.
    test::formSim().injectFault(
        "incoming",
        {.kind = "body",
         .body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><messages><message>"
                 "<type>incoming_message</type><id>8100000001</id><sender>+420777000111</sender>"
                 "<recipient>+420736000111</recipient><text>Přijdu v 10 &amp; zaplatím</text>"
                 "<sent_at>20240131235959</sent_at></message></messages>"});
    test::formSim().enqueueIncoming("Další zpráva");
    mouseClick(child<QCheckBox>("incomingchb"));
    // Two runs: the fixed reply, then the queued message, which must not be held up behind it.
    ASSERT_TRUE(serveRuns(ThreadSlots::Incoming, 2));
    EXPECT_EQ(incomingTexts(), QStringList({"Přijdu v 10 & zaplatím", "Další zpráva"}));
}
