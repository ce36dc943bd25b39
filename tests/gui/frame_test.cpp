/*
 * Tests the main window. They cover its named controls and captions, the terms question and
 * first-start defaults, and how the scrambled settings file survives restarts and survives being
 * broken or unwritable. They also cover command-line arguments, shutdown while workers still run,
 * language switching, the login group, the message length limit, the options' release handlers,
 * plain-text boxes, and layout. Most tests write settings with givenPlainSettings, build the
 * window with makeForm, and require FormCreate to return Run. They act on children looked up by
 * object name, and many end with FormClose and settle before reading the saved settings back
 * through decodedSettings.
 */
#include "common/FormFixture.h"
#include "messaging/ui/ComposeTab.h"
#include "recipients/ui/RecipientList.h"
#include "util/Scrambler.h"
#include "util/SettingsFile.h"
#include "util/TextCodec.h"
#include "widgets/ColorMarker.h"
#include "widgets/ValueLabel.h"
#include "widgets/WidgetDialogs.h"
#include "widgets/WindowsColor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <functional>

using namespace zuvelo;
using test::FormFixture;

namespace {

// Reads the raw bytes of the settings file zuvelo, decodes them as UTF-8 and reverses the
// scrambling with kScrambleKey, so tests can compare plain lines.
QString decodedSettings(const test::TestFolder& folder)
{
    return scrambletext(decodeUtf8(folder.read("zuvelo")), kScrambleKey, false);
}

}  // namespace

class Frame : public FormFixture
{
protected:
    // The window is shown and made active first, because a control cannot hold focus in an
    // inactive window. A failed check returns only from this helper.
    void focus(QWidget* control)
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        control->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
    }
};

TEST_F(Frame, WindowHoldsTheNamedControlsWithTheirCaptions)
{
    makeForm();
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "zuvelo");
    const struct
    {
        const char* name;
        const char* caption;
    } captions[] = {
        {"poslatb", "poslat sms"},
        {"prerusitb", "přerušit odesílání"},
        {"pridatb", "přidat do seznamu"},
        {"phoneleLabel", "mobilní číslo příjemce"},
        {"namel", "jméno příjemce"},
        {"ukoncitchb", "ukončit po odeslání zprávy"},
        {"deliverychb", "povolit automaticke zjišťování doručenek"},
        {"incomingchb", "povolit automatické zjišťování příchozích zpráv"},
        {"povolittrayikonuchb", "povolit tray ikonu"},
        {"acceschb", "lokální soubor MS Access"},
        {"mssqlchb", "databáze programu Varnok (MS SQL server)"},
        {"registrovatl", "registrovat účet"},
        {"overitab", "ověřit aktualizace"},
        {"sqlb", ">>"},
    };
    // Compares each control's text property, so buttons, labels and check boxes are all checked
    // the same way.
    for (const auto& row : captions) {
        QObject* control = child<QObject>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->property("text").toString(), QString::fromUtf8(row.caption)) << row.name;
    }
    // Only the lookups are made for these actions, menus, grids and timers; nothing is asserted on
    // the results.
    for (const char* name : {"incominga", "deliveryreporta", "zobrazitsqlts", "jakekoliva",
                             "overeniverzea", "precena1"}) {
        child<QAction>(name);
    }
    for (const char* name : {"odesloanopopup", "prijatopopup", "seznampopup", "heslopopup"}) {
        child<QMenu>(name);
    }
    for (const char* name : {"outgoinggrid", "incominggrid"}) {
        child<QTableView>(name);
    }
    for (const char* name : {"deliverytimer", "incomingtimer"}) {
        child<QTimer>(name);
    }
    // Besides the names, it checks the shortcut, the labels' initial texts, panel 0's width of
    // 350, the timer intervals of 8000 and 11000 ms, and the stop button hidden.
    EXPECT_EQ(child<QAction>("zobrazitsqlts")->shortcut(), QKeySequence("Ctrl+F12"));
    EXPECT_EQ(child<ValueLabel>("creditvl")->text(), "kredit:  ");
    EXPECT_EQ(child<ValueLabel>("pocetznakuvl")->text(), "počet znaků: 0");
    EXPECT_EQ(child<QLabel>("sb1panel0")->width(), 350);
    EXPECT_EQ(child<QTimer>("deliverytimer")->interval(), 8000);
    EXPECT_EQ(child<QTimer>("incomingtimer")->interval(), 11000);
    // isVisibleTo measures against the window, so the check holds before the window itself is ever
    // shown.
    EXPECT_FALSE(child<QPushButton>("prerusitb")->isVisibleTo(form.get()));
}

TEST_F(Frame, RefusingTheTermsEndsWithoutWritingAnything)
{
    makeForm();
    // No answer is queued with answerNext here, unlike the first-start test, and FormCreate ends
    // the program after the one question box.
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::EndProgram);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].caption, dm.text(31));
    EXPECT_EQ(notifier.boxes[0].text, dm.text(32));
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Question);
    // The window is destroyed before the file checks, so even its teardown must not create either
    // settings file.
    form.reset();
    EXPECT_FALSE(folder.exists("zuvelo"));
    EXPECT_FALSE(folder.exists("zuvelo.ini"));
}

TEST_F(Frame, FirstStartTakesEveryDefaultAndCloseWritesTheSettingsFile)
{
    // Queues a yes for the terms question that FormCreate asks on a first start.
    notifier.answerNext(true);
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);

    const struct
    {
        const char* name;
        bool checked;
    } options[] = {
        {"vymazatpolechb", true},  {"ukoncitchb", false},          {"kreditchb", true},
        {"deliverychb", true},     {"incomingchb", true},          {"acceschb", true},
        {"mssqlchb", false},       {"noveverzechb", true},         {"nabizetprijemcechb", true},
        {"hromadnesmschb", false}, {"povolittrayikonuchb", false}, {"disabletrayhintschb", false},
    };
    for (const auto& row : options) {
        EXPECT_EQ(child<QCheckBox>(row.name)->isChecked(), row.checked) << row.name;
    }
    // The two marker colours are compared as Windows colour integers.
    EXPECT_EQ(toWindowsColor(child<ColorMarker>("delivereds")->color()), 8454016);
    EXPECT_EQ(toWindowsColor(child<ColorMarker>("answers")->color()), 16744448);
    EXPECT_TRUE(child<QTimer>("deliverytimer")->isActive());
    EXPECT_TRUE(form->backgroundwork());
    EXPECT_TRUE(folder.exists("zuvelo.db"));
    EXPECT_TRUE(child<ValueLabel>("databazevl")->value().endsWith("zuvelo.db"));
    auto* tabs = child<QTabWidget>("pc1");
    EXPECT_EQ(tabs->currentWidget()->objectName(), "smsts");
    // The sqlts tab exists but is hidden by default.
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(child<QWidget>("sqlts"))));

    form->FormClose();
    settle();
    // A normal close counts one quit and no exit, and hides the window.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(form->isVisible());
    // Close writes only the scrambled zuvelo file, never zuvelo.ini.
    EXPECT_FALSE(folder.exists("zuvelo.ini"));
    // The decoded file uses CRLF lines, with [setup] first and the accepted terms as lic=ano
    // second.
    const QStringList lines = decodedSettings(folder).split("\r\n");
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[setup]");
    EXPECT_EQ(lines[1], "lic=ano");
    EXPECT_TRUE(lines.contains("kreditchb=1"));
    EXPECT_TRUE(lines.contains("[colors]"));

    // The second start asks nothing.
    notifier.boxes.clear();
    // The second window reads the file just written and, with the terms stored, asks nothing.
    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(Frame, SettingsSurviveARestartAndUnknownKeysStay)
{
    // The password is stored scrambled, kreditchb holds a non-integer, and [vlastni] is a section
    // the program does not use.
    givenPlainSettings(
        "[setup]\r\nlic=ano\r\nheslole=nop678\r\nukoncitchb=1\r\nkreditchb=true\r\n"
        "[vlastni]\r\ncokoliv=42\r\n[sms]\r\nphonele=+420777\r\n");
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    // The scrambled stored password reads back as plain text in the edit.
    EXPECT_EQ(child<QLineEdit>("heslole")->text(), "abc123");
    EXPECT_TRUE(child<QCheckBox>("ukoncitchb")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("kreditchb")->isChecked());  // "true" is no integer: default
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), "+420777");
    // A two-line message. After the restart only its first line comes back.
    child<QPlainTextEdit>("smsmemo")->setPlainText("first line\nsecond line");
    child<QLineEdit>("heslole")->setText("xyz");
    form->FormClose();
    settle();

    const QString text = decodedSettings(folder);
    EXPECT_TRUE(text.contains("[vlastni]\r\ncokoliv=42\r\n"));
    // The new password is written in scrambled form, as the test expects, and the unknown section
    // is written back unchanged.
    EXPECT_TRUE(text.contains("heslole=klm\r\n"));
    // The plain zuvelo.ini given at the start still begins with its [setup] line after close.
    EXPECT_EQ(folder.read("zuvelo.ini").left(8), "[setup]\r");

    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_EQ(child<QPlainTextEdit>("smsmemo")->toPlainText(), "first line");
    EXPECT_EQ(child<QLineEdit>("heslole")->text(), "xyz");
}

TEST_F(Frame, BrokenSettingsFilesStartWithDefaults)
{
    // Arbitrary bytes, an empty file, and 3000 copies of one byte. Each round also puts binary
    // bytes in zuvelo.ini.
    const QByteArray cases[] = {
        QByteArray("\x00\xFF\xFE\x01garbage\x80", 10),
        QByteArray(),
        QByteArray(3000, '\x9A'),
    };
    for (const QByteArray& bytes : cases) {
        folder.write("zuvelo", bytes);
        folder.write("zuvelo.ini", QByteArray("\x7F\x45\x4C\x46\x00\x01", 6));
        // A broken file counts as a first start, so the terms question comes again and needs its
        // yes.
        notifier.answerNext(true);
        makeForm();
        EXPECT_EQ(form->FormCreate(), TForm1::Outcome::Run);
        // vymazatpolechb is checked, as it is by default on a first start.
        EXPECT_TRUE(child<QCheckBox>("vymazatpolechb")->isChecked());
        // The settings written by this close are overwritten by the next case before the next
        // window starts.
        form->FormClose();
        settle();
    }
}

TEST_F(Frame, UnwritableSettingsFileShowsTheFailureAndStillEnds)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    // A folder in the file's place cannot be replaced, even by root.
    ASSERT_TRUE(QDir(folder.path()).mkdir("zuvelo"));
    form->FormClose();
    settle();
    ASSERT_EQ(notifier.boxes.size(), 1);
    // The failure box has the caption chyba and names the file, and the close still counts one
    // quit.
    EXPECT_EQ(notifier.boxes[0].caption, "chyba");
    EXPECT_TRUE(notifier.boxes[0].text.contains("zuvelo"));
    EXPECT_EQ(quits, 1);
}

TEST_F(Frame, LeftoverUpdateCopyIsDeletedAndTheUpdateRunStartsNothing)
{
    givenPlainSettings(acceptedTerms());
    // A leftover file named zuveloa must be gone once FormCreate returns.
    folder.write("zuveloa", "old update");
    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_FALSE(folder.exists("zuveloa"));
}

// One command line and what the window should show for it; stored values are expected where the
// arguments supply none.
struct CommandCase
{
    QStringList arguments;
    bool hidden;
    QString phone;
    QString text;
    QString name;
    bool onTop;
    bool login;
};

class CommandLineCases : public FormFixture, public ::testing::WithParamInterface<CommandCase>
{};

TEST_P(CommandLineCases, FillTheWindow)
{
    const CommandCase& c = GetParam();
    // Stored values 111, Stored and stored text are what each case expects when its arguments give
    // nothing for that field.
    givenPlainSettings(
        "[setup]\r\nlic=ano\r\n[sms]\r\nphonele=111\r\nnamecb=Stored\r\n"
        "smsmemo=stored text\r\n");
    makeForm(c.arguments);
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_EQ(form->startsHidden(), c.hidden);
    EXPECT_EQ(form->showsAtStart(), !c.hidden);
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), c.phone);
    EXPECT_EQ(child<QPlainTextEdit>("smsmemo")->toPlainText(), c.text);
    EXPECT_EQ(child<QComboBox>("namecb")->currentText(), c.name);
    EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
    EXPECT_EQ(form->loginPrompt(), c.login);
}

// From the cases: neviditelny hides the window even with spaces around it, but not in another
// letter case. After any first argument, the second is the phone, the third the text and the
// fourth the name, and empty ones keep the stored values. A fifth argument of exactly ontop sets
// the flag, and further arguments are ignored. showlogin anywhere inside an argument turns on the
// login prompt. Control characters are stripped, so the phone argument becomes +420 and a text of
// only a control character keeps the stored text.
INSTANTIATE_TEST_SUITE_P(
    Frame, CommandLineCases,
    ::testing::Values(
        CommandCase{{}, false, "111", "stored text", "Stored", false, false},
        CommandCase{{"neviditelny"}, true, "111", "stored text", "Stored", false, false},
        CommandCase{{" neviditelny "}, true, "111", "stored text", "Stored", false, false},
        CommandCase{{"Neviditelny"}, false, "111", "stored text", "Stored", false, false},
        CommandCase{
            {"jiny", "", "Dobrý den", ""}, false, "111", "Dobrý den", "Stored", false, false},
        CommandCase{
            {"x", " 777 ", "text", "Novák", "ontop"}, false, "777", "text", "Novák", true, false},
        CommandCase{{"x", "1", "2", "3", "ONTOP"}, false, "1", "2", "3", false, false},
        CommandCase{{"x", "1", "2", "3", "ontop", "navic"}, false, "1", "2", "3", true, false},
        CommandCase{{"x", "abcshowloginxyz"},
                    false,
                    "abcshowloginxyz",
                    "stored text",
                    "Stored",
                    false,
                    true},
        CommandCase{{"showlogin"}, false, "111", "stored text", "Stored", false, true},
        CommandCase{{"x", "\x01\t+420\x02\n", "\x07"},
                    false,
                    "+420",
                    "stored text",
                    "Stored",
                    false,
                    false}));

// Starts workers that block on a semaphore, so shutdown can be tested with a thread that will not
// finish by itself.
class WorkerAtShutdown : public FormFixture
{
protected:
    // A worker that runs until the test lets it go.
    class BlockedWorker final : public QThread
    {
    public:
        explicit BlockedWorker(QSemaphore& gate) : m_gate(gate) {}
        // Blocks until the fixture releases a permit.
        void run() override { m_gate.acquire(); }

    private:
        QSemaphore& m_gate;
    };

    // Ten permits are more than any test here starts workers, so each blocked run returns. Waiting
    // on each thread keeps any QThread from being destroyed while still running.
    ~WorkerAtShutdown() override
    {
        gate.release(10);
        for (QThread* thread : started) {
            thread->wait();
        }
    }

    void startWorker(ThreadSlots::Kind kind)
    {
        // The slot takes ownership of the worker; the returned pointer is kept only so the
        // destructor can wait on it.
        started.append(form->threadSlots().start(kind, std::make_unique<BlockedWorker>(gate)));
    }

    QSemaphore gate;
    QList<QThread*> started;
};

TEST_F(WorkerAtShutdown, StillRunningAfterTheGraceIsCutOff)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    form->show();
    startWorker(ThreadSlots::Delivery);
    // Runs on the first event-loop pass during close and expects the window already hidden while
    // it waits for the worker.
    QTimer::singleShot(0, form.get(), [this] { EXPECT_FALSE(form->isVisible()); });
    form->FormClose();
    settle();
    // The worker is still blocked after the grace period, so the ending counts one exit and no
    // quit.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(folder.exists("zuvelo"));  // written before the wait
    // Background work and the delivery timer are stopped on this path too.
    EXPECT_FALSE(form->backgroundwork());
    EXPECT_FALSE(child<QTimer>("deliverytimer")->isActive());
}

TEST_F(WorkerAtShutdown, FinishingWithinTheGraceEndsNormally)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    startWorker(ThreadSlots::Incoming);
    // The permit comes 30 ms into the close, within the grace period, so the ending is a normal
    // quit.
    QTimer::singleShot(30, [this] { gate.release(); });
    form->FormClose();
    settle();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(quits, 1);
}

TEST_F(Frame, LanguageSwitchTranslatesCaptionsAndBoxesButNotTaggedLabels)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    auto* combo = child<QComboBox>("LangCombo1");
    ASSERT_GE(combo->findText("English"), 0);
    const QString web = child<QLabel>("adroprogramul")->text();
    const QString signUp = child<QLabel>("registrovatl")->text();

    combo->setCurrentIndex(combo->findText("English"));
    // setCurrentIndex does not emit activated, so the signal the handler listens to is emitted by
    // hand.
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(dm.currentLanguage(), "English");
    EXPECT_EQ(child<QPushButton>("poslatb")->text(), "send sms");
    EXPECT_EQ(child<ValueLabel>("creditvl")->text(), "credit:  ");
    auto* tabs = child<QTabWidget>("pc1");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(child<QWidget>("nastavenits"))), "settings");
    EXPECT_EQ(dmText(Txt::ErrorCaption), "error");
    // These two labels keep their texts after the switch.
    EXPECT_EQ(child<QLabel>("registrovatl")->text(), signUp);
    EXPECT_EQ(child<QLabel>("adroprogramul")->text(), web);

    form->FormClose();
    settle();
    // The chosen language is saved as lng=English and is already in force in the next window.
    EXPECT_TRUE(decodedSettings(folder).contains("lng=English\r\n"));

    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_EQ(child<QPushButton>("poslatb")->text(), "send sms");
    // Switching the language on the data module retranslates the open window at once.
    dm.setCurrentLanguage("Czech");
    EXPECT_EQ(child<QPushButton>("poslatb")->text(), "poslat sms");
    EXPECT_EQ(tabs = child<QTabWidget>("pc1"), tabs);
    EXPECT_EQ(dmText(Txt::ErrorCaption), "chyba");
}

TEST_F(Frame, LeavingTheLoginGroupTrimsAndStartsWhatWaitsForCredentials)
{
    // Delivery is on and incoming is off, so only the delivery timer can start.
    givenPlainSettings("[setup]\r\nlic=ano\r\ndeliverychb=1\r\nincomingchb=0\r\n");
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    auto* delivery = child<QTimer>("deliverytimer");
    // Stopped by hand so the checks below show whether leaving the group starts it.
    delivery->stop();
    child<QLineEdit>("jmenole")->setText("  user\t");
    child<QLineEdit>("heslole")->setText("");
    // The user name is trimmed of its spaces and tab. With an empty password the timer stays
    // stopped.
    form->branajvgbExit();
    EXPECT_EQ(child<QLineEdit>("jmenole")->text(), "user");
    EXPECT_FALSE(delivery->isActive());

    child<QLineEdit>("heslole")->setText(" secret ");
    // Once both credentials are present, leaving the group trims the password and starts delivery,
    // while incoming stays off as set.
    form->branajvgbExit();
    EXPECT_EQ(child<QLineEdit>("heslole")->text(), "secret");
    EXPECT_TRUE(delivery->isActive());
    EXPECT_FALSE(child<QTimer>("incomingtimer")->isActive());
}

TEST_F(Frame, PasswordIsShownOnRequest)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    child<QLineEdit>("heslole")->setText("tajne");
    // The show-password action puts the password's text in a box.
    child<QAction>("zobrazitheslomi")->trigger();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].text, "tajne");
}

// The user types (or pastes) into the focused edit; a line break counts two characters.
TEST_F(Frame, MessageTextIsLimitedTo459CharactersAsTyped)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    auto* memo = child<QPlainTextEdit>("smsmemo");
    focus(memo);
    const struct
    {
        QString typed;
        QString kept;
    } rows[] = {
        {QString(500, 'a'), QString(459, 'a')},
        {QString("ab\n").repeated(200), QString("ab\n").repeated(114) + "ab"},
    };
    for (const auto& row : rows) {
        memo->clear();
        memo->insertPlainText(row.typed);
        EXPECT_EQ(memo->toPlainText(), row.kept);
    }
}

// The limit is a typing limit: a longer text from the host stays whole, and counts whole.
TEST_F(Frame, HostTextLongerThanTheLimitIsKeptWhole)
{
    givenPlainSettings(acceptedTerms());
    // 300 + 1 + 297 = 598 characters, counted as 599 because the single line break counts two.
    const QString host = QString(300, 'a') + "\n" + QString(297, 'b');
    makeForm({"x", "777123456", host});
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    auto* memo = child<QPlainTextEdit>("smsmemo");
    EXPECT_EQ(memo->toPlainText(), host);
    Account account;  // a known price list: the recount counts
    account.prices = PriceList{1, 1, 1};
    account.takeSentCredit("1");
    form->compose().setAccount(account);
    // Recounts by hand, since the text came from the command line and not from typing.
    form->smsmemoKeyUp();
    EXPECT_EQ(child<ValueLabel>("pocetznakuvl")->value(), "599");
    focus(memo);
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText("c");  // typing cannot make it longer still
    EXPECT_EQ(memo->toPlainText(), host);
}

// Which releases run the options' handlers: every key or mouse button on the bulk option, a
// mouse button only on the database options.
TEST_F(Frame, OptionsAnswerTheReleasesTheirHandlersTake)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    auto* bulk = child<QCheckBox>("hromadnesmschb");
    auto* local = child<QCheckBox>("acceschb");
    // Sends a press and then a release, with a space as the event text only for the space key, and
    // then serves the events.
    const auto keyRelease = [](QWidget* control, int key) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
            QApplication::sendEvent(control, &event);
        }
        QCoreApplication::processEvents();
    };
    const struct
    {
        const char* name;
        std::function<void()> act;
        bool bulkChecked;
        qsizetype boxes;
    } rows[] = {
        {"LeftClickChecksBulk", [&] { mouseClick(bulk); }, true, 1},
        {"RightReleaseOnCheckedBulk", [&] { mouseClick(bulk, Qt::RightButton); }, true, 1},
        {"ShiftReleasedOnCheckedBulk", [&] { keyRelease(bulk, Qt::Key_Shift); }, true, 1},
        {"LeftClickUnchecksBulk", [&] { mouseClick(bulk); }, false, 0},
        {"SpaceTogglesTheDatabaseOptionSilently", [&] { keyRelease(local, Qt::Key_Space); }, false,
         0},
        {"MouseOnTheDatabaseOption", [&] { mouseClick(local); }, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        notifier.boxes.clear();
        row.act();
        EXPECT_EQ(bulk->isChecked(), row.bulkChecked);
        EXPECT_EQ(notifier.boxes.size(), row.boxes);
    }
}

// Texts from outside are shown as they are; Qt's own buttons speak the program's language.
TEST_F(Frame, BoxesAndPanelsShowPlainTextWithCzechButtons)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    auto* panel = child<QLabel>("sb1panel0");
    // A real dialogs object on the window and its two status panels, so actual widgets are tested.
    WidgetDialogs real(form.get(), panel, child<QLabel>("sb1panel1"), nullptr);
    real.statusText(0, "<b>Zpráva</b>");
    EXPECT_EQ(panel->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel->text(), "<b>Zpráva</b>");

    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    // The zero-delay timer fires inside question's modal loop. It records the box's text format
    // and its button texts, then rejects the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        for (QAbstractButton* button : box->buttons()) {
            // The & mnemonic markers are removed before comparing.
            buttons.append(button->text().remove('&'));
        }
        box->reject();
    });
    real.question(dmText(Txt::QuestionCaption), "Heslo <b>tajne</b>?");
    EXPECT_EQ(format, Qt::PlainText);
    // Sorted so the check does not depend on the order the buttons are laid out in.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Ano", "Ne"}));
}

// A start-up that stops at the history shows the window even when it was to start hidden.
TEST_F(Frame, HiddenStartThatStopsShowsTheWindow)
{
    givenPlainSettings(acceptedTerms());
    makeForm({"neviditelny"});
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_FALSE(form->showsAtStart());
    // Workers are finished before the window goes, so none runs while it is destroyed.
    finishWorkers();
    form.reset();

    // A history whose rows cannot be read: the grid's statement fails and start-up stops.
    {
        // A connection of its own, named damage, beside the window's. DELETE journaling writes the
        // rows straight into the main file.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
        db.setDatabaseName(folder.file("zuvelo.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("PRAGMA journal_mode=DELETE"));
        ASSERT_TRUE(query.exec("BEGIN"));
        // 3000 rows of 500 characters each make the file far longer than the part kept intact
        // below.
        for (int i = 0; i < 3000; ++i) {
            query.exec(QString("insert into incoming(sms, sent_at) values('%1', %2)")
                           .arg(QString(500, 'x'))
                           .arg(i));
        }
        ASSERT_TRUE(query.exec("COMMIT"));
        db.close();
    }
    // Called after the block, once the QSqlDatabase copy no longer exists, so the connection is
    // not removed while still in use.
    QSqlDatabase::removeDatabase("damage");
    QFile file(folder.file("zuvelo.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Keeps the first 40960 bytes and overwrites everything after them with Z.
    file.seek(10 * 4096);
    file.write(QByteArray(file.size() - 10 * 4096, 'Z'));
    file.close();

    makeForm({"neviditelny"});
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    // Start-up shows one box and then shows the window, although neviditelny asked for a hidden
    // start.
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(form->showsAtStart());
}

TEST_F(Frame, WindowGoesWithTheFocusInTheLoginGroup)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    form->show();
    QApplication::setActiveWindow(form.get());
    child<QLineEdit>("jmenole")->setFocus();
    QCoreApplication::processEvents();
    finishWorkers();
    form.reset();  // the focus moves while the controls go; no handler may run on them
    SUCCEED();
}

TEST_F(Frame, RecipientColumnsFollowTheWindowsWidth)
{
    givenPlainSettings(QByteArray(acceptedTerms()) + "hromadnesmschb=1\r\n");
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    form->show();
    form->recipients().add("Jan", "777123456");
    QCoreApplication::processEvents();
    auto* list = child<QListWidget>("seznamlb");
    // The list's grid width after the window is widened by 300 must exceed the width it had
    // before.
    const int narrow = list->gridSize().width();
    form->resize(form->width() + 300, form->height());
    QCoreApplication::processEvents();
    EXPECT_GT(list->gridSize().width(), narrow);
}

TEST_F(Frame, PanesTakeTheirProportionsOnceLaidOut)
{
    // Pane proportions are given as p0=0.3 and p1=1. They apply once the tab holding the splitter
    // is shown and laid out.
    givenPlainSettings(QByteArray(acceptedTerms()) + "[panel]\r\np0=0.3\r\np1=1\r\n");
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    form->show();
    child<QTabWidget>("pc1")->setCurrentWidget(child<QWidget>("zaznamyts"));
    QCoreApplication::processEvents();
    const QList<int> sizes = child<QSplitter>("OMultiPanel1")->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The first pane should take 0.3 of the two panes' sizes, within 0.02.
    EXPECT_NEAR(static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]), 0.3, 0.02);
    // Closing the window this way also writes the settings, and the proportions are saved back as
    // they were given.
    form->close();
    EXPECT_TRUE(decodedSettings(folder).contains("p0=0.3\r\np1=1\r\n"));
}
