// The recipient sources and the picker in the real window, against real host tables in the
// local history file.

#include "common/FormFixture.h"
#include "recipients/ui/RecipientList.h"
#include "recipients/ui/RecipientSources.h"
#include "recipients/ui/Tseznamf.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>

using namespace zuvelo;

namespace {

// Fixture that creates host tables in the local history file before the window opens, then opens a
// running window on it.
class RecipientSourcesTest : public test::FormFixture
{
protected:
    // The host's tables in the local file, as a shop that keeps its data there would have them.
    void givenHostTables(bool orders)
    {
        {
            // A separate connection named "host" is used. It is closed at the end of the inner
            // scope, so its handle is gone before removeDatabase and before the form opens the
            // same file.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "host");
            db.setDatabaseName(folder.file("zuvelo.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec("create table zakaznici(jmeno text, telefon text, mobil text)"));
            ASSERT_TRUE(
                query.exec("insert into zakaznici values('Novák','601 234/567',''),"
                           "('Adámková','','777000002'),('Bílý','12 34','777000003'),"
                           "('Černý','+420 777\\000 004','')"));
            if (orders) {
                ASSERT_TRUE(
                    query.exec("create table opravy(zakaznikjmeno text, zakaznikkontakt "
                               "text, cislozakazky integer)"));
                ASSERT_TRUE(
                    query.exec("insert into opravy values('Novák','601234567',7),"
                               "('Eva','777000009',9),('Nikdo','',10)"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("host");
        givenPlainSettings(QByteArray(acceptedTerms()) + "hromadnesmschb=1\r\n");
        makeForm();
        ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    }

    // Opens a source; `pick` selects rows in the picker and presses "přidat".
    void pick(const char* action, const QList<int>& rows, QStringList* shown = nullptr)
    {
        // Runs in place of showing the picker modally. rows and shown are captured by value. Each
        // row's first two columns are recorded as "name|phone", the listed rows are selected
        // whole, and pidat1 is triggered.
        dialogs.onModal = [&, rows, shown](QDialog& dialog) {
            auto& picker = static_cast<Tseznamf&>(dialog);
            QTableView* grid = picker.grid();
            if (shown != nullptr) {
                for (int row = 0; row < grid->model()->rowCount(); ++row) {
                    shown->append(grid->model()->index(row, 0).data().toString() + '|' +
                                  grid->model()->index(row, 1).data().toString());
                }
            }
            for (const int row : rows) {
                grid->selectionModel()->select(
                    grid->model()->index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            picker.pidat1()->trigger();
        };
        child<QAction>(action)->trigger();
    }
};

TEST_F(RecipientSourcesTest, HostSourcesFillThePickerWithTheirStatementsRows)
{
    givenHostTables(true);
    EXPECT_TRUE(child<QMenu>("zadresare")->isEnabled());
    EXPECT_TRUE(child<QAction>("zezakazek")->isEnabled());
    QStringList phone;
    pick("jmnoatelefon1", {}, &phone);
    // Only rows with a phone are listed, so Adámková is missing. Černý comes after Novák because Č
    // sorts after the ASCII letters.
    EXPECT_EQ(phone, QStringList({"Bílý|12 34", "Novák|601 234/567", "Černý|+420 777\\000 004"}));
    QStringList orders;
    pick("zezakazek", {}, &orders);
    // Nikdo, with an empty contact, is left out.
    EXPECT_EQ(orders, QStringList({"Eva|777000009", "Novák|601234567"}));
    // Each source showed its picker once.
    EXPECT_EQ(dialogs.modals, 2);
}

TEST_F(RecipientSourcesTest, WithoutOrdersTheHostEntriesAreDisabled)
{
    givenHostTables(false);
    EXPECT_FALSE(child<QMenu>("zadresare")->isEnabled());
    EXPECT_FALSE(child<QAction>("zezakazek")->isEnabled());
    // Triggered all the same, a statement on a missing table shows the error and no picker.
    form->recipientSources().showSource(historytables::RecipientSource::Orders);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(dialogs.modals, 0);
}

TEST_F(RecipientSourcesTest, PickedRowsAreCleanedAndAddedOnce)
{
    givenHostTables(true);
    form->recipients().appendItem(QStringLiteral("NOVÁK = 601234567"), true);
    // Three rows: Bílý (a short number, unchecked), Novák (cleaned, already in the list whatever
    // the case) and Černý (a backslash and spaces removed); then the mobile source's Adámková.
    pick("jmnoatelefon1", {0, 1, 2});
    // Row 0 of the mobile source is Adámková.
    pick("jmnoamobil1", {0});
    const QList<ListItem> items = form->recipients().items();
    // Bílý becomes "1234" and stays unchecked. Novák's cleaned 601234567 matches the upper-case
    // entry already in the list, so he is not added again. Černý's spaces and backslash are
    // removed.
    EXPECT_EQ(items, QList<ListItem>({{QStringLiteral("NOVÁK = 601234567"), true},
                                      {QStringLiteral("Bílý = 1234"), false},
                                      {QStringLiteral("Černý = +420777000004"), true},
                                      {QStringLiteral("Adámková = 777000002"), true}}));
}

TEST_F(RecipientSourcesTest, TheSortFlagCarriesOverToTheNextOpening)
{
    givenHostTables(true);
    QStringList first;
    dialogs.onModal = [&](QDialog& dialog) {
        auto& picker = static_cast<Tseznamf&>(dialog);
        // Sorting ascending by phone puts "+420 777\000 004" first, since + sorts before digits.
        picker.seznamjvdbgridTitleClick(1);  // the first click of the run: ascending
        first.append(picker.grid()->model()->index(0, 1).data().toString());
    };
    child<QAction>("jmnoatelefon1")->trigger();
    dialogs.onModal = [&](QDialog& dialog) {
        auto& picker = static_cast<Tseznamf&>(dialog);
        // The second opening's first click sorts descending. Of "12 34", "601 234/567" and
        // "+420…", the row with "601 234/567" comes first.
        picker.seznamjvdbgridTitleClick(1);  // the second: descending
        first.append(picker.grid()->model()->index(0, 1).data().toString());
    };
    child<QAction>("jmnoatelefon1")->trigger();
    EXPECT_EQ(first, QStringList({"+420 777\\000 004", "601 234/567"}));
}

}  // namespace

namespace {

TEST_F(RecipientSourcesTest, PickerLayoutComesFromTheLayoutFileAndGoesBackToIt)
{
    givenHostTables(true);
    // seznamqphone=0,10,1 and seznamqname=1,5,0 are written under [seznamf\Tseznamf].
    folder.write("smsgrids.ini",
                 "[seznamf\\Tseznamf]\r\nseznamqphone=0,10,1\r\nseznamqname=1,5,0\r\n");
    int phonePlace = -1;
    int nameWidth = -1;
    int character = 0;
    dialogs.onModal = [&](QDialog& dialog) {
        QTableView* grid = static_cast<Tseznamf&>(dialog).grid();
        phonePlace = grid->horizontalHeader()->visualIndex(1);
        nameWidth = grid->horizontalHeader()->sectionSize(0);
        character = grid->fontMetrics().averageCharWidth();
        // The phone column is widened to 12 average characters before the picker closes.
        grid->horizontalHeader()->resizeSection(1, 12 * character);
    };
    child<QAction>("jmnoatelefon1")->trigger();
    EXPECT_EQ(phonePlace, 0);
    // The phone column was placed first and the name column was 5 characters wide, as the first
    // two numbers of each entry give.
    EXPECT_EQ(nameWidth, 5 * character);
    // Hidden: written back, the flag of the visible column included.
    const QString text = QString::fromUtf8(folder.read("smsgrids.ini"));
    // The name entry comes back with its third number as 1, and the phone entry with its new width
    // of 12.
    EXPECT_TRUE(text.contains("seznamqname=1,5,1\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("seznamqphone=0,12,1\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[seznamf]\r\n")) << text.toStdString();
}

}  // namespace

namespace {

// A register larger than one lazy batch of a query model, with the names the statement's
// binary order puts last (Č, Ř, Š, Ž after Z).
class LargeRegisterTest : public test::FormFixture
{
protected:
    // The first withPhone rows get phones 777000000 + row, and the rest get an empty phone. Names
    // cycle through the 11 initials: row 3 is "Čák 3" and row 11 is "Aák 11". All inserts are
    // committed in one transaction.
    void givenCustomers(int withPhone, int withoutPhone)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "host");
            db.setDatabaseName(folder.file("zuvelo.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec("create table zakaznici(jmeno text, telefon text, mobil text)"));
            ASSERT_TRUE(db.transaction());
            ASSERT_TRUE(query.prepare("insert into zakaznici values(?,?,'')"));
            const QStringList initials = {"A", "B", "C", "Č", "D", "R", "Ř", "S", "Š", "Z", "Ž"};
            for (int row = 0; row < withPhone + withoutPhone; ++row) {
                query.addBindValue(
                    QStringLiteral("%1ák %2").arg(initials[row % initials.size()]).arg(row));
                query.addBindValue(row < withPhone ? QString::number(777000000 + row) : QString());
                ASSERT_TRUE(query.exec());
            }
            ASSERT_TRUE(db.commit());
            db.close();
        }
        QSqlDatabase::removeDatabase("host");
        givenPlainSettings(QByteArray(acceptedTerms()) + "hromadnesmschb=1\r\n");
        makeForm();
        ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    }
};

TEST_F(LargeRegisterTest, SelectAllAddsEveryRowOfTheStatement)
{
    // 280 rows have a phone and 27 do not.
    givenCustomers(280, 27);
    dialogs.onModal = [](QDialog& dialog) {
        auto& picker = static_cast<Tseznamf&>(dialog);
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A sent to the grid selects every row of the statement before pidat1 is triggered.
        QApplication::sendEvent(picker.grid(), &selectAll);
        picker.pidat1()->trigger();
    };
    child<QAction>("jmnoatelefon1")->trigger();
    const QList<ListItem> items = form->recipients().items();
    // Only the 280 rows with a phone are added.
    ASSERT_EQ(items.size(), 280);
    // Names with these initials sort after Z and so lie past the rows fetched first. Finding them
    // shows that every row was selected.
    for (const char* initial : {"Čák", "Řák", "Šák", "Žák"}) {
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [initial](const ListItem& item) {
            return item.text.startsWith(QString::fromUtf8(initial));
        })) << initial;
    }
}

TEST_F(LargeRegisterTest, ATitleClickSortsEveryRowAndTheRowNumbersFollow)
{
    givenCustomers(280, 0);
    QStringList firstAndLast;
    QList<QVariant> rowNumbers;
    int rows = 0;
    dialogs.onModal = [&](QDialog& dialog) {
        auto& picker = static_cast<Tseznamf&>(dialog);
        QAbstractItemModel* model = picker.grid()->model();
        picker.seznamjvdbgridTitleClick(1);  // phone, ascending: numbers by value
        rows = model->rowCount();
        // Ascending, the phones run from 777000000 to 777000279.
        firstAndLast << model->index(0, 1).data().toString()
                     << model->index(rows - 1, 1).data().toString();
        picker.seznamjvdbgridTitleClick(1);  // descending
        firstAndLast << model->index(0, 1).data().toString();
        // The row numbers in the vertical header stay 1, 2, … 280 after sorting, following row
        // positions rather than the rows themselves.
        for (const int row : {0, 1, rows - 1}) {
            rowNumbers.append(model->headerData(row, Qt::Vertical));
        }
    };
    child<QAction>("jmnoatelefon1")->trigger();
    EXPECT_EQ(rows, 280);
    EXPECT_EQ(firstAndLast, QStringList({"777000000", "777000279", "777000279"}));
    EXPECT_EQ(rowNumbers, QList<QVariant>({1, 2, 280}));
}

TEST_F(LargeRegisterTest, AStatementOverThePickersLimitIsRefusedWithABox)
{
    // Creates the empty table and opens the window. The rows are added afterwards through a second
    // connection.
    givenCustomers(0, 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(folder.file("zuvelo.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Inserts kMostRows + 1 rows named 'x' followed by the row's number, with that number as
        // the phone.
        ASSERT_TRUE(query.exec(QStringLiteral("with recursive n(i) as (select 1 union all select "
                                              "i+1 from n where i<%1) insert into zakaznici "
                                              "select 'x'||i, i, '' from n")
                                   .arg(Tseznamf::kMostRows + 1)));
        db.close();
    }
    QSqlDatabase::removeDatabase("fill");
    child<QAction>("jmnoatelefon1")->trigger();
    EXPECT_EQ(dialogs.modals, 0);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Warning);
    // No picker is shown. The warning gives kMostRows formatted in the current locale, and the
    // list stays empty.
    EXPECT_TRUE(notifier.boxes[0].text.contains(QLocale().toString(Tseznamf::kMostRows)));
    EXPECT_TRUE(form->recipients().items().isEmpty());
}

}  // namespace
