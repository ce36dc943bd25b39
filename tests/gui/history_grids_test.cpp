// The two history grids on real table views over a real history file, offscreen: row colours as
// painted, title-click sorting, the column chooser, the colour markers and smsgrids.ini across a
// restart.

#include "common/ScriptedDialogs.h"
#include "common/ScriptedNotifier.h"
#include "common/TestFolder.h"
#include "history/ui/HistoryGridModel.h"
#include "history/ui/HistoryGrids.h"
#include "store/HistoryDatabase.h"
#include "store/HistoryRoutines.h"
#include "store/SqlStatement.h"
#include "util/Dm.h"
#include "util/LayoutFile.h"
#include "util/ProgramFolder.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"
#include "widgets/ColorMarker.h"
#include "widgets/WindowsColor.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace zuvelo;

// Failures name the colour.
inline void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name().toStdString();
}

namespace {

// Outgoing and incoming rows are stamped this many minutes after this moment, and the
// regional-format test expects exactly this moment back as text.
const QDateTime kBase(QDate(2026, 1, 2), QTime(15, 4, 5));

// One outgoing row as the test inserts it; tests that give only a name and a phone get status 1000
// and price 1.1 from these defaults.
struct Row
{
    QString name;
    QString phone;
    int status = 1000;
    double price = 1.1;
};

}  // namespace

// A window like the main one: the two grids, the six colour markers, the history database
// with its standing queries, and the grids' glue with scripted dialogs.
class Grids : public ::testing::Test
{
protected:
    // The language files come from the source tree, and the program folder is pointed at the
    // temporary test folder so the history file and smsgrids.ini land there; the Czech locale
    // gives the comma decimals and short date-time text the value tests expect.
    Grids() : dm(QDir(ZUVELO_SOURCE_DIR).filePath("lng"))
    {
        setProgramFolder(folder.path());
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    }
    // Program folder and default locale are put back so later tests do not inherit this fixture's
    // state.
    ~Grids() override
    {
        close();
        setProgramFolder(QString());
        QLocale::setDefault(QLocale::c());
    }

    // Builds the window the grids expect: the object names matter, since "Form1" and the two grid
    // names end up as smsgrids.ini section and key names, and each marker is named after a
    // RowColors key so colorMarkerReleased can find it (the colour test asks for "delivereds").
    // Each marker starts with the default RowColors value, converted from its Windows colour
    // number.
    void open()
    {
        window = std::make_unique<QWidget>();
        window->setObjectName("Form1");
        window->setGeometry(40, 30, 749, 481);
        auto* layout = new QVBoxLayout(window.get());
        outgoing = new QTableView(window.get());
        outgoing->setObjectName("outgoinggrid");
        incoming = new QTableView(window.get());
        incoming->setObjectName("incominggrid");
        layout->addWidget(outgoing);
        layout->addWidget(incoming);
        markers = new QWidget(window.get());
        for (const QString& key : RowColors::keys()) {
            auto* marker = new ColorMarker(markers);
            marker->setObjectName(key);
            marker->setColor(fromWindowsColor(*RowColors().slot(key)));
        }
        // Both query models are parented to the window, so they die with it in close().
        auto* outgoingModel = new QSqlQueryModel(window.get());
        auto* incomingModel = new QSqlQueryModel(window.get());
        outgoing->setModel(outgoingModel);
        incoming->setModel(incomingModel);

        // The history database gets the notifier, settings and both query models; it must report
        // Opened before the grids are built on its standing queries.
        OpenRequest request;
        request.notifier = &notifier;
        request.settings = &settings;
        request.settingsFile = &settingsFile;
        request.outgoingq = outgoingModel;
        request.incomingq = incomingModel;
        ASSERT_EQ(history.open(request).outcome, OpenOutcome::Opened);
        // HistoryGrids takes the views and the marker parent by reference, so it is created only
        // after they exist and is attached to the two standing queries that re-query the tables.
        grids = std::make_unique<HistoryGrids>(*outgoing, *incoming, *markers, dialogs);
        grids->attach(history.outgoingq(), history.incomingq());
    }

    // The grids go first because they hold references to views and markers owned by the window;
    // the history database is closed last.
    void close()
    {
        grids.reset();
        window.reset();
        history.close();
    }

    // Processing events lets the views lay out and paint, so later grabs see real pixels and
    // header positions.
    void show()
    {
        window->show();
        QCoreApplication::processEvents();
    }

    // The message text and credit are fixed; the message id "m<minutes>" keeps rows distinct. The
    // grid does not show the row until reopen is called for it.
    void addOutgoing(const Row& row, int minutes)
    {
        QSqlQuery query(history.database());
        query.prepare(
            "insert into outgoing(name,phone,sms,sent,messageid,price,credit,status) values "
            "(:name,:phone,'Dobrý den',:sent,:messageid,:price,98.5,:status)");
        query.bindValue(":name", row.name);
        query.bindValue(":phone", row.phone);
        query.bindValue(":sent", sqlDateTime(kBase.addSecs(60 * minutes)));
        query.bindValue(":messageid", QString("m%1").arg(minutes));
        query.bindValue(":price", row.price);
        query.bindValue(":status", row.status);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    // Sender and recipient are fixed and the sms column is left null, which the value test relies
    // on; ids are "i<minutes>".
    void addIncoming(const QString& typ, int minutes)
    {
        QSqlQuery query(history.database());
        query.prepare(
            "insert into incoming(messageid,sender,recipient,sent_at,typ) values "
            "(:messageid,'777123456','420111',:sent,:typ)");
        query.bindValue(":messageid", QString("i%1").arg(minutes));
        query.bindValue(":sent", sqlDateTime(kBase.addSecs(60 * minutes)));
        query.bindValue(":typ", typ);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    QTableView* view(HistoryGrid grid) const
    {
        return grid == HistoryGrid::Outgoing ? outgoing : incoming;
    }
    // The grids' own model, so columns are found by field name through section() rather than by
    // position.
    HistoryGridModel& model(HistoryGrid grid) const { return *grids->model(grid); }
    // Returns the display text exactly as the model formats it, so locale and null handling are
    // what is compared.
    QString text(HistoryGrid grid, int row, const QString& field) const
    {
        const int column = model(grid).section(field);
        return model(grid).index(row, column).data().toString();
    }
    // Returns the SQL of the grid's standing query; from Qt 6.5 query() needs the Disambiguated
    // tag, older Qt has only the plain overload.
    QString statement(HistoryGrid grid) const
    {
        auto* query = grid == HistoryGrid::Outgoing ? history.outgoingq() : history.incomingq();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        return query->model()->query(Qt::Disambiguated).lastQuery();
#else
        return query->model()->query().lastQuery();
#endif
    }

    // The colour painted in the middle of a cell; the field must be empty in that row.
    QColor painted(HistoryGrid grid, int row, const QString& emptyField) const
    {
        // visualRect is in viewport coordinates, the same as the grabbed image, so its centre is
        // read directly as a pixel.
        QTableView* table = view(grid);
        const QModelIndex index = model(grid).index(row, model(grid).section(emptyField));
        const QImage image = table->viewport()->grab().toImage();
        return image.pixelColor(table->visualRect(index).center());
    }

    // Headers in display order: titles of the visible columns.
    QStringList visibleTitles(HistoryGrid grid) const
    {
        // Walks visual positions and maps each to its logical section, so moved columns appear
        // where the user sees them; hidden ones are skipped.
        const QHeaderView* header = view(grid)->horizontalHeader();
        QStringList titles;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical)) {
                titles.append(model(grid).headerData(logical, Qt::Horizontal).toString());
            }
        }
        return titles;
    }
    int width(HistoryGrid grid, const QString& field) const
    {
        // Width in pixels of the field's header section.
        return view(grid)->horizontalHeader()->sectionSize(model(grid).section(field));
    }
    bool hidden(HistoryGrid grid, const QString& field) const
    {
        return view(grid)->horizontalHeader()->isSectionHidden(model(grid).section(field));
    }

    // A real click on a column title.
    void clickTitle(HistoryGrid grid, const QString& field)
    {
        // The point is the middle of the section in header viewport coordinates, so the click
        // lands on that title even after columns were moved or resized.
        QHeaderView* header = view(grid)->horizontalHeader();
        const int logical = model(grid).section(field);
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
        // Press then release are sent straight to the header viewport, the press carrying the left
        // button and the release none, as a real click does, so the header's own click handling
        // runs.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &event);
        }
    }

    // Declared first so the folder exists before the settings file and the program folder use its
    // path.
    test::TestFolder folder;
    Dm dm;
    test::ScriptedDialogs dialogs;
    // The scripted dialogs object also serves as the notifier, so message boxes and dialogs are
    // recorded in one place.
    test::ScriptedNotifier& notifier = dialogs;
    SettingsStore settings;
    SettingsFile settingsFile{folder.path()};
    HistoryDatabase history;
    std::unique_ptr<QWidget> window;
    QTableView* outgoing = nullptr;
    QTableView* incoming = nullptr;
    QWidget* markers = nullptr;
    std::unique_ptr<HistoryGrids> grids;
};

// ---- columns and values ---------------------------------------------------------------------

TEST_F(Grids, DesignedColumnsTitlesAndWidthsTheRestHidden)
{
    // With no rows at all, the designed Czech titles, widths, hidden id columns, 17-pixel row and
    // header heights and read-only grids are already in place after open.
    open();
    EXPECT_EQ(visibleTitles(HistoryGrid::Outgoing),
              QStringList({"jméno", "telefonní číslo", "zpráva", "odesláno", "doručeno", "popis",
                           "cena", "kredit", "id zprávy z brány", "status", "odpověď"}));
    EXPECT_EQ(visibleTitles(HistoryGrid::Incoming),
              QStringList({"příjemce", "odesilatel", "zpráva", "odesláno", "typ zprávy",
                           "id zprávy z brány"}));
    // Nine outgoing columns share the designed width of 65; status and answer are not checked
    // here.
    for (const char* field : {"name", "phone", "sms", "sent", "delivered", "description", "price",
                              "credit", "messageid"}) {
        EXPECT_EQ(width(HistoryGrid::Outgoing, field), 65) << field;
    }
    EXPECT_EQ(width(HistoryGrid::Incoming, "typ"), 109);
    EXPECT_EQ(width(HistoryGrid::Incoming, "messageid"), 108);
    EXPECT_TRUE(hidden(HistoryGrid::Outgoing, "id"));
    EXPECT_TRUE(hidden(HistoryGrid::Incoming, "id"));
    EXPECT_TRUE(hidden(HistoryGrid::Incoming, "in_reply_to"));
    for (QTableView* table : {outgoing, incoming}) {
        EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 17);
        EXPECT_EQ(table->horizontalHeader()->height(), 17);
        EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
}

// One row in each table; reopen makes each grid re-query so the new rows appear.
TEST_F(Grids, ValuesInTheRegionalFormatAndNullAsNothing)
{
    open();
    addOutgoing({"Jan Novák", "777123456", 1000, 1.1}, 0);
    grids->reopen(HistoryGrid::Outgoing);
    addIncoming("incoming_message", 0);
    grids->reopen(HistoryGrid::Incoming);
    const HistoryGrid out = HistoryGrid::Outgoing;
    EXPECT_EQ(text(out, 0, "sent"), "02.01.26 15:04:05");
    // The Czech locale turns 1.1 into "1,1" and 98.5 into "98,5"; null delivered and description
    // show as empty text.
    EXPECT_EQ(text(out, 0, "price"), "1,1");
    EXPECT_EQ(text(out, 0, "credit"), "98,5");
    EXPECT_EQ(text(out, 0, "delivered"), "");
    EXPECT_EQ(text(out, 0, "description"), "");
    EXPECT_EQ(text(out, 0, "status"), "1000");
    EXPECT_EQ(text(out, 0, "phone"), "777123456");
    EXPECT_EQ(text(HistoryGrid::Incoming, 0, "sent_at"), "02.01.26 15:04:05");
    // The incoming sms column was never filled, so its null also shows as nothing.
    EXPECT_EQ(text(HistoryGrid::Incoming, 0, "sms"), "");
}

TEST_F(Grids, TranslatedTitlesReachTheGridAndTheChooser)
{
    open();
    // Switching the language alone changes nothing shown; the titles change only when
    // translateTitles gets the window's texts.
    dm.setCurrentLanguage("English");
    grids->translateTitles(dm.windowTexts("Form1"));
    EXPECT_EQ(visibleTitles(HistoryGrid::Outgoing),
              QStringList({"name", "phone number", "message", "sent", "delivered", "description",
                           "price", "credit", "gateway message id", "status", "answer"}));
    EXPECT_EQ(visibleTitles(HistoryGrid::Incoming).first(), "recipient");
    // The chooser takes both its caption and its titles from the translated set.
    grids->chooseColumns(HistoryGrid::Outgoing);
    EXPECT_EQ(dialogs.lastCaption, "column selection");
    EXPECT_EQ(dialogs.lastTitles.first(), "name");

    dm.setCurrentLanguage("Czech");
    grids->translateTitles(dm.windowTexts("Form1"));
    EXPECT_EQ(visibleTitles(HistoryGrid::Outgoing).first(), "jméno");
}

// ---- row colours ----------------------------------------------------------------------------

TEST_F(Grids, OutgoingRowsPaintTheirStateColourAlsoWhenSelected)
{
    // Each status is paired with the row colour the grid must paint; the pairs sit on either side
    // of 31/32, 63/64 and 999/1000, and -1 checks a negative status.
    const struct
    {
        int status;
        QColor color;
    } cases[] = {
        {31, QColor(128, 255, 128)}, {32, QColor(255, 255, 128)},  {63, QColor(255, 255, 128)},
        {64, QColor(255, 128, 128)}, {999, QColor(255, 128, 128)}, {1000, QColor(255, 255, 255)},
        {-1, QColor(255, 255, 255)},
    };
    open();
    // Newest first: the first case is sent last.
    const int count = static_cast<int>(std::size(cases));
    // Case i is sent at minute count - i, so with seven cases case 0 is at minute 7, the newest,
    // and lands in row 0, matching cases[row].
    for (int i = 0; i < count; ++i) {
        addOutgoing({"Jan", "777", cases[i].status}, count - i);
    }
    grids->reopen(HistoryGrid::Outgoing);
    show();
    for (int row = 0; row < count; ++row) {
        const QColor expected = cases[row].color;
        EXPECT_EQ(painted(HistoryGrid::Outgoing, row, "description"), expected)
            << "status " << cases[row].status;
        // Making the row current selects it; the painted colour must stay the state colour rather
        // than the selection highlight.
        outgoing->setCurrentIndex(model(HistoryGrid::Outgoing).index(row, 1));
        EXPECT_EQ(painted(HistoryGrid::Outgoing, row, "description"), expected)
            << "selected, status " << cases[row].status;
        // getbarvazpravy gives the current row's colour as a Windows number with red in the low
        // byte; for status 31 that is 128 | 255 << 8 | 128 << 16, unpacked here back into (128,
        // 255, 128).
        EXPECT_EQ(
            QColor::fromRgb(grids->getbarvazpravy() & 0xFF, (grids->getbarvazpravy() >> 8) & 0xFF,
                            (grids->getbarvazpravy() >> 16) & 0xFF),
            expected);
        // Text is forced black so it stays readable on every state colour.
        EXPECT_EQ(model(HistoryGrid::Outgoing).index(row, 1).data(Qt::ForegroundRole),
                  QVariant(QBrush(Qt::black)));
    }
}

TEST_F(Grids, EmptyOutgoingTableIsWhite)
{
    open();
    // With no current row the colour is white: 16777215 is 0xFFFFFF.
    EXPECT_EQ(grids->getbarvazpravy(), 16777215);
}

TEST_F(Grids, IncomingKindsPaintTheirColoursAnyOtherKeepsTheGrids)
{
    // Minutes 3, 2, 1 put incoming_message in row 0, answer_message in row 1 and delivery_note in
    // row 2, newest first.
    open();
    addIncoming("incoming_message", 3);
    addIncoming("answer_message", 2);
    addIncoming("delivery_note", 1);
    grids->reopen(HistoryGrid::Incoming);
    show();
    const HistoryGrid in = HistoryGrid::Incoming;
    const QColor base = incoming->palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(painted(in, 0, "sms"), QColor(128, 255, 255));
    EXPECT_EQ(painted(in, 1, "sms"), QColor(0, 128, 255));
    // A kind without its own colour keeps the grid's ordinary base colour.
    EXPECT_EQ(painted(in, 2, "sms"), base);

    // Focus puts the view in the Active palette group, which the highlight comparison below reads.
    incoming->setFocus();
    incoming->setCurrentIndex(model(in).index(1, 1));
    // A coloured kind keeps its colour when selected, while the uncoloured kind gets the normal
    // highlight.
    EXPECT_EQ(painted(in, 1, "sms"), QColor(0, 128, 255));
    incoming->setCurrentIndex(model(in).index(2, 1));
    const QColor selected = painted(in, 2, "sms");
    EXPECT_NE(selected, base);
    EXPECT_EQ(selected, incoming->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(model(in).index(2, 1).data(Qt::ForegroundRole), QVariant(QBrush(Qt::black)));
}

TEST_F(Grids, PickedColourRepaintsAndCancelChangesNothing)
{
    open();
    addOutgoing({"Jan", "777", 31}, 0);
    grids->reopen(HistoryGrid::Outgoing);
    show();
    auto* delivered = markers->findChild<ColorMarker*>("delivereds");

    // No scripted colour is queued, so the dialog returns cancelled; it still opens with the
    // marker's current colour.
    grids->colorMarkerReleased(delivered);  // cancelled
    EXPECT_EQ(dialogs.colorDialogs, 1);
    EXPECT_EQ(dialogs.lastInitialColor, QColor(128, 255, 128));
    EXPECT_EQ(painted(HistoryGrid::Outgoing, 0, "description"), QColor(128, 255, 128));

    // The queued colour is what the next dialog returns.
    dialogs.colors.push_back(QColor(10, 20, 30));
    grids->colorMarkerReleased(delivered);
    EXPECT_EQ(delivered->color(), QColor(10, 20, 30));
    // Stored in Windows order, red lowest: 10 | 20 << 8 | 30 << 16 is 1971210.
    EXPECT_EQ(grids->colors().delivereds, 10 | 20 << 8 | 30 << 16);
    EXPECT_EQ(painted(HistoryGrid::Outgoing, 0, "description"), QColor(10, 20, 30));

    // A colour set from the settings, as at start-up, is followed too.
    delivered->setColor(QColor(200, 100, 0));
    EXPECT_EQ(painted(HistoryGrid::Outgoing, 0, "description"), QColor(200, 100, 0));

    // Anything that is not one of the six markers opens nothing.
    QObject stranger;
    stranger.setObjectName("status");
    grids->colorMarkerReleased(&stranger);
    // The count stays at 2, so the stranger opened no dialog.
    EXPECT_EQ(dialogs.colorDialogs, 2);
}

// ---- sorting --------------------------------------------------------------------------------

TEST_F(Grids, TitleClicksSortAscendingThenDescendingThenAscending)
{
    open();
    // Minutes 1, 2, 3 make the default newest-first order Cyril, Adam, Bohdan, which no name
    // ordering gives.
    addOutgoing({"Bohdan", "222"}, 1);
    addOutgoing({"Adam", "333"}, 2);
    addOutgoing({"Cyril", "111"}, 3);
    grids->reopen(HistoryGrid::Outgoing);
    show();
    const HistoryGrid out = HistoryGrid::Outgoing;
    auto column = [this, out](const QString& field) {
        QStringList values;
        for (int row = 0; row < model(out).rowCount(); ++row) {
            values.append(text(out, row, field));
        }
        return values;
    };
    EXPECT_EQ(column("name"), QStringList({"Cyril", "Adam", "Bohdan"}));

    // The first click orders ascending.
    clickTitle(out, "name");
    EXPECT_EQ(statement(out), "select * from outgoing order by name asc");
    EXPECT_EQ(column("name"), QStringList({"Adam", "Bohdan", "Cyril"}));

    // A click on another title flips the direction, so phone comes out descending.
    clickTitle(out, "phone");
    EXPECT_EQ(statement(out), "select * from outgoing order by phone desc");
    EXPECT_EQ(column("phone"), QStringList({"333", "222", "111"}));

    // The next click flips again, back to ascending, and the current row moves to the first row.
    clickTitle(out, "name");
    EXPECT_EQ(statement(out), "select * from outgoing order by name asc");
    EXPECT_EQ(column("name"), QStringList({"Adam", "Bohdan", "Cyril"}));
    EXPECT_EQ(outgoing->currentIndex().row(), 0);

    // The incoming grid has a statement of its own.
    clickTitle(HistoryGrid::Incoming, "typ");
    EXPECT_EQ(statement(HistoryGrid::Incoming), "select * from incoming order by typ asc");
    // A re-query after a change of the table keeps the user's ordering.
    addOutgoing({"Aaron", "444"}, 4);
    grids->reopen(out);
    EXPECT_EQ(column("name").first(), "Aaron");
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(Grids, StatementThatFailsAfterATitleClickIsReportedAndTheGridStaysEmpty)
{
    open();
    addOutgoing({"Adam", "333"}, 1);
    grids->reopen(HistoryGrid::Outgoing);
    show();
    // Renaming the table makes the next re-query fail the way a lost table would.
    QSqlQuery(history.database()).exec("alter table outgoing rename to outgoing_old");
    clickTitle(HistoryGrid::Outgoing, "name");
    // The failure is shown once as an error box captioned "zuvelo" whose text mentions the table,
    // and the grid is left with no rows.
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].caption, "zuvelo");
    EXPECT_TRUE(notifier.boxes[0].text.contains("outgoing"))
        << notifier.boxes[0].text.toStdString();
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(model(HistoryGrid::Outgoing).rowCount(), 0);
}

// ---- column chooser and smsgrids.ini --------------------------------------------------------

TEST_F(Grids, HiddenMovedAndResizedColumnsSurviveARestart)
{
    open();
    addOutgoing({"Adam", "333"}, 1);
    grids->reopen(HistoryGrid::Outgoing);
    // The layout is read before the window is shown, as at start-up; there is no file yet.
    grids->readLayout(*window);
    show();
    const HistoryGrid out = HistoryGrid::Outgoing;

    // The user hides "telefonní číslo" in the chooser ...
    QList<bool> states(11, true);
    states[1] = false;
    dialogs.chooserSteps.push_back(states);
    grids->chooseColumns(out);
    EXPECT_EQ(dialogs.lastCaption, "výběr sloupců");
    EXPECT_TRUE(hidden(out, "phone"));
    // ... which is written at once.
    LayoutFile written(folder.file("smsgrids.ini"));
    written.load();
    // A hidden column is written as its visual position followed by -1 instead of a width.
    EXPECT_EQ(written.value("Form1\\TForm1outgoinggrid", "outgoinggrid.phone"), "1,-1");

    // ... widens the text and drags the status to the front.
    QHeaderView* header = outgoing->horizontalHeader();
    header->resizeSection(model(out).section("sms"), 150);
    // Status is dragged from its visual position to the front.
    header->moveSection(header->visualIndex(model(out).section("status")), 0);
    // A re-query after a background change rebuilds the header; the layout stays.
    addOutgoing({"Bohdan", "222"}, 2);
    grids->reopen(out);
    EXPECT_TRUE(hidden(out, "phone"));
    EXPECT_EQ(width(out, "sms"), 150);
    const QStringList expected = {"status", "jméno", "zpráva", "odesláno",          "doručeno",
                                  "popis",  "cena",  "kredit", "id zprávy z brány", "odpověď"};
    EXPECT_EQ(visibleTitles(out), expected);

    window->setGeometry(60, 50, 700, 400);
    ASSERT_TRUE(grids->storeLayout(*window));
    const QString file = QString::fromUtf8(folder.read("smsgrids.ini"));
    // Status has no designed width in these tests, so the expected line takes it from the header.
    const int statusWidth = width(out, "status");
    // Keys follow visual order with CRLF line ends; phone keeps its place 2 with -1 because it is
    // hidden.
    EXPECT_TRUE(
        file.contains("[Form1\\TForm1outgoinggrid]\r\n"
                      "outgoinggrid.status=0," +
                      QString::number(statusWidth) +
                      "\r\n"
                      "outgoinggrid.name=1,65\r\n"
                      "outgoinggrid.phone=2,-1\r\n"
                      "outgoinggrid.sms=3,150\r\n"))
        << file.toStdString();
    // NormPos stores left, top, right, bottom: 60 + 700 = 760 and 50 + 400 = 450.
    EXPECT_TRUE(
        file.contains("[Form1]\r\nFormVersion=0\r\nShowCmd=1\r\nFlags=0\r\n"
                      "PixelsPerInch=" +
                      QString::number(window->logicalDpiY()) +
                      "\r\nMinMaxPos=-1,-1,-1,-1\r\nNormPos=60,50,760,450\r\n"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("[Form1\\TForm1incominggrid]\r\nincominggrid.recipient=0,109\r\n"));

    // Restart.
    close();
    // A fresh window and fresh grids: everything below comes from smsgrids.ini alone.
    open();
    grids->readLayout(*window);
    EXPECT_TRUE(hidden(out, "phone"));
    EXPECT_EQ(width(out, "sms"), 150);
    EXPECT_EQ(width(out, "name"), 65);
    EXPECT_EQ(visibleTitles(out), expected);
    EXPECT_EQ(window->geometry(), QRect(60, 50, 700, 400));
    EXPECT_EQ(visibleTitles(HistoryGrid::Incoming).size(), 6);

    // Shown again, the column comes back at its place with the width it had.
    dialogs.chooserSteps.push_back(QList<bool>(11, true));
    grids->chooseColumns(out);
    EXPECT_FALSE(hidden(out, "phone"));
    EXPECT_EQ(width(out, "phone"), 65);
}

TEST_F(Grids, LayoutOfAWindowDestroyedWithoutClosingIsKept)
{
    open();
    grids->readLayout(*window);
    // The width is changed, but storeLayout is never called before close().
    outgoing->horizontalHeader()->resizeSection(model(HistoryGrid::Outgoing).section("name"), 90);
    close();
    LayoutFile file(folder.file("smsgrids.ini"));
    file.load();
    // Destroying the grids and window still wrote the layout: name at position 0 with width 90,
    // plus the window section.
    EXPECT_EQ(file.value("Form1\\TForm1outgoinggrid", "outgoinggrid.name"), "0,90");
    EXPECT_EQ(file.value("Form1", "FormVersion"), "0");
}

TEST_F(Grids, OtherWindowsSectionsAreKept)
{
    // Sections of another window are already in the file before this window stores its own.
    folder.write("smsgrids.ini",
                 "[seznamf]\r\nFormVersion=0\r\n\r\n"
                 "[seznamf\\Tseznamf]\r\nseznamqjmeno=0,20,1\r\n");
    open();
    grids->readLayout(*window);
    ASSERT_TRUE(grids->storeLayout(*window));
    LayoutFile file(folder.file("smsgrids.ini"));
    file.load();
    // The other window's sections stay first and unchanged; this window's three sections follow
    // them.
    EXPECT_EQ(file.sections(),
              QStringList({"seznamf", "seznamf\\Tseznamf", "Form1", "Form1\\TForm1outgoinggrid",
                           "Form1\\TForm1incominggrid"}));
    EXPECT_EQ(file.value("seznamf\\Tseznamf", "seznamqjmeno"), "0,20,1");
}

// One chooser refusal per grid: the grid, how many boxes its chooser has, and the warning text
// that grid must show.
struct RefusalCase
{
    // Grid whose chooser is run.
    HistoryGrid grid;
    // Number of chooser boxes, matching the grid's visible designed columns.
    int columns;
    // Exact warning text expected for this grid, in the message box's UTF-8.
    const char* warning;
};

// Reuses the Grids fixture so each parameter gets its own window, database and folder.
class ChooserRefusal : public Grids, public ::testing::WithParamInterface<RefusalCase>
{};

TEST_P(ChooserRefusal, UncheckingEveryColumnIsRefusedWithTheGridsOwnText)
{
    const RefusalCase& param = GetParam();
    open();
    show();
    // Visible titles before the chooser runs, to compare against after the refusal.
    const QStringList before = visibleTitles(param.grid);

    // Every box cleared and OK pressed: the dialog stays open and warns; closed, it changes
    // nothing.
    dialogs.chooserSteps.push_back(QList<bool>(param.columns, false));
    grids->chooseColumns(param.grid);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].caption, "varování");
    EXPECT_EQ(notifier.boxes[0].text, QString::fromUtf8(param.warning));
    EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(visibleTitles(param.grid), before);
    // No file is written, because nothing changed.
    EXPECT_FALSE(folder.exists("smsgrids.ini"));

    // Refused, then one box checked again: that column alone stays.
    QList<bool> one(param.columns, false);
    // Index 2 is the message column in both grids, so "zpráva" must be the single title left.
    one[2] = true;
    dialogs.chooserSteps.push_back(QList<bool>(param.columns, false));
    dialogs.chooserSteps.push_back(one);
    grids->chooseColumns(param.grid);
    EXPECT_EQ(notifier.boxes.size(), 2);
    EXPECT_EQ(visibleTitles(param.grid), QStringList({"zpráva"}));
    // The chooser was offered every column checked, the visible state before it ran.
    EXPECT_EQ(dialogs.lastOffered, QList<bool>(param.columns, true));
}

// The grids differ in column count and in their warning text, so each runs the refusal test with
// its own.
INSTANTIATE_TEST_SUITE_P(BothGrids, ChooserRefusal,
                         ::testing::Values(RefusalCase{HistoryGrid::Outgoing, 11,
                                                       "alespoň 1 cloupec musí být viditelný"},
                                           RefusalCase{
                                               HistoryGrid::Incoming, 6,
                                               "alespoň jeden sloupec musí být viditelný"}));
