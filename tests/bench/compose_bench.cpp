// The compose tab in the real window (offscreen) against the gateway simulator: the recount with
// a long recipient list, and a bulk send through the window compared with the bare sendsms loop.
// Prints figures only. Usage: bench_compose [entries=10000] [messages=1000]

#include "LongestStall.h"
#include "app/TForm1.h"
#include "app/context/WindowContext.h"
#include "common/GatewaySim.h"
#include "common/ScriptedDialogs.h"
#include "common/TestFolder.h"
#include "gateway/SendRequest.h"
#include "messaging/PriceEstimate.h"
#include "messaging/ui/ComposeTab.h"
#include "recipients/ui/RecipientList.h"
#include "util/Dm.h"
#include "util/LoginPrompt.h"
#include "util/NetState.h"
#include "util/Scrambler.h"
#include "widgets/ValueLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>

using namespace zuvelo;

namespace {

QByteArray settingsFor(const test::GatewaySimProcess& sim)
{
    return "[setup]\r\nlic=ano\r\ndeliverychb=0\r\nincomingchb=0\r\nnoveverzechb=0\r\nkreditchb="
           "0\r\n"
           "vymazatpolechb=0\r\nhromadnesmschb=1\r\njmenole=" +
           QByteArray(test::GatewaySimProcess::kLogin) + "\r\nheslole=" +
           rotatetext(QString::fromLatin1(test::GatewaySimProcess::kPassword)).toUtf8() +
           "\r\n[gateway]\r\nurl=" + QByteArray::fromStdString(sim.baseUrl()) +
           "\r\ncafile=" + QByteArray::fromStdString(test::GatewaySimProcess::caFile()) + "\r\n";
}

std::unique_ptr<TForm1> makeWindow(test::ScriptedDialogs& notifier)
{
    FormOptions options;
    options.dialogs = &notifier;
    options.exitProcess = [] {};
    options.quit = [] {};
    auto form = std::make_unique<TForm1>(std::move(options));
    if (form->FormCreate() != TForm1::Outcome::Run) {
        std::fprintf(stderr, "the window did not start\n");
        std::exit(1);
    }
    return form;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int slowMessages = argc > 3 ? std::atoi(argv[3]) : 50;

    test::GatewaySimProcess sim;
    sim.setCredit("100000000");
    setOnlineOverride(true);
    test::TestFolder folder;
    folder.write("zuvelo.ini", settingsFor(sim));
    Dm dm(QDir(ZUVELO_SOURCE_DIR).filePath("lng"));
    test::ScriptedDialogs notifier;
    auto form = makeWindow(notifier);
    ComposeTab& compose = form->compose();
    form->findChild<QPlainTextEdit*>("smsmemo")->setPlainText(QString(200, 'x'));
    form->findChild<QLineEdit*>("phonele")->setText("777123456");

    // The recount after a key, with a long list of checked recipients.
    for (const char* name : {"pricevl", "priceskvl", "priceothervl"}) {
        form->findChild<ValueLabel*>(name)->setValue("1.21");
    }
    form->findChild<ValueLabel*>("creditvl")->setValue("100000");
    for (int i = 0; i < entries; ++i) {
        compose.recipients().add(QStringLiteral("Zákazník %1").arg(i),
                                 QStringLiteral("+420777%1").arg(i % 1000000, 6, 10, QChar('0')));
    }
    const int keys = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < keys; ++i) {
        form->smsmemoKeyUp();
    }
    const double perKey = timer.nsecsElapsed() / 1e6 / keys;
    // The same recount working out every checked entry's class again at each key.
    Account account;
    account.prices = PriceList{1.21, 1.21, 1.21};
    account.takeSentCredit(QStringLiteral("100000"));
    timer.restart();
    for (int i = 0; i < keys; ++i) {
        const auto estimate = aktualizujpreceny(QString(200, 'x'), QStringLiteral("777123456"),
                                                compose.recipients().checkedPhones(), account);
        if (!estimate) {
            return 1;
        }
    }
    const double classifying = timer.nsecsElapsed() / 1e6 / keys;
    std::printf(
        "recount with %d checked entries: %.3f ms per key; classifying them at each key: "
        "%.3f ms; ratio %.1f\n",
        entries, perKey, classifying, classifying / perKey);

    // A bulk send of `messages` checked entries through the window.
    compose.recipients().removeAll();
    form->findChild<QLineEdit*>("phonele")->clear();
    for (int i = 0; i < messages; ++i) {
        compose.recipients().add(QStringLiteral("Zákazník"),
                                 QStringLiteral("777%1").arg(i, 6, 10, QChar('0')));
    }
    // A press and its whole send, served by the event loop as the clerk's window serves it.
    const auto sendThroughWindow = [&compose] {
        QEventLoop loop;
        QObject::connect(&compose, &ComposeTab::sendEnded, &loop, &QEventLoop::quit);
        compose.poslatbClick();
        if (compose.sending()) {
            loop.exec();
        }
    };
    timer.restart();
    sendThroughWindow();
    const double windowSeconds = timer.nsecsElapsed() / 1e9;
    const int left = compose.recipients().seznamcount();

    // The same number of sends in a bare loop on the same history and gateway.
    const GatewayClient client = form->context().gateway(false);
    const QSqlDatabase db = form->history().database();
    timer.restart();
    for (int i = 0; i < messages; ++i) {
        sendsms(client, db, QStringLiteral("Zákazník"),
                QStringLiteral("777%1").arg(i, 6, 10, QChar('0')), QString(200, 'x'));
    }
    const double loopSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("bulk send through the window: %d messages, %.1f messages/s (%d left unsent)\n",
                messages, messages / windowSeconds, left);
    std::printf("bare sendsms loop:            %d messages, %.1f messages/s\n", messages,
                messages / loopSeconds);
    std::printf("window / loop: %.3f (the window's own share: %.1f %%)\n",
                loopSeconds / windowSeconds, 100.0 * (windowSeconds - loopSeconds) / windowSeconds);

    // A gateway that answers in 500 ms: how long the window goes without serving its events
    // during a bulk send, against the same sends made on the UI thread with events served
    // between two of them.
    sim.admin("fault",
              {{"endpoint", "send"}, {"kind", "delay"}, {"times", "0"}, {"delay_ms", "500"}});
    compose.recipients().removeAll();
    for (int i = 0; i < slowMessages; ++i) {
        compose.recipients().add(QStringLiteral("Zákazník"),
                                 QStringLiteral("777%1").arg(i, 6, 10, QChar('0')));
    }
    const double windowStall = bench::longestStallMs(sendThroughWindow);
    const GatewayClient onThread = form->context().gateway(false);
    const double onThreadStall = bench::longestStallMs([&] {
        for (int i = 0; i < slowMessages; ++i) {
            sendsms(onThread, db, QStringLiteral("Zákazník"),
                    QStringLiteral("777%1").arg(i, 6, 10, QChar('0')), QString(200, 'x'));
            QCoreApplication::processEvents();
        }
    });
    std::printf(
        "bulk send of %d through a gateway answering in 500 ms, longest stall of the UI "
        "thread:\n  through the window (exchange off the UI thread): %.1f ms\n"
        "  sends on the UI thread:                          %.1f ms\n"
        "  ratio: %.1f\n",
        slowMessages, windowStall, onThreadStall, onThreadStall / windowStall);

    // Another program holds the history locked for 10 s while a bulk send of 5 runs: the
    // longest stall of the UI thread, and whether every message got exactly one row.
    sim.admin("clear-faults");
    compose.recipients().removeAll();
    for (int i = 0; i < 5; ++i) {
        compose.recipients().add(QStringLiteral("Zamčeno"),
                                 QStringLiteral("778%1").arg(i, 6, 10, QChar('0')));
    }
    const auto countLocked = [&db] {
        QSqlQuery count(db);
        count.exec(QStringLiteral("select count(*) from outgoing where name = 'Zamčeno'"));
        return count.next() ? count.value(0).toInt() : -1;
    };
    {
        QSqlDatabase locker =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-locker"));
        locker.setDatabaseName(form->history().database().databaseName());
        locker.open();
        QSqlQuery(locker).exec(QStringLiteral("BEGIN IMMEDIATE"));
        QTimer::singleShot(10000,
                           [&locker] { QSqlQuery(locker).exec(QStringLiteral("ROLLBACK")); });
        QElapsedTimer locked;
        locked.start();
        const double lockStall = bench::longestStallMs(sendThroughWindow);
        std::printf(
            "bulk send of 5 while the history is locked for 10 s: %.1f s in all, longest "
            "stall of the UI thread %.1f ms, rows %d of 5\n",
            locked.nsecsElapsed() / 1e9, lockStall, countLocked());
        for (const auto& box : notifier.boxes) {
            std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        }
        locker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-locker"));
    form->FormClose();
    return 0;
}
