#include "common/FormFixture.h"
#include "util/Scrambler.h"
#include "util/SettingsFile.h"
#include "util/TextCodec.h"
#include "widgets/ColorMarker.h"
#include "widgets/ValueLabel.h"
#include "widgets/WindowsColor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>

using namespace zuvelo;
using test::FormFixture;

namespace {

QString decodedSettings(const test::TestFolder& folder)
{
    return scrambletext(decodeUtf8(folder.read("zuvelo")), kScrambleKey, false);
}

}  // namespace

class Frame : public FormFixture
{};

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
    for (const auto& row : captions) {
        QObject* control = child<QObject>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->property("text").toString(), QString::fromUtf8(row.caption)) << row.name;
    }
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
    EXPECT_EQ(child<QAction>("zobrazitsqlts")->shortcut(), QKeySequence("Ctrl+F12"));
    EXPECT_EQ(child<ValueLabel>("creditvl")->text(), "kredit:  ");
    EXPECT_EQ(child<ValueLabel>("pocetznakuvl")->text(), "počet znaků: 0");
    EXPECT_EQ(child<QLabel>("sb1panel0")->width(), 350);
    EXPECT_EQ(child<QTimer>("deliverytimer")->interval(), 8000);
    EXPECT_EQ(child<QTimer>("incomingtimer")->interval(), 11000);
    EXPECT_FALSE(child<QPushButton>("prerusitb")->isVisibleTo(form.get()));
}

TEST_F(Frame, RefusingTheTermsEndsWithoutWritingAnything)
{
    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::EndProgram);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].caption, dm.text(31));
    EXPECT_EQ(notifier.boxes[0].text, dm.text(32));
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Question);
    form.reset();
    EXPECT_FALSE(folder.exists("zuvelo"));
    EXPECT_FALSE(folder.exists("zuvelo.ini"));
}

TEST_F(Frame, FirstStartTakesEveryDefaultAndCloseWritesTheSettingsFile)
{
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
    EXPECT_EQ(toWindowsColor(child<ColorMarker>("delivereds")->color()), 8454016);
    EXPECT_EQ(toWindowsColor(child<ColorMarker>("answers")->color()), 16744448);
    EXPECT_TRUE(child<QTimer>("deliverytimer")->isActive());
    EXPECT_TRUE(form->backgroundwork());
    EXPECT_TRUE(folder.exists("zuvelo.db"));
    EXPECT_TRUE(child<ValueLabel>("databazevl")->value().endsWith("zuvelo.db"));
    auto* tabs = child<QTabWidget>("pc1");
    EXPECT_EQ(tabs->currentWidget()->objectName(), "smsts");
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(child<QWidget>("sqlts"))));

    form->FormClose();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(folder.exists("zuvelo.ini"));
    const QStringList lines = decodedSettings(folder).split("\r\n");
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[setup]");
    EXPECT_EQ(lines[1], "lic=ano");
    EXPECT_TRUE(lines.contains("kreditchb=1"));
    EXPECT_TRUE(lines.contains("[colors]"));

    // The second start asks nothing.
    notifier.boxes.clear();
    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(Frame, SettingsSurviveARestartAndUnknownKeysStay)
{
    givenPlainSettings(
        "[setup]\r\nlic=ano\r\nheslole=nop678\r\nukoncitchb=1\r\nkreditchb=true\r\n"
        "[vlastni]\r\ncokoliv=42\r\n[sms]\r\nphonele=+420777\r\n");
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_EQ(child<QLineEdit>("heslole")->text(), "abc123");
    EXPECT_TRUE(child<QCheckBox>("ukoncitchb")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("kreditchb")->isChecked());  // "true" is no integer: default
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), "+420777");
    child<QPlainTextEdit>("smsmemo")->setPlainText("first line\nsecond line");
    child<QLineEdit>("heslole")->setText("xyz");
    form->FormClose();

    const QString text = decodedSettings(folder);
    EXPECT_TRUE(text.contains("[vlastni]\r\ncokoliv=42\r\n"));
    EXPECT_TRUE(text.contains("heslole=klm\r\n"));
    EXPECT_EQ(folder.read("zuvelo.ini").left(8), "[setup]\r");

    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_EQ(child<QPlainTextEdit>("smsmemo")->toPlainText(), "first line");
    EXPECT_EQ(child<QLineEdit>("heslole")->text(), "xyz");
}

TEST_F(Frame, BrokenSettingsFilesStartWithDefaults)
{
    const QByteArray cases[] = {
        QByteArray("\x00\xFF\xFE\x01garbage\x80", 10),
        QByteArray(),
        QByteArray(3000, '\x9A'),
    };
    for (const QByteArray& bytes : cases) {
        folder.write("zuvelo", bytes);
        folder.write("zuvelo.ini", QByteArray("\x7F\x45\x4C\x46\x00\x01", 6));
        notifier.answerNext(true);
        makeForm();
        EXPECT_EQ(form->FormCreate(), TForm1::Outcome::Run);
        EXPECT_TRUE(child<QCheckBox>("vymazatpolechb")->isChecked());
        form->FormClose();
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
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].caption, "chyba");
    EXPECT_TRUE(notifier.boxes[0].text.contains("zuvelo"));
    EXPECT_EQ(quits, 1);
}

TEST_F(Frame, LeftoverUpdateCopyIsDeletedAndTheUpdateRunStartsNothing)
{
    givenPlainSettings(acceptedTerms());
    folder.write("zuveloa", "old update");
    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_FALSE(folder.exists("zuveloa"));
}

class UpdateRun : public FormFixture
{
    void adjust(FormOptions& options) override { options.executableName = "zuveloa"; }
};

TEST_F(UpdateRun, RunsNoStartUpStage)
{
    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::EndProgram);
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_FALSE(form->backgroundwork());
}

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

class WorkerAtShutdown : public FormFixture
{
protected:
    // A worker that runs until the test lets it go.
    class BlockedWorker final : public QThread
    {
    public:
        explicit BlockedWorker(QSemaphore& gate) : m_gate(gate) {}
        void run() override { m_gate.acquire(); }

    private:
        QSemaphore& m_gate;
    };

    ~WorkerAtShutdown() override
    {
        gate.release(10);
        for (QThread* thread : started) {
            thread->wait();
        }
    }

    void startWorker(ThreadSlots::Kind kind)
    {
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
    QTimer::singleShot(0, form.get(), [this] { EXPECT_FALSE(form->isVisible()); });
    form->FormClose();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(folder.exists("zuvelo"));  // written before the wait
    EXPECT_FALSE(form->backgroundwork());
    EXPECT_FALSE(child<QTimer>("deliverytimer")->isActive());
}

TEST_F(WorkerAtShutdown, FinishingWithinTheGraceEndsNormally)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    startWorker(ThreadSlots::Incoming);
    QTimer::singleShot(30, [this] { gate.release(); });
    form->FormClose();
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
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(dm.currentLanguage(), "English");
    EXPECT_EQ(child<QPushButton>("poslatb")->text(), "send sms");
    EXPECT_EQ(child<ValueLabel>("creditvl")->text(), "credit:  ");
    auto* tabs = child<QTabWidget>("pc1");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(child<QWidget>("nastavenits"))), "settings");
    EXPECT_EQ(dmText(Txt::ErrorCaption), "error");
    EXPECT_EQ(child<QLabel>("registrovatl")->text(), signUp);
    EXPECT_EQ(child<QLabel>("adroprogramul")->text(), web);

    form->FormClose();
    EXPECT_TRUE(decodedSettings(folder).contains("lng=English\r\n"));

    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    EXPECT_EQ(child<QPushButton>("poslatb")->text(), "send sms");
    dm.setCurrentLanguage("Czech");
    EXPECT_EQ(child<QPushButton>("poslatb")->text(), "poslat sms");
    EXPECT_EQ(tabs = child<QTabWidget>("pc1"), tabs);
    EXPECT_EQ(dmText(Txt::ErrorCaption), "chyba");
}

TEST_F(Frame, LeavingTheLoginGroupTrimsAndStartsWhatWaitsForCredentials)
{
    givenPlainSettings("[setup]\r\nlic=ano\r\ndeliverychb=1\r\nincomingchb=0\r\n");
    makeForm();
    ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    auto* delivery = child<QTimer>("deliverytimer");
    delivery->stop();
    child<QLineEdit>("jmenole")->setText("  user\t");
    child<QLineEdit>("heslole")->setText("");
    form->branajvgbExit();
    EXPECT_EQ(child<QLineEdit>("jmenole")->text(), "user");
    EXPECT_FALSE(delivery->isActive());

    child<QLineEdit>("heslole")->setText(" secret ");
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
    child<QAction>("zobrazitheslomi")->trigger();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].text, "tajne");
}

TEST_F(Frame, MessageTextIsLimitedTo459Characters)
{
    givenPlainSettings(acceptedTerms());
    makeForm();
    auto* memo = child<QPlainTextEdit>("smsmemo");
    memo->setPlainText(QString(500, 'a'));
    EXPECT_EQ(memo->toPlainText().size(), 459);
}
