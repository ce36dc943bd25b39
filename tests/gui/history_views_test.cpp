// The grids' views, commands and the SQL console in the real window, with scripted dialogs and
// the text viewer replaced by a recorder.

#include "common/FormFixture.h"
#include "history/HistoryFiles.h"
#include "history/ui/HistoryCommands.h"
#include "history/ui/HistoryGrids.h"
#include "history/ui/HistoryViews.h"
#include "history/ui/SqlConsole.h"
#include "util/Launch.h"
#include "util/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

using namespace zuvelo;

namespace {

// Fixture for the history grids and their commands. Every path the form would open in the text
// viewer is recorded in launched instead. Each test starts on a window that FormCreate has already
// set running.
class HistoryViewsTest : public test::FormFixture
{
protected:
    void SetUp() override
    {
        // The handler only appends the path, so a test reads the file a view wrote instead of an
        // external program opening it.
        setLaunchHandler(
            [this](const QString& path, const QString&, const QString&) { launched.append(path); });
        // A test can then call viewFileName(clock.now()) and get the same name the form derived
        // for its view.
        clock.set(QDateTime::currentDateTime());  // one moment for the whole test
        givenPlainSettings(acceptedTerms());
        makeForm();
        // ASSERT inside SetUp stops the test at once if the window would not run, so no test
        // touches a half-made form.
        ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    }
    // The handler captures this, so it is cleared before the fixture goes away.
    void TearDown() override { setLaunchHandler({}); }

    void exec(const QString& statement)
    {
        // Runs on the form's own history connection, so the grids and the program see the rows. A
        // failure prints the statement that failed.
        QSqlQuery query(form->history().database());
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    }
    void reopenGrids()
    {
        // Tests call this after writing rows with exec, so both grids show what was inserted
        // directly into the tables.
        form->grids().reopen(HistoryGrid::Outgoing);
        form->grids().reopen(HistoryGrid::Incoming);
    }
    // The lines of a file written for the user: UTF-8 with a byte-order mark, CR LF.
    static QStringList fileLines(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        // An empty file passes this check. Any other file must end with CR LF.
        EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
        // Because the text ends with CR LF, the split leaves an empty last element, which
        // removeLast drops. For example, "a\r\nb\r\n" splits to ["a","b",""] and returns
        // ["a","b"].
        QStringList lines = decodeUtf8(bytes).split("\r\n");
        lines.removeLast();
        return lines;
    }
    QString viewed() const
    {
        // Each view is expected to launch exactly one file. When nothing was launched this returns
        // an empty string rather than reading an empty list.
        EXPECT_EQ(launched.size(), 1);
        return launched.isEmpty() ? QString() : launched.last();
    }

    // Paths handed to the launch handler, in call order.
    QStringList launched;
};

TEST_F(HistoryViewsTest, ExportWritesEveryColumnInTheGridsOrder)
{
    // m2's text holds a CR LF and a semicolon, and m3 has NULL in every column but messageid.
    // Together they test how breaks, separators and NULLs reach the file.
    exec(
        "insert into incoming(messageid,sender,recipient,sms,typ) values"
        "('m1','777000003','736000111','první','incoming_message'),"
        "('m2','777000001','736000111','druhá\r\nřádka; s středníkem','incoming_message'),"
        "('m3',NULL,NULL,NULL,NULL)");
    reopenGrids();
    const int sender = form->grids().currentRecord(HistoryGrid::Incoming)->indexOf("sender");
    // Ascending by sender puts m3 with its NULL sender first, then 777000001 (m2), then 777000003
    // (m1), which is the order the file is expected in.
    form->grids().titleClick(HistoryGrid::Incoming, sender);  // ascending
    const QString path = folder.file("prichozi.csv");
    // The scripted dialog returns this path for the next file request.
    dialogs.nextFileName(path);
    child<QAction>("exportcsv2")->trigger();

    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, "csv");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "soubory csv (*.csv)");
    EXPECT_EQ(dialogs.fileRequests[0].folder, folder.path());
    // Each row has nine fields, and a NULL is written as an empty field. m2's embedded CR LF is
    // written unchanged, so its row spans two file lines. Its semicolon is not quoted.
    EXPECT_EQ(fileLines(path), QStringList({"3;m3;;;;;;;", "2;m2;777000001;736000111;druhá",
                                            "řádka; s středníkem;;incoming_message;;",
                                            "1;m1;777000003;736000111;první;;incoming_message;;"}));
    // A successful export shows no box.
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(HistoryViewsTest, ExportIntoAFolderThatCannotBeWrittenLeavesNoFile)
{
    exec("insert into outgoing(name,phone,sms) values('Jan','777123456','Ahoj')");
    reopenGrids();
    // The subfolder chybi does not exist, so the file cannot be created.
    dialogs.nextFileName(folder.file("chybi/export.csv"));
    form->commands().exportcsv(HistoryGrid::Outgoing);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(folder.file("chybi/export.csv")));

    dialogs.boxes.clear();
    form->commands().exportcsv(HistoryGrid::Outgoing);  // cancelled: nothing at all
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

// An export chosen over one of the program's own files would destroy it, and opening the
// history file anywhere but in the store drops the process's locks on it.
TEST_F(HistoryViewsTest, ExportOverTheProgramsOwnFilesIsRefused)
{
    exec("insert into outgoing(name,phone,sms) values('Jan','777123456','Ahoj')");
    reopenGrids();
    // A symlink to the history file, so the refusal must recognise the target and not only the
    // name.
    QFile::link(folder.file("zuvelo.db"), folder.file("odkaz.csv"));
    for (const char* name : {"zuvelo.db", "zuvelo.journal", "smsgrids.ini", "odkaz.csv"}) {
        // Files that do not exist yet, such as the journal, are compared as empty and must still
        // be missing afterwards.
        const QByteArray before = folder.exists(name) ? folder.read(name) : QByteArray();
        notifier.boxes.clear();
        dialogs.nextFileName(folder.file(name));
        form->commands().exportcsv(HistoryGrid::Outgoing);
        ASSERT_EQ(notifier.boxes.size(), 1) << name;
        EXPECT_EQ(notifier.boxes[0].caption, dm.text(0));
        // The message is dm.text(92), a space and the chosen path.
        EXPECT_EQ(notifier.boxes[0].text, dm.text(92) + ' ' + folder.file(name));
        EXPECT_EQ(folder.exists(name) ? folder.read(name) : QByteArray(), before) << name;
    }
    // The grid still reads the row after every refused export.
    EXPECT_EQ(form->grids().currentRecord(HistoryGrid::Outgoing)->value("sms"), "Ahoj");
}

TEST_F(HistoryViewsTest, TotalPriceCoversTheWholeTable)
{
    // The cases run in order on the same table. With no rows the box shows an empty text. Then
    // 1.25 + 2.5 = 3.75, and the NULL price adds nothing.
    const struct
    {
        const char* rows;
        const char* shown;
    } cases[] = {{nullptr, ""}, {"(1.25),(2.5),(NULL)", "3.75"}};
    for (const auto& row : cases) {
        if (row.rows != nullptr) {
            exec(QString("insert into outgoing(price) values %1").arg(row.rows));
        }
        notifier.boxes.clear();
        // The grids are not reopened here, so the sum is taken from the table, not from what a
        // grid shows.
        child<QAction>("cenavechzprv1")->trigger();
        ASSERT_EQ(notifier.boxes.size(), 1);
        EXPECT_EQ(notifier.boxes[0].caption, dm.text(1));
        EXPECT_EQ(notifier.boxes[0].text, row.shown);
    }
}

TEST_F(HistoryViewsTest, RecordViewHasItsLabelsInTheLanguageInUse)
{
    exec(
        "insert into outgoing(name,phone,sms,messageid,status,price) values"
        "('Jan Novák','601234567','Hotovo','m-1',1000,1.5)");
    reopenGrids();
    // Writes the current outgoing row to a file in the temporary folder and launches it.
    form->views().zobrazvnotepadu(HistoryGrid::Outgoing);
    const QString path = viewed();
    EXPECT_EQ(QFileInfo(path).fileName(), viewFileName(clock.now()));
    EXPECT_TRUE(path.startsWith(QDir::tempPath()));
    // Eleven "label: value" lines in a fixed order. A NULL column keeps its label with nothing
    // after the colon.
    EXPECT_EQ(fileLines(path),
              QStringList({"zpráva: m-1", "jméno: Jan Novák", "telefonní číslo: 601234567",
                           "text zprávy: Hotovo", "odesláno: ", "doručeno: ", "status: 1000",
                           "popis: ", "cena: 1.5", "kredit: ", "odpověď: "}));
    QFile::remove(path);

    // The same row viewed again gets its labels in English. Only the first two lines are compared.
    dm.setCurrentLanguage("English");
    launched.clear();
    form->views().zobrazvnotepadu(HistoryGrid::Outgoing);
    EXPECT_EQ(fileLines(viewed()).first(2), QStringList({"message: m-1", "name: Jan Novák"}));
    QFile::remove(viewed());
}

TEST_F(HistoryViewsTest, AViewNeverWritesThroughAFileAlreadyThere)
{
    exec("insert into incoming(messageid,sender,sms) values('i-1','777000001','Ahoj')");
    reopenGrids();
    // The exact name the view would choose at this moment, created in advance with someone else's
    // content.
    const QString taken = QDir::tempPath() + "/" + viewFileName(clock.now());
    {
        QFile placed(taken);
        ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
        placed.write("someone else's");
    }
    form->views().zobrazvnotepadu(HistoryGrid::Incoming);
    // The view must pick another name instead of overwriting the existing file.
    EXPECT_NE(viewed(), taken);
    // An incoming record is viewed as six lines.
    EXPECT_EQ(fileLines(viewed()).size(), 6);
    QFile placed(taken);
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    // The file that was already there keeps its bytes.
    EXPECT_EQ(placed.readAll(), "someone else's");
    QFile::remove(taken);
    QFile::remove(viewed());
}

TEST_F(HistoryViewsTest, ConversationFindsTheNumberWithoutItsPrefix)
{
    // The row the clerk stands on has the number with a prefix, spaces and a slash; the rows
    // stored without them are found.
    exec(
        "insert into outgoing(name,phone,sms,sent,messageid,answer) values"
        "('Jan','+420 601/234 567','Původní','2026-11-30T10:00:00.000','m-0',NULL),"
        "('Jan','601234567','Zakázka hotová','2026-12-01T10:00:00.000','m-1',NULL),"
        "('Jan','+420601234567','Děkujeme','2026-12-02T10:00:00.000','m-2','ok'),"
        "('Eva','777000000','Jiná','2026-12-03T10:00:00.000','m-3',NULL)");
    exec(
        "insert into incoming(sender,sms,sent_at,in_reply_to) values"
        "('+420601234567','Přijdu','2026-12-01T11:00:00.000','m-1'),"
        "('+420601234567','Díky','2026-12-01T12:00:00.000','m-1')");
    reopenGrids();
    // The selected row stores the number as '+420 601/234 567'.
    form->grids().view(HistoryGrid::Outgoing)->selectRow(3);  // the oldest row
    form->views().zobrazkonverzacimiClick();
    const QStringList lines = fileLines(viewed());
    // Five lines. m-1 comes first, then its two replies (in_reply_to m-1) in time order, then m-2,
    // then m-2's answer column. m-0 (stored with its formatting) and Eva's row are not in the
    // view.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith("--> Zakázka hotová"));
    // An incoming line starts with the sender as stored, followed by a semicolon.
    EXPECT_TRUE(lines[1].startsWith("+420601234567;"));
    EXPECT_TRUE(lines[1].endsWith("<-- Přijdu"));
    EXPECT_TRUE(lines[2].endsWith("<-- Díky"));
    EXPECT_TRUE(lines[3].endsWith("--> Děkujeme"));
    // The answer column is shown as the outgoing name followed directly by "<-- ok".
    EXPECT_EQ(lines[4], "Jan<-- ok");
    EXPECT_TRUE(notifier.boxes.isEmpty());
    QFile::remove(viewed());
}

TEST_F(HistoryViewsTest, ShortNumbersAndEmptyGrids)
{
    // Nothing in the grids: no view, no box.
    form->views().zobrazkonverzacimiClick();
    form->views().zobrazvnotepadu(HistoryGrid::Incoming);
    form->views().zobrazitzpravu(HistoryGrid::Outgoing);
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_TRUE(notifier.boxes.isEmpty());

    // An eight-digit number: the fixed warning, then the search all the same.
    exec("insert into outgoing(name,phone,sms) values('Jan','60123456','Ahoj')");
    reopenGrids();
    form->views().zobrazkonverzacimiClick();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].text, "Zřejmě vadné číslo.");
    // After the warning a two-line view is still written and launched.
    EXPECT_EQ(fileLines(viewed()).size(), 2);
    QFile::remove(viewed());
}

TEST_F(HistoryViewsTest, ReplyAndCopyFillTheComposeTab)
{
    exec("insert into outgoing(name,phone,sms) values('Jan Novák','601234567','Oprava\r\nhotová')");
    exec(
        "insert into incoming(sender,sms,sent_at) values"
        "('+420601234567','Kdy?','2026-12-02T10:00:00.000'),"
        "('3456','Reklama','2026-12-01T10:00:00.000')");
    reopenGrids();
    auto* tabs = child<QTabWidget>("pc1");
    // The compose tab's index 1 is where the tab starts in this test.
    tabs->setCurrentIndex(1);

    // Row 1 of the incoming grid here is the short sender '3456'.
    form->grids().view(HistoryGrid::Incoming)->selectRow(1);  // the short code
    child<QAction>("odpovdt1")->trigger();
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Replying to the short code changes nothing: the tab stays and the phone field stays empty.
    EXPECT_TRUE(child<QLineEdit>("phonele")->text().isEmpty());

    form->grids().view(HistoryGrid::Incoming)->selectRow(0);
    child<QPlainTextEdit>("smsmemo")->setPlainText("starý text");
    child<QAction>("odpovdt1")->trigger();
    EXPECT_EQ(tabs->currentWidget(), child<QWidget>("smsts"));
    // The phone is taken as the sender stored it, with its +420 prefix. The name is still found
    // from the outgoing row stored as 601234567.
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), "+420601234567");
    EXPECT_EQ(child<QComboBox>("namecb")->currentText(), "Jan Novák");
    // A reply starts with an empty text, so the earlier draft is dropped.
    EXPECT_TRUE(child<QPlainTextEdit>("smsmemo")->toPlainText().isEmpty());

    // kopiejakonov1 copies the current outgoing row: its number as stored and its text.
    child<QAction>("kopiejakonov1")->trigger();
    EXPECT_EQ(child<QLineEdit>("phonele")->text(), "601234567");
    // The stored CR LF arrives in the editor as a single line break.
    EXPECT_EQ(child<QPlainTextEdit>("smsmemo")->toPlainText(), "Oprava\nhotová");
}

// Copy and reply on empty grids have nothing to hand on: a message being written stays whole.
TEST_F(HistoryViewsTest, EmptyGridsKeepTheMessageBeingWritten)
{
    auto* tabs = child<QTabWidget>("pc1");
    tabs->setCurrentIndex(1);
    child<QLineEdit>("phonele")->setText("601234567");
    child<QComboBox>("namecb")->setEditText("Jan");
    child<QPlainTextEdit>("smsmemo")->setPlainText("napůl napsaná zpráva");
    // Both commands run on the empty grids. After each, the phone, name, text and tab must be
    // exactly as set above.
    for (const char* command : {"kopiejakonov1", "odpovdt1"}) {
        SCOPED_TRACE(command);
        child<QAction>(command)->trigger();
        EXPECT_EQ(child<QLineEdit>("phonele")->text(), "601234567");
        EXPECT_EQ(child<QComboBox>("namecb")->currentText(), "Jan");
        EXPECT_EQ(child<QPlainTextEdit>("smsmemo")->toPlainText(), "napůl napsaná zpráva");
        EXPECT_EQ(tabs->currentIndex(), 1);
    }
}

TEST_F(HistoryViewsTest, DeleteAsksFirst)
{
    exec("insert into outgoing(name) values('Jan'),('Eva')");
    reopenGrids();
    for (const bool yes : {false, true}) {
        // The first pass answers no and keeps both rows. The second answers yes and deletes one
        // row.
        dialogs.answerNext(yes);
        form->commands().odstranitzznam1Click();
        QSqlQuery query(form->history().database());
        ASSERT_TRUE(query.exec("select count(*) from outgoing") && query.next());
        EXPECT_EQ(query.value(0).toInt(), yes ? 1 : 2);
    }
    // Each attempt asked once, so there are two boxes. The first one's text is dm.text(15).
    EXPECT_EQ(notifier.boxes.size(), 2);
    EXPECT_EQ(notifier.boxes[0].text, dm.text(15));
    // The grid shows the deletion without reopenGrids.
    EXPECT_EQ(form->grids().view(HistoryGrid::Outgoing)->model()->rowCount(), 1);
}

TEST_F(HistoryViewsTest, SqlConsoleFromCtrlF12)
{
    exec("insert into outgoing(name,phone) values('Novák','601234567'),('Eva','777000000')");
    reopenGrids();
    // The window is shown and made active so that a focus widget exists to receive the key press.
    form->show();
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
    // The key goes to the focused widget when there is one, otherwise to the form itself.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(),
                            &press);
    auto* tabs = child<QTabWidget>("pc1");
    // Ctrl+F12 both selects the sqlts tab and makes it visible.
    ASSERT_EQ(tabs->currentWidget(), child<QWidget>("sqlts"));
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(child<QWidget>("sqlts"))));

    auto* edit = child<QLineEdit>("sqlle");
    auto* memo = child<QPlainTextEdit>("sqlmemo");
    const auto run = [&](const QString& statement) {
        edit->setText(statement);
        child<QPushButton>("sqlb")->click();
    };
    run("select name, phone from outgoing where name='Novák'");
    run("select name, phone from outgoing where name='Novák'");
    // Each select appends its rows to the memo, so running it twice gives two lines. Every field
    // is followed by a semicolon.
    EXPECT_EQ(memo->toPlainText(), "Novák;601234567;\nNovák;601234567;");
    run("SELECT name from outgoing");  // capitals: a command, nothing listed
    run("sel");                        // too short: nothing
    // Neither the capitalised statement nor the three-letter one added a line.
    EXPECT_EQ(memo->toPlainText().count('\n'), 1);
    EXPECT_TRUE(notifier.boxes.isEmpty());

    run("delete from outgoing where name='Eva'");
    // The delete runs, and the grid drops Eva's row without being reopened.
    EXPECT_EQ(form->grids().view(HistoryGrid::Outgoing)->model()->rowCount(), 1);
    run("select nonsense from outgoing");
    ASSERT_EQ(notifier.boxes.size(), 1);
    // A failing statement shows a box with caption dm.text(0). Its text contains the driver's
    // message, which names the unknown column.
    EXPECT_EQ(notifier.boxes[0].caption, dm.text(0));
    EXPECT_TRUE(notifier.boxes[0].text.contains("nonsense"))
        << notifier.boxes[0].text.toStdString();
}

}  // namespace
