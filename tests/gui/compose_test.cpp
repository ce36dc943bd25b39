#include "common/SimFormFixture.h"
#include "messaging/ui/ComposeTab.h"
#include "messaging/ui/GatewayWork.h"
#include "recipients/ui/RecipientList.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"
#include "widgets/ValueLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <set>

using namespace zuvelo;

namespace {

std::vector<std::string> recipientsSent()
{
    std::vector<std::string> numbers;
    for (const auto& message : test::formSim().sentMessages()) {
        numbers.push_back(message.recipient);
    }
    return numbers;
}

}  // namespace

class Compose : public test::SimFormFixture
{
protected:
    void compose(const QString& phone, const QString& text, const QString& name = {})
    {
        child<QLineEdit>("phonele")->setText(phone);
        child<QComboBox>("namecb")->setEditText(name);
        child<QPlainTextEdit>("smsmemo")->setPlainText(text);
    }

    // Bulk mode on, with these entries; the unchecked ones are given by their indexes.
    void bulkList(const QStringList& phones, const QList<int>& unchecked = {})
    {
        child<QCheckBox>("hromadnesmschb")->setChecked(true);
        RecipientList& list = form->compose().recipients();
        for (const QString& phone : phones) {
            list.add(QStringLiteral("Zákazník"), phone);
        }
        for (const int index : unchecked) {
            list.setChecked(index, false);
        }
    }

    QList<bool> checks() const
    {
        QList<bool> result;
        RecipientList& list = form->compose().recipients();
        for (int i = 0; i < list.count(); ++i) {
            result.append(list.isChecked(i));
        }
        return result;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& box : notifier.boxes) {
            texts.append(box.text);
        }
        return texts;
    }
};

TEST_F(Compose, SingleSendWritesOneRowReportsAndClearsTheFields)
{
    start();
    compose("+420777123456", "  Zakázka je hotová.  ", "Jan Novák");
    child<QPushButton>("poslatb")->click();
    settle();
    EXPECT_TRUE(notifier.boxes.isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(notifier.panels[0], dm.text(6));
    EXPECT_EQ(notifier.balloons.size(), 1);
    EXPECT_EQ(outgoingRows(), 1);
    ASSERT_EQ(test::formSim().sentMessages().size(), 1u);
    EXPECT_EQ(test::formSim().sentMessages()[0].text, "Zakázka je hotová.");
    EXPECT_TRUE(child<QLineEdit>("phonele")->text().isEmpty());
    EXPECT_TRUE(child<QPlainTextEdit>("smsmemo")->toPlainText().isEmpty());
    EXPECT_FALSE(child<ValueLabel>("creditvl")->value().isEmpty());
    EXPECT_FALSE(child<ValueLabel>("pricesentvl")->value().isEmpty());
    EXPECT_TRUE(form->backgroundwork());
    EXPECT_EQ(quits, 0);
}

TEST_F(Compose, InputChecksStopBeforeAnythingIsSent)
{
    start();
    const struct
    {
        const char* phone;
        const char* text;
        int entry;
    } rows[] = {
        {"777123456", "   \t ", 44},
        {"77712345", "text", 23},
        {"777 abc 456", "text", 23},  // pasted letters pass the key filter, not the check
    };
    for (const auto& row : rows) {
        notifier.boxes.clear();
        compose(row.phone, row.text);
        form->poslatbClick();
        settle();
        ASSERT_EQ(notifier.boxes.size(), 1) << row.phone;
        EXPECT_EQ(notifier.boxes[0].text, dm.text(row.entry));
        EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
    }
    EXPECT_TRUE(test::formSim().sentMessages().empty());
    EXPECT_TRUE(form->backgroundwork());
}

TEST_F(Compose, BulkSendStoppedDuringTheThirdEntry)
{
    start();
    bulkList({"777000001", "777000002", "777000003", "777000004", "777000005"});
    compose("", "Akce");
    // The stop is pressed while the third message is on its way: the window serves it
    // between two sends.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [this] {
        if (outgoingRows() == 3 && child<QPushButton>("prerusitb")->isVisible()) {
            child<QPushButton>("prerusitb")->click();
        }
    });
    stopper.start(0);
    form->show();
    form->poslatbClick();
    settle();
    stopper.stop();

    EXPECT_EQ(recipientsSent(), (std::vector<std::string>{"777000001", "777000002", "777000003"}));
    EXPECT_EQ(checks(), (QList<bool>{false, false, false, true, true}));
    EXPECT_EQ(child<QProgressBar>("pb1")->value(), 0);
    EXPECT_FALSE(child<QPushButton>("prerusitb")->isVisible());
    EXPECT_TRUE(form->compose().stopsending());
    // The empty number field failed once, so the fields stay as they were.
    EXPECT_EQ(boxTexts().count(dm.text(23)), 1);
    EXPECT_EQ(child<QPlainTextEdit>("smsmemo")->toPlainText(), "Akce");
}

TEST_F(Compose, UncheckedEntryIsSkippedSilentlyAndAFailedEntryKeepsItsMark)
{
    start();
    bulkList({"777000001", "777000002", "12345678x9", "777000004"}, {1});
    compose("777000009", "Akce");
    form->poslatbClick();
    settle();
    EXPECT_EQ(recipientsSent(), (std::vector<std::string>{"777000009", "777000001", "777000004"}));
    EXPECT_EQ(checks(), (QList<bool>{false, false, true, false}));
    // The invalid entry: the send's own format box, then the entry's warning.
    ASSERT_EQ(notifier.boxes.size(), 2) << boxTexts().join('|').toStdString();
    EXPECT_EQ(notifier.boxes[1].icon, BoxIcon::Warning);
    EXPECT_TRUE(
        notifier.boxes[1].text.startsWith(QStringLiteral("Zákazník = 12345678x9: error (30):")));
    EXPECT_EQ(quits, 0);
}

TEST_F(Compose, EndsTheProgramOnlyAfterAFullySuccessfulSend)
{
    start("ukoncitchb=1\r\n");
    compose("777123456", "Hotovo");
    test::formSim().injectFault("send", {.kind = "status", .id = "402", .message = "Kredit"});
    form->poslatbClick();
    settle();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), "777123456");

    form->poslatbClick();
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(outgoingRows(), 1);
}

TEST_F(Compose, SecondPressDuringABulkSendSendsNothingTwice)
{
    start();
    bulkList({"777000001", "777000002", "777000003"});
    compose("777000000", "Akce");
    int presses = 0;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [this, &presses] {
        if (form->compose().sending() && presses < 5) {
            ++presses;
            child<QPushButton>("poslatb")->click();  // disabled while sending
            form->poslatbClick();                    // and guarded besides
        }
    });
    presser.start(0);
    form->poslatbClick();
    settle();
    presser.stop();
    EXPECT_GT(presses, 0);
    EXPECT_EQ(test::formSim().sentMessages().size(), 4u);
    EXPECT_TRUE(child<QPushButton>("poslatb")->isEnabled());
}

TEST_F(Compose, ErrorEscapingTheSendRestoresTheWindow)
{
    start();
    bulkList({"777000001", "777000002"});
    compose("777000000", "Akce");
    // A status reply that is no XML escapes the send.
    test::formSim().injectFault("send", {.kind = "body", .body = "<status><id>402</id>"});
    form->poslatbClick();
    settle();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(form->backgroundwork());
    EXPECT_FALSE(child<QPushButton>("prerusitb")->isVisible());
    EXPECT_TRUE(child<QPushButton>("poslatb")->isEnabled());
    EXPECT_FALSE(form->compose().sending());
    EXPECT_EQ(outgoingRows(), 0);
}

TEST_F(Compose, RecountFollowsTheAccountAndTheList)
{
    start();
    compose("777123456", QString(200, 'x'));
    form->smsmemoKeyUp();
    // Without a price list nothing is counted, not even the characters.
    EXPECT_EQ(child<ValueLabel>("pocetznakuvl")->value(), "0");

    test::formSim().setCredit("100");
    test::formSim().setPrices("1.21", "1.5", "2");
    form->aktkreditsbClick();
    settle();
    // Labels show the account; the recount never reads them back.
    child<ValueLabel>("pricevl")->setValue("nonsense");
    form->smsmemoKeyUp();
    EXPECT_EQ(child<ValueLabel>("pocetznakuvl")->value(), "200");
    EXPECT_EQ(child<ValueLabel>("pocetzpravvl")->value(), "2");
    EXPECT_EQ(child<ValueLabel>("prepricevl")->value(), "2,42");
    EXPECT_EQ(child<ValueLabel>("precreditvl")->value(), "97,58");
    EXPECT_EQ(child<ValueLabel>("pocetprijemcuvl")->value(), "1");

    // Checked entries count while bulk mode is off too.
    form->compose().recipients().add("A", "+421777123456");
    form->compose().recipients().add("B", "777000002");
    form->seznamlbMouseUp();
    EXPECT_EQ(child<ValueLabel>("pocetprijemcuvl")->value(), "3");
    child<QAction>("zrusitoznacenimi")->trigger();
    EXPECT_EQ(child<ValueLabel>("pocetprijemcuvl")->value(), "3");  // until the next recount
    form->seznamlbMouseUp();
    EXPECT_EQ(child<ValueLabel>("pocetprijemcuvl")->value(), "1");

    // A send's reply stating a credit that is no number: an error box, the labels stay.
    form->gatewayWork().showSentCredit("n/a");
    EXPECT_EQ(child<ValueLabel>("creditvl")->value(), "n/a");
    form->smsmemoKeyUp();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(child<ValueLabel>("pocetznakuvl")->value(), "200");
}

TEST_F(Compose, NumberFieldTakesDigitsPlusSlashAndEditingKeys)
{
    start();
    auto* phone = child<QLineEdit>("phonele");
    phone->setFocus();
    for (const QChar c : QString::fromUtf8("+420a b/7\t7é😀-7")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(phone, &press);
    }
    EXPECT_EQ(phone->text(), "+420/777");
}

TEST_F(Compose, BulkModeWarnsAndShowsTheList)
{
    start();
    auto* bulk = child<QCheckBox>("hromadnesmschb");
    EXPECT_FALSE(child<QWidget>("dalsiprijemcijvgb")->isVisibleTo(form.get()));
    mouseClick(bulk);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].text.startsWith("pozor tato funkce je ve fázi testování"));
    EXPECT_TRUE(child<QWidget>("dalsiprijemcijvgb")->isVisibleTo(form.get()));
    EXPECT_TRUE(child<QWidget>("pridatb")->isVisibleTo(form.get()));
    mouseClick(bulk);
    EXPECT_EQ(notifier.boxes.size(), 1);
    EXPECT_FALSE(child<QWidget>("pridatb")->isVisibleTo(form.get()));

    // Adding: an invalid number adds nothing; the same entry twice is two entries.
    compose("7771234", "x", "Jan");
    child<QPushButton>("pridatb")->click();
    compose("777123456", "x", "Jan = Novák");
    child<QPushButton>("pridatb")->click();
    child<QPushButton>("pridatb")->click();
    auto* list = child<QListWidget>("seznamlb");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Jan = Novák = 777123456");
    list->setCurrentRow(1);
    child<QAction>("odstranitprijemcemi")->trigger();
    EXPECT_EQ(list->count(), 1);
}

TEST_F(Compose, NameAndNumberAreCompletedFromTheHistory)
{
    start("vymazatpolechb=1\r\nnabizetprijemcechb=1\r\n");
    compose("777123456", "Hotovo", "Jan Novák");
    form->poslatbClick();
    settle();
    ASSERT_EQ(outgoingRows(), 1);

    compose("111222333", "", "Jan Novák");
    form->namecbExit();
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), "777123456");

    compose("777123456", "", "");
    form->phoneleExit();
    EXPECT_EQ(child<QComboBox>("namecb")->currentText(), "Jan Novák");

    child<QComboBox>("namecb")->setEditText("");
    form->smstsShow();
    ASSERT_EQ(child<QComboBox>("namecb")->count(), 1);
    EXPECT_EQ(child<QComboBox>("namecb")->itemText(0), "Jan Novák");
}

// Each message the simulator took has exactly one history row, and nothing else is stored.
static void expectOneRowPerSentMessage(const QSqlDatabase& db)
{
    std::multiset<QString> stored;
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec("select messageid from outgoing"));
    while (query.next()) {
        stored.insert(query.value(0).toString());
    }
    std::multiset<QString> sent;
    for (const auto& message : test::formSim().sentMessages()) {
        sent.insert(QString::fromStdString(message.id));
    }
    EXPECT_EQ(stored, sent);
}

TEST_F(Compose, WindowServesItsEventsDuringASlowSendAndTakesTheStop)
{
    gatewayTimeoutSeconds = 10;
    start();
    bulkList({"777000001", "777000002"});
    compose("777000000", "Akce");
    test::formSim().injectFault("send", {.kind = "delay", .times = 0, .delayMs = 3000});
    // A timer of the window's own thread ticks on while the exchanges run; the stop is pressed
    // during the first entry's exchange.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [this, &stopper] {
        if (test::formSim().requests().size() == 2 &&
            child<QPushButton>("prerusitb")->isVisible()) {
            child<QPushButton>("prerusitb")->click();
            stopper.stop();
        }
    });
    stopper.start(50);
    form->show();
    form->poslatbClick();
    settle();
    ticker.stop();

    EXPECT_GT(ticks, 50);  // about 600 over two exchanges of 3 s
    EXPECT_TRUE(form->compose().stopsending());
    EXPECT_EQ(recipientsSent(), (std::vector<std::string>{"777000000", "777000001"}));
    EXPECT_EQ(outgoingRows(), 2);
    expectOneRowPerSentMessage(form->history().database());
    EXPECT_TRUE(notifier.boxes.isEmpty()) << boxTexts().join('|').toStdString();
}

// The clerk switches the language while a bulk send runs: what became of each message does not
// depend on the language its text is shown in.
TEST_F(Compose, ALanguageSwitchDuringABulkSendChangesNoOutcome)
{
    start();
    bulkList({"777000001", "777000002", "777000003", "777000004"});
    compose("777000000", "Akce");
    test::formSim().injectFault("send", {.kind = "delay", .times = 0, .delayMs = 100});
    QTimer switcher;
    QObject::connect(&switcher, &QTimer::timeout, [&] {
        if (test::formSim().requests().size() == 2) {
            switcher.stop();
            auto* languages = child<QComboBox>("LangCombo1");
            emit languages->activated(languages->findText(QStringLiteral("English")));
        }
    });
    switcher.start(10);
    form->show();
    form->poslatbClick();
    settle();

    EXPECT_EQ(dm.currentLanguage(), "English");
    EXPECT_EQ(recipientsSent(), (std::vector<std::string>{"777000000", "777000001", "777000002",
                                                          "777000003", "777000004"}));
    EXPECT_EQ(checks(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(notifier.boxes.isEmpty()) << boxTexts().join('|').toStdString();
    expectOneRowPerSentMessage(form->history().database());
}

TEST_F(Compose, ClosingDuringABulkSendStopsAfterTheMessageInFlight)
{
    start();
    bulkList({"777000001", "777000002", "777000003", "777000004"});
    compose("777000000", "Akce");
    test::formSim().injectFault("send", {.kind = "delay", .times = 0, .delayMs = 400});
    qsizetype boxesAtClose = -1;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (test::formSim().requests().size() == 2) {
            closer.stop();
            boxesAtClose = notifier.boxes.size();
            form->close();
        }
    });
    closer.start(20);
    form->show();
    form->poslatbClick();
    settle();

    EXPECT_EQ(quits + exits, 1);
    // The message in flight at the close was completed and stored; no further one was sent.
    EXPECT_EQ(recipientsSent(), (std::vector<std::string>{"777000000", "777000001"}));
    expectOneRowPerSentMessage(form->history().database());
    EXPECT_EQ(notifier.boxes.size(), boxesAtClose);
    EXPECT_FALSE(form->backgroundwork());
}

// With a grace longer than the gateway takes, the message in flight at the close ends as a
// normal row with its message id and status, and the program ends the normal way.
class CloseWithinGrace : public Compose
{
protected:
    void adjust(FormOptions& options) override
    {
        Compose::adjust(options);
        options.intervals.shutdownGrace = std::chrono::milliseconds(3000);
    }
};

TEST_F(CloseWithinGrace, TheMessageInFlightEndsAsANormalRow)
{
    start();
    bulkList({"777000001", "777000002", "777000003"});
    compose("777000000", "Akce");
    test::formSim().injectFault("send", {.kind = "delay", .times = 0, .delayMs = 400});
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (test::formSim().requests().size() == 2) {
            closer.stop();
            form->close();
        }
    });
    closer.start(5);
    form->show();
    form->poslatbClick();
    settle();

    EXPECT_EQ(quits, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(recipientsSent(), (std::vector<std::string>{"777000000", "777000001"}));
    QSqlQuery rows(form->history().database());
    ASSERT_TRUE(rows.exec("select messageid, status from outgoing order by phone"));
    int count = 0;
    while (rows.next()) {
        ++count;
        EXPECT_FALSE(rows.value(0).toString().isEmpty());
        EXPECT_EQ(rows.value(1).toInt(), 1000);
    }
    EXPECT_EQ(count, 2);
    expectOneRowPerSentMessage(form->history().database());
    EXPECT_FALSE(folder.exists("zuvelo.journal"));
}

// The settings are written once the message in flight has ended: the fields its success cleared
// do not come back at the next start, so the clerk is not invited to send it again.
TEST_F(Compose, ClosingDuringASendKeepsNoFieldsTheSendCleared)
{
    start("vymazatpolechb=1\r\n");
    compose("777000000", "Akce", "Jan");
    test::formSim().injectFault("send", {.kind = "delay", .delayMs = 100});
    QTimer::singleShot(20, form.get(), [this] { form->close(); });
    form->show();
    form->poslatbClick();
    settle();

    EXPECT_EQ(quits, 1);
    EXPECT_EQ(outgoingRows(), 1);
    const QString settings = scrambletext(decodeUtf8(folder.read("zuvelo")), kScrambleKey, false);
    EXPECT_TRUE(settings.contains("phonele=\r\n")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("smsmemo=\r\n")) << settings.toStdString();
}

// The gateway may have charged a message whose reply is empty: the clerk is told, and the history
// says that its outcome is unknown.
TEST_F(Compose, AnEmptyReplyToASendIsAnUnknownOutcomeWithABox)
{
    start();
    compose("777123456", "Hotovo");
    test::formSim().injectFault("send", {.kind = "empty"});
    form->poslatbClick();
    settle();

    ASSERT_EQ(notifier.boxes.size(), 1) << boxTexts().join('|').toStdString();
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(notifier.boxes[0].text, dm.text(93));
    QSqlQuery row(form->history().database());
    ASSERT_TRUE(row.exec("select phone, description from outgoing"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "777123456");
    EXPECT_EQ(row.value(1).toString(), dm.text(73));
    EXPECT_FALSE(row.next());
    EXPECT_FALSE(folder.exists("zuvelo.journal"));
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), "777123456");  // not a success: kept
}

TEST_F(Compose, ShutdownEndsAroundAnExchangeThatHangs)
{
    start();
    compose("777000000", "Akce");
    test::formSim().injectFault("send", {.kind = "hang", .ms = 1500});
    QTimer::singleShot(200, form.get(), [this] { form->close(); });
    form->show();
    form->poslatbClick();
    settle();
    // The grace ran out with the exchange still hanging: the process is ended around it.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(notifier.boxes.isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(outgoingRows(), 0);
    EXPECT_FALSE(form->backgroundwork());
}

// Another program holds the history's write lock, for longer than the busy time-out, while a
// message is on its way: the status bar says why the send waits, and the row is written once
// the lock ends, or, when the window closes first, at the next start.
class LockedHistory : public Compose
{
protected:
    // lockFirst: locked before the press, so that the send's own connection meets the lock;
    // otherwise while the message is on its way, so that its row does.
    void lockDuringTheSend(bool lockFirst = false)
    {
        start();
        compose("777123456", "Hotovo");
        test::formSim().injectFault("send", {.kind = "delay", .delayMs = 300});
        m_locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        m_locker.setDatabaseName(folder.file("zuvelo.db"));
        ASSERT_TRUE(m_locker.open());
        QTimer::singleShot(lockFirst ? 0 : 100, form.get(), [this] {
            QSqlQuery lock(m_locker);
            ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
        });
        if (lockFirst) {
            QCoreApplication::processEvents();
        }
        form->poslatbClick();
        // Served until the first try has waited out its busy time-out.
        for (int i = 0; i < 3000 && notifier.panels[0] != dm.text(97); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
        ASSERT_EQ(notifier.panels[0], dm.text(97));
        EXPECT_TRUE(form->compose().sending());
    }
    void unlock()
    {
        QSqlQuery(m_locker).exec("ROLLBACK");
        m_locker.close();
        m_locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("locker");
    }

    QSqlDatabase m_locker;
};

TEST_F(LockedHistory, TheRowIsWrittenOnceTheLockEnds)
{
    for (const bool lockFirst : {false, true}) {
        SCOPED_TRACE(lockFirst ? "locked before the press" : "locked while on its way");
        test::formSim().reset();
        notifier.boxes.clear();
        lockDuringTheSend(lockFirst);
        unlock();
        settle();

        EXPECT_EQ(notifier.panels[0], dm.text(6));
        EXPECT_TRUE(notifier.boxes.isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_EQ(outgoingRows(), 1);
        expectOneRowPerSentMessage(form->history().database());
        EXPECT_FALSE(folder.exists("zuvelo.journal"));
        QSqlQuery(form->history().database()).exec("delete from outgoing");
    }
}

TEST_F(LockedHistory, ClosingMeanwhileKeepsTheMessageForTheNextStart)
{
    lockDuringTheSend();
    form->close();
    settle();
    for (int i = 0; i < 3000 && form->context().jobsRunning(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    unlock();
    EXPECT_EQ(quits + exits, 1);
    EXPECT_EQ(outgoingRows(), 0);
    EXPECT_TRUE(folder.exists("zuvelo.journal"));

    start();
    EXPECT_EQ(outgoingRows(), 1);
    expectOneRowPerSentMessage(form->history().database());
    EXPECT_FALSE(folder.exists("zuvelo.journal"));
    EXPECT_EQ(test::formSim().sentMessages().size(), 1u);  // never sent twice
}

TEST_F(Compose, NoMessageLeavesWithoutARecordInTheJournal)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("zuvelo.journal"));  // cannot be written
    start();
    compose("777123456", "Hotovo");
    form->poslatbClick();
    settle();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(notifier.boxes[0].text.startsWith(dm.text(75) + ' '));
    EXPECT_TRUE(test::formSim().requests().empty());
    EXPECT_TRUE(form->backgroundwork());
}

TEST_F(Compose, AHistoryTableWithoutAWrittenColumnRefusesTheStart)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(folder.file("zuvelo.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(
            "create table outgoing (id integer primary key,name,phone,sms,sent datetime,price,"
            "credit,delivered datetime,description,answer,status)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
    EXPECT_EQ(startOutcome(), TForm1::Outcome::EndProgram);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].text.endsWith(" outgoing.messageid"))
        << notifier.boxes[0].text.toStdString();
    EXPECT_TRUE(test::formSim().requests().empty());
}

// A line break from the host travels as CR LF: in the request, in the history and in the count.
TEST_F(Compose, HostTextWithALineBreakIsSentAndStoredWithCrLf)
{
    startArguments = {"x", "777123456", QStringLiteral("Dobrý den,\nzakázka je hotová."),
                      QStringLiteral("Jan")};
    start();
    form->aktkreditsbClick();  // the price list, so that the recount counts
    settle();
    form->smsmemoKeyUp();
    EXPECT_EQ(child<ValueLabel>("pocetznakuvl")->value(), "30");
    form->poslatbClick();
    settle();
    ASSERT_EQ(test::formSim().sentMessages().size(), 1u);
    EXPECT_NE(test::formSim().sentMessages()[0].body.find("Dobrý den,\r\nzakázka je hotová."),
              std::string::npos);
    QSqlQuery query(form->history().database());
    ASSERT_TRUE(query.exec("select sms from outgoing") && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Dobrý den,\r\nzakázka je hotová."));
}

// The sms tab is current from the start, so the known names are offered at once.
TEST_F(Compose, KnownNamesAreOfferedRightAfterTheStart)
{
    start();
    {
        QSqlQuery query(form->history().database());
        ASSERT_TRUE(
            query.exec("insert into outgoing(name, phone) values('Jan Novák', '777123456')"));
    }
    start("nabizetprijemcechb=1\r\n");
    EXPECT_EQ(child<QComboBox>("namecb")->findText(QStringLiteral("Jan Novák")), 0);
}
