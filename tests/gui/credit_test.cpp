/*
 * Tests credit fetching against the simulated gateway, both through the credit button and through
 * the background credit worker. Each test first sets the simulator's credit, prices or an injected
 * fault, then starts the window with or without the startup credit option and online or offline.
 * Button tests call aktkreditsbClick and settle. Worker tests wait for the thread in the Credit
 * slot to finish. All of them then read the four value labels, status panel 0, the boxes and
 * balloons the notifier recorded, and whether zuvelo.log was written.
 */
#include "common/SimFormFixture.h"
#include "widgets/ValueLabel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QThread>

using namespace zuvelo;

namespace {

// Every test configures this shared simulator before start(), so the window it starts talks to the
// state set here.
test::GatewaySimProcess& sim()
{
    return test::formSim();
}

}  // namespace

class Credit : public test::SimFormFixture
{
protected:
    // The startup credit option is given as a CRLF-terminated settings line; without it the window
    // starts from empty settings. The online flag is passed through unchanged.
    void start(bool creditAtStart, bool online = true)
    {
        SimFormFixture::start(creditAtStart ? "kreditchb=1\r\n" : "", online);
    }

    // Serves the window's events until the credit worker has handed over and ended.
    void waitForWorker()
    {
        // The worker must already sit in the Credit slot; the assertion only returns from this
        // helper, so the calling test goes on.
        QThread* worker = form->threadSlots().slot(ThreadSlots::Credit);
        ASSERT_NE(worker, nullptr);
        // Each round serves events for at most 10 ms and then sleeps 5 ms, so the wait ends after
        // 1000 rounds, roughly 15 s at most, if the worker never finishes.
        for (int i = 0; i < 1000 && !worker->isFinished(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        ASSERT_TRUE(worker->isFinished());
        // One more pass delivers whatever the worker posted to the window just before it ended.
        QCoreApplication::processEvents();
    }

    // Values in the order creditvl, pricevl, priceskvl, priceothervl, which is the order every
    // expected list below uses.
    QStringList labels() const
    {
        QStringList values;
        for (const char* name : {"creditvl", "pricevl", "priceskvl", "priceothervl"}) {
            values.append(child<ValueLabel>(name)->value());
        }
        return values;
    }
};

TEST_F(Credit, ButtonShowsCreditAndPricesWithTheRegionalSeparator)
{
    sim().setCredit("152.5");
    sim().setPrices("1.21", "1.5", "2");
    start(false);
    form->aktkreditsbClick();
    settle();
    // The gateway's dotted numbers, such as 152.5, are expected with a comma, as 152,5.
    EXPECT_EQ(labels(), QStringList({"152,5", "1,21", "1,5", "2"}));
    EXPECT_EQ(notifier.panels[0], dm.text(53));
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_TRUE(folder.exists("zuvelo.log"));
}

TEST_F(Credit, StatusReplyGivesMinusTwoAndTheGatewayTextWithoutPrefixOrCodeBox)
{
    sim().injectFault("credit", {.kind = "status", .id = "401", .message = "Spatne heslo"});
    start(false);
    form->aktkreditsbClick();
    settle();
    // A status reply puts -2 in the credit label and 0 in each of the three price labels.
    EXPECT_EQ(labels(), QStringList({"-2", "0", "0", "0"}));
    EXPECT_EQ(notifier.panels[0], "Spatne heslo");
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(Credit, OfflineButtonWarnsThenShowsZeros)
{
    start(false, false);
    form->aktkreditsbClick();
    settle();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].text, dm.text(5));
    EXPECT_EQ(labels(), QStringList({"0", "0", "0", "0"}));
    EXPECT_EQ(notifier.panels[0], dm.text(53));
}

TEST_F(Credit, UnreadableReplyShowsTheErrorAndChangesNothing)
{
    sim().injectFault("credit", {.kind = "malformed"});
    start(false);
    // This value is set by hand so that an unchanged 77 afterwards shows the malformed reply wrote
    // nothing to the label.
    child<ValueLabel>("creditvl")->setValue("77");
    form->aktkreditsbClick();
    settle();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(child<ValueLabel>("creditvl")->value(), "77");
}

TEST_F(Credit, WorkerAtStartUpShowsTheUpdateTime)
{
    sim().setCredit("99.9");
    start(true);
    waitForWorker();
    EXPECT_EQ(child<ValueLabel>("creditvl")->value(), "99,9");
    EXPECT_TRUE(notifier.panels[0].startsWith("kredit aktualizován v: "))
        << notifier.panels[0].toStdString();
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_FALSE(folder.exists("zuvelo.log"));  // silent calls log nothing
}

TEST_F(Credit, WorkerShowsTheGatewayTextAndNoBalloonWhenHintsAreOff)
{
    sim().injectFault("credit", {.kind = "status", .id = "401", .message = "Spatne heslo"});
    start(false);
    // Tray hints are turned off first. Then, with the credit option checked, leaving the login
    // group starts the worker.
    child<QCheckBox>("disabletrayhintschb")->setChecked(true);
    child<QCheckBox>("kreditchb")->setChecked(true);
    form->branajvgbExit();
    waitForWorker();
    EXPECT_EQ(child<ValueLabel>("creditvl")->value(), "-2");
    EXPECT_EQ(notifier.panels[0], "Spatne heslo");
    EXPECT_TRUE(notifier.balloons.isEmpty());
}

TEST_F(Credit, NoWorkerWithoutTheOption)
{
    start(false);
    form->branajvgbExit();
    // Leaving the login group with the option unchecked leaves the Credit slot empty.
    EXPECT_EQ(form->threadSlots().slot(ThreadSlots::Credit), nullptr);
}

TEST_F(Credit, OfflineWorkerShowsZerosAndTheTime)
{
    start(true, false);
    waitForWorker();
    EXPECT_EQ(labels(), QStringList({"0", "0", "0", "0"}));
    EXPECT_TRUE(notifier.panels[0].startsWith("kredit aktualizován v: "));
    // Offline with hints on, the worker raises exactly one balloon; compare the hints-off test,
    // where none appears.
    EXPECT_EQ(notifier.balloons.size(), 1);
}
