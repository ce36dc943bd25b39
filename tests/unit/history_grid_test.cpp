// The history grids' logic without widgets: row colours, the statement behind a title click,
// the cell texts, and the grid-layout file with its column and window entries.

#include "common/HistoryFixture.h"
#include "common/TestFolder.h"
#include "history/CellText.h"
#include "history/GridLayout.h"
#include "history/RowColors.h"
#include "history/SortStatement.h"
#include "util/LayoutFile.h"
#include "util/WindowPlacement.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QSqlQueryModel>

using namespace zuvelo;

namespace {

// Six colours that differ from each other and from the defaults, so that a wrong range shows.
RowColors distinctColors()
{
    RowColors colors;
    // The numbers count up from 1 in the order that MarkerNamesReachTheirColours expects
    // RowColors::keys() to list the fields, so that test can check each slot with a running
    // counter.
    colors.delivereds = 1;
    colors.tempnotdelivereds = 2;
    colors.notdelivereds = 3;
    colors.neoverenos = 4;
    colors.incomings = 5;
    colors.answers = 6;
    return colors;
}

// Pairs a status as a query could hand it (number, text or a null of some type) with the colour
// that outgoingRowColor should pick from distinctColors().
struct StatusRow
{
    QVariant status;
    int color;
};

}  // namespace

// ---- row colours ----------------------------------------------------------------------------

class OutgoingColor : public ::testing::TestWithParam<StatusRow>
{};

TEST_P(OutgoingColor, FollowsTheStatusRanges)
{
    // The status is streamed after the check so that a failing case names the input that broke it.
    EXPECT_EQ(outgoingRowColor(GetParam().status, distinctColors()), GetParam().color)
        << GetParam().status.toString().toStdString();
}

// Traced ranges: 0 to 31 give delivereds (1), 32 to 63 tempnotdelivereds (2), 64 to 999
// notdelivereds (3), and 1000 and up, negatives, a typed null and unparsable text give neoverenos
// (4). Digit text such as "64" is read as its number.
INSTANTIATE_TEST_SUITE_P(Ranges, OutgoingColor,
                         ::testing::Values(StatusRow{0, 1}, StatusRow{31, 1}, StatusRow{32, 2},
                                           StatusRow{63, 2}, StatusRow{64, 3}, StatusRow{999, 3},
                                           StatusRow{1000, 4}, StatusRow{-1, 4},
                                           StatusRow{2147483647, 4}, StatusRow{QString("31"), 1},
                                           StatusRow{QString("64"), 3},
                                           // No report at all: not verified, never "delivered".
                                           StatusRow{QVariant(QMetaType(QMetaType::Int)), 4},
                                           StatusRow{QString("x"), 4}));

// The kind must match exactly, case included: "Incoming_Message", other kinds, empty text and an
// invalid QVariant all give std::nullopt instead of a colour.
TEST(IncomingColor, OnlyTheTwoKindsHaveColours)
{
    const RowColors colors = distinctColors();
    EXPECT_EQ(incomingRowColor(QString("incoming_message"), colors), 5);
    EXPECT_EQ(incomingRowColor(QString("answer_message"), colors), 6);
    for (const QVariant& other : {QVariant(QString("delivery_report")), QVariant(QString()),
                                  QVariant(QString("Incoming_Message")), QVariant()}) {
        EXPECT_EQ(incomingRowColor(other, colors), std::nullopt) << other.toString().toStdString();
    }
}

// slot() hands back a pointer to the field behind a marker name, and nullptr for a name it does
// not know, such as "status". The two defaults are pinned as the integers RowColors starts with.
TEST(RowColorsTest, MarkerNamesReachTheirColours)
{
    RowColors colors = distinctColors();
    int expected = 1;
    for (const QString& key : RowColors::keys()) {
        ASSERT_NE(colors.slot(key), nullptr) << key.toStdString();
        EXPECT_EQ(*colors.slot(key), expected++) << key.toStdString();
    }
    EXPECT_EQ(colors.slot("status"), nullptr);
    EXPECT_EQ(RowColors().delivereds, 8454016);
    EXPECT_EQ(RowColors().answers, 16744448);
}

class Getbarvazpravy : public ::testing::Test
{
protected:
    // Members are built in declaration order, so folder must come before history, whose
    // initializer asks folder for the database path.
    test::TestFolder folder;
    test::HistoryFixture history{folder.file("history.db")};
    QSqlQueryModel model;

    // Ordering by id makes row indexes follow the order of the addOutgoing calls.
    void open() { model.setQuery("select * from outgoing order by id", history.db()); }
};

TEST_F(Getbarvazpravy, EmptyTableIsWhite)
{
    open();
    // With no rows, every index, -1 included, gives kWhite and never a status colour.
    EXPECT_EQ(getbarvazpravy(model, 0, distinctColors()), kWhite);
    EXPECT_EQ(getbarvazpravy(model, -1, distinctColors()), kWhite);
}

TEST_F(Getbarvazpravy, ReadsTheStatusOfTheRowItStandsOn)
{
    // The second argument is the status, as the expected colours show: 31, 32 and 1000 fall in
    // ranges 1, 2 and 4.
    history.addOutgoing("a", 31);
    history.addOutgoing("b", 32);
    history.addOutgoing("c", 1000);
    open();
    EXPECT_EQ(getbarvazpravy(model, 0, distinctColors()), 1);
    EXPECT_EQ(getbarvazpravy(model, 1, distinctColors()), 2);
    EXPECT_EQ(getbarvazpravy(model, 2, distinctColors()), 4);
    // Without a current row the query stands on its first.
    EXPECT_EQ(getbarvazpravy(model, -1, distinctColors()), 1);
}

// ---- title click ----------------------------------------------------------------------------

TEST(TitleClick, DirectionTogglesWhicheverColumnIsClicked)
{
    // The statement carries from click to click, so each click toggles whatever the previous click
    // produced.
    QString statement = "select * from outgoing order by sent desc";
    const struct
    {
        const char* field;
        const char* expected;
    } clicks[] = {
        {"name", "select * from outgoing order by name asc"},
        {"name", "select * from outgoing order by name desc"},
        {"phone", "select * from outgoing order by phone asc"},
        {"status", "select * from outgoing order by status desc"},
        {"sent", "select * from outgoing order by sent asc"},
    };
    // Trace: "sent desc", then name gives asc, name again gives desc, phone asc, status desc, sent
    // asc. The direction flips from the previous one even when the column changes.
    for (const auto& click : clicks) {
        statement = titleClickStatement(statement, click.field);
        EXPECT_EQ(statement, click.expected);
    }
}

// Cases covered: no ordering gets "order by typ asc" appended, and the whole statement is lowered.
// A bare "order by sent" or "asc" followed by spaces count as a direction to flip. An "asc" that
// ends a word or sits in a string is ignored, and a list of columns is replaced by the single
// clicked one.
TEST(TitleClick, StatementsOfEveryShape)
{
    const struct
    {
        const char* statement;
        const char* field;
        const char* expected;
    } rows[] = {
        // No ordering yet: one is added, ascending.
        {"select * from incoming", "typ", "select * from incoming order by typ asc"},
        // Taken in lower case, whatever the letters were.
        {"SELECT * FROM Outgoing ORDER BY Sent ASC", "name",
         "select * from outgoing order by name desc"},
        {"select * from outgoing order by sent", "name",
         "select * from outgoing order by name asc"},
        {"select * from outgoing order by sent asc  ", "name",
         "select * from outgoing order by name desc"},
        // Letters "asc" that end another word are no direction.
        {"select * from outgoing order by basc", "name",
         "select * from outgoing order by name asc"},
        {"select * from outgoing where sms like '%asc'", "name",
         "select * from outgoing where sms like '%asc' order by name asc"},
        {"select * from outgoing order by name, sent asc", "phone",
         "select * from outgoing order by phone desc"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(titleClickStatement(row.statement, row.field), row.expected) << row.statement;
    }
}

// ---- cell texts -----------------------------------------------------------------------------

struct CellRow
{
    // The kind picks the formatting and the value is raw as a database could return it. The two
    // strings are the UTF-8 texts expected under the Czech and US English defaults.
    ValueKind kind;
    QVariant value;
    const char* czech;
    const char* english;
};

class CellTexts : public ::testing::TestWithParam<CellRow>
{
protected:
    // TearDown also runs after a failed expectation, so the default locale set in a test never
    // leaks into the tests after it.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(CellTexts, RegionalFormatAndNothingForNull)
{
    const CellRow& row = GetParam();
    // cellText follows QLocale's default, so one value is checked under both regional formats in a
    // single case.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    EXPECT_EQ(cellText(row.kind, row.value), QString::fromUtf8(row.czech));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(cellText(row.kind, row.value), QString::fromUtf8(row.english));
}

// Traced rules: date-times use a two-digit year, and text that cannot be read as one is shown as
// is. Decimals drop trailing zeros ("152.50" gives 152,5 or 152.5) and get no group separators.
// "\r\n" and "\n" each become one space, and leading zeros stay. A null of any type gives empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Values, CellTexts,
    ::testing::Values(
        // The local file hands date-times back as the ISO text they were bound as ...
        CellRow{ValueKind::DateTime, QString("2026-01-02T15:04:05.000"), "02.01.26 15:04:05",
                "1/2/26 3:04:05 PM"},
        // ... or as SQLite's own text, and a host database as typed values.
        CellRow{ValueKind::DateTime, QString("2026-01-02 15:04:05"), "02.01.26 15:04:05",
                "1/2/26 3:04:05 PM"},
        CellRow{ValueKind::DateTime, QDateTime(QDate(2026, 11, 30), QTime(8, 0, 9)),
                "30.11.26 8:00:09", "11/30/26 8:00:09 AM"},
        CellRow{ValueKind::DateTime, QString("not a date"), "not a date", "not a date"},
        CellRow{ValueKind::DateTime, QVariant(QMetaType(QMetaType::QString)), "", ""},
        CellRow{ValueKind::Decimal, 1.1, "1,1", "1.1"},
        CellRow{ValueKind::Decimal, QString("152.50"), "152,5", "152.5"},
        CellRow{ValueKind::Decimal, 1234567.25, "1234567,25", "1234567.25"},
        CellRow{ValueKind::Decimal, QVariant(QMetaType(QMetaType::Double)), "", ""},
        CellRow{ValueKind::Integer, 1000, "1000", "1000"},
        CellRow{ValueKind::Integer, -1, "-1", "-1"},
        CellRow{ValueKind::Integer, QVariant(QMetaType(QMetaType::Int)), "", ""},
        CellRow{ValueKind::Text, QString("Dobrý den,\r\nzakázka\nje hotová"),
                "Dobrý den, zakázka je hotová", "Dobrý den, zakázka je hotová"},
        CellRow{ValueKind::Text, QString("00123"), "00123", "00123"},
        CellRow{ValueKind::Text, QVariant(QMetaType(QMetaType::QString)), "", ""}));

// ---- layout file ----------------------------------------------------------------------------

TEST(LayoutFileTest, KeepsBackslashesInSectionNamesAndWritesWindowsLines)
{
    // The path is never read or written; only text() is checked. Sections come out in the order
    // first set, with CRLF lines and a blank line between sections, and a backslash in a section
    // name is written literally.
    LayoutFile file("unused");
    file.setValue("Form1", "FormVersion", "0");
    file.setValue("Form1\\TForm1outgoinggrid", "outgoinggrid.name", "0,65");
    file.setValue("Form1\\TForm1outgoinggrid", "outgoinggrid.phone", "1,-1");
    EXPECT_EQ(file.text(),
              "[Form1]\r\nFormVersion=0\r\n\r\n"
              "[Form1\\TForm1outgoinggrid]\r\noutgoinggrid.name=0,65\r\n"
              "outgoinggrid.phone=1,-1\r\n");
}

TEST(LayoutFileTest, ReadsWhatOthersWroteAndKeepsTheirSections)
{
    test::TestFolder folder;
    // The file holds a UTF-8 byte-order mark, a ';' comment, an entry before any section, mixed
    // line endings, padded key and value, a line with no '=' and the same section twice under
    // different case.
    folder.write("smsgrids.ini",
                 "\xEF\xBB\xBF; written by hand\n"
                 "stray=before any section\n"
                 "[seznamf\\Tseznamf]\r\n"
                 "seznamqjmeno=0,20,1\r\n"
                 "[FORM1\\TFORM1OUTGOINGGRID]\n"
                 "  outgoinggrid.name = 3,80  \n"
                 "no equals sign\n"
                 "[Form1\\TForm1outgoinggrid]\n"
                 "outgoinggrid.Name=4,90\n");
    LayoutFile file(folder.file("smsgrids.ini"));
    file.load();
    // Sections compare without regard to case and keep their first spelling, so the two grid
    // sections merge under the upper-case name. Lines with no section or no '=' are dropped.
    EXPECT_EQ(file.sections(), QStringList({"seznamf\\Tseznamf", "FORM1\\TFORM1OUTGOINGGRID"}));
    // Names match without regard to case; the later line wins.
    EXPECT_EQ(file.value("Form1\\TForm1outgoinggrid", "outgoinggrid.name"), "4,90");
    EXPECT_EQ(file.value("seznamf\\Tseznamf", "seznamqjmeno"), "0,20,1");
    EXPECT_EQ(file.value("Form1", "stray"), std::nullopt);

    // eraseSection matches the upper-case section by a lower-case name. The following setValue
    // then adds the section anew with the given spelling, at the end, which is what save() writes.
    file.eraseSection("form1\\tform1outgoinggrid");
    file.setValue("Form1\\TForm1outgoinggrid", "outgoinggrid.name", "0,65");
    ASSERT_TRUE(file.save());
    EXPECT_EQ(folder.read("smsgrids.ini"),
              "[seznamf\\Tseznamf]\r\nseznamqjmeno=0,20,1\r\n\r\n"
              "[Form1\\TForm1outgoinggrid]\r\noutgoinggrid.name=0,65\r\n");
}

TEST(LayoutFileTest, MissingFileReadsEmptyAndUnwritableFolderFails)
{
    // Loading a file that does not exist leaves it empty without failing; saving into a folder
    // that does not exist returns false.
    LayoutFile missing("/nonexistent-folder/smsgrids.ini");
    missing.load();
    EXPECT_TRUE(missing.sections().isEmpty());
    missing.setValue("Form1", "FormVersion", "0");
    EXPECT_FALSE(missing.save());
}

// Words match in any case, "1" and "-1" read true and "0" false. Empty text, "maybe" and a lone
// "T" give std::nullopt, leaving the choice to the caller.
TEST(LayoutFileTest, BooleansAsTheFileStoreReadsThem)
{
    const struct
    {
        const char* text;
        std::optional<bool> value;
    } rows[] = {{"TRUE", true}, {"yes", true},    {"Y", true},   {"1", true},
                {"-1", true},   {"FALSE", false}, {"no", false}, {"n", false},
                {"0", false},   {"", {}},         {"maybe", {}}, {"T", {}}};
    for (const auto& row : rows) {
        EXPECT_EQ(LayoutFile::readBool(row.text), row.value) << row.text;
    }
}

// ---- column entries -------------------------------------------------------------------------

namespace {

// Lists field names in the layout's current column order, read through each column's design
// pointer.
QStringList order(const GridLayout& layout)
{
    QStringList fields;
    for (const GridLayout::Column& column : layout.columns()) {
        fields.append(QLatin1String(column.design->field));
    }
    return fields;
}

// Builds an in-memory file with one section; the "unused" path is never touched.
LayoutFile fileWith(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    LayoutFile file("unused");
    for (const auto& [key, value] : entries) {
        file.setValue(section, key, value);
    }
    return file;
}

}  // namespace

TEST(GridLayoutTest, DesignedColumnsAsWritten)
{
    LayoutFile file("unused");
    // Entries are "place,width" under "Form1\TForm1<grid>" with "<grid>.<field>" keys. Status and
    // answer are written with the 100 passed in, and every other column with its designed width:
    // 65 outgoing, 109 incoming, and 108 for messageid.
    GridLayout(HistoryGrid::Outgoing).write(file, 100);
    GridLayout(HistoryGrid::Incoming).write(file, 100);
    EXPECT_EQ(file.text(),
              "[Form1\\TForm1outgoinggrid]\r\n"
              "outgoinggrid.name=0,65\r\noutgoinggrid.phone=1,65\r\noutgoinggrid.sms=2,65\r\n"
              "outgoinggrid.sent=3,65\r\noutgoinggrid.delivered=4,65\r\n"
              "outgoinggrid.description=5,65\r\noutgoinggrid.price=6,65\r\n"
              "outgoinggrid.credit=7,65\r\noutgoinggrid.messageid=8,65\r\n"
              "outgoinggrid.status=9,100\r\noutgoinggrid.answer=10,100\r\n"
              "\r\n[Form1\\TForm1incominggrid]\r\n"
              "incominggrid.recipient=0,109\r\nincominggrid.sender=1,109\r\n"
              "incominggrid.sms=2,109\r\nincominggrid.sent_at=3,109\r\n"
              "incominggrid.typ=4,109\r\nincominggrid.messageid=5,108\r\n");
}

TEST(GridLayoutTest, HiddenMovedAndResizedColumnsComeBack)
{
    GridLayout before(HistoryGrid::Incoming);
    before.setHidden("sender", true);
    before.setWidth("sms", 240);
    // setOrder moves the named columns to the front in the given order and leaves the rest behind
    // them, so typ takes place 0, recipient 1 and sender 2.
    before.setOrder({"typ", "recipient"});
    LayoutFile file("unused");
    before.write(file, 100);
    // A hidden column is written with width -1; its place is still recorded, here 2.
    EXPECT_EQ(file.value("Form1\\TForm1incominggrid", "incominggrid.sender"), "2,-1");
    EXPECT_EQ(file.value("Form1\\TForm1incominggrid", "incominggrid.typ"), "0,109");

    GridLayout after(HistoryGrid::Incoming);
    after.read(file);
    EXPECT_EQ(order(after), order(before));
    EXPECT_TRUE(after.find("sender")->hidden);
    EXPECT_EQ(after.find("sms")->width, 240);
    // Five of the six incoming columns stay visible, since only sender is hidden.
    EXPECT_EQ(after.visibleCount(), 5);
    // Hiding kept the width the column had, for when it is shown again.
    EXPECT_EQ(after.find("sender")->width, 109);
}

TEST(GridLayoutTest, MissingOrUnreadableEntriesLeaveTheColumnAsDesigned)
{
    const QString section = "Form1\\TForm1incominggrid";
    // Each entry is unusable in a different way: not a number, one part, three parts, empty, or a
    // negative width other than -1. The unknown key matches no column and is skipped.
    const LayoutFile file = fileWith(section, {{"incominggrid.recipient", "abc"},
                                               {"incominggrid.sender", "1"},
                                               {"incominggrid.sms", "1,2,3"},
                                               {"incominggrid.sent_at", ""},
                                               {"incominggrid.typ", "0,-7"},
                                               {"incominggrid.unknown", "0,-1"}});
    GridLayout layout(HistoryGrid::Incoming);
    layout.read(file);
    EXPECT_EQ(order(layout), order(GridLayout(HistoryGrid::Incoming)));
    // All six columns stay visible because the "0,-7" width is rejected instead of being taken as
    // hidden.
    EXPECT_EQ(layout.visibleCount(), 6);
    EXPECT_EQ(layout.find("recipient")->width, 109);
}

TEST(GridLayoutTest, StoredPlacesReorderAndAMissingKeyKeepsItsPlace)
{
    const QString section = "Form1\\TForm1incominggrid";
    // sms has no entry and keeps place 2; the others trade places.
    const LayoutFile file = fileWith(section, {{"incominggrid.recipient", "5,50"},
                                               {"incominggrid.sender", "4,-1"},
                                               {"incominggrid.sent_at", "3,70"},
                                               {"incominggrid.typ", "1,80"},
                                               {"incominggrid.messageid", "0,90"}});
    GridLayout layout(HistoryGrid::Incoming);
    layout.read(file);
    // Trace: messageid 0, typ 1, sms at its designed place 2, sent_at 3, sender 4 and recipient 5.
    // Sender's -1 hides it, and recipient takes width 50.
    EXPECT_EQ(order(layout),
              QStringList({"messageid", "typ", "sms", "sent_at", "sender", "recipient"}));
    EXPECT_TRUE(layout.find("sender")->hidden);
    EXPECT_EQ(layout.find("recipient")->width, 50);
    EXPECT_EQ(layout.find("sms")->width, 109);
}

// ---- window placement -----------------------------------------------------------------------

TEST(WindowPlacementTest, KeysAndValuesOfTheWindowSection)
{
    WindowPlacement placement;
    placement.showCmd = WindowPlacement::kShowMaximized;
    // Written as left,top,right,bottom with right = x + width: 10 + 749 = 759 and 20 + 481 = 501.
    // ShowCmd, Flags, PixelsPerInch and MinMaxPos come out as the fixed values in the expected
    // text.
    placement.normal = QRect(10, 20, 749, 481);
    LayoutFile file("unused");
    placement.write(file, "Form1");
    EXPECT_EQ(file.text(),
              "[Form1]\r\nFormVersion=0\r\nShowCmd=3\r\nFlags=0\r\nPixelsPerInch=96\r\n"
              "MinMaxPos=-1,-1,-1,-1\r\nNormPos=10,20,759,501\r\n");

    // Reading subtracts left and top back out, giving the same QRect and the maximized show
    // command.
    const std::optional<WindowPlacement> back = WindowPlacement::read(file, "Form1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->normal, placement.normal);
    EXPECT_EQ(back->showCmd, WindowPlacement::kShowMaximized);
}

// Each row gives nothing: a right edge left of the left one, three numbers, non-numbers, or a span
// of 4000000000 that an int cannot hold. So do a FormVersion other than "0" and a section with
// only ShowCmd and no FormVersion or NormPos.
TEST(WindowPlacementTest, UnusableSectionsGiveNothing)
{
    const struct
    {
        const char* version;
        const char* normPos;
    } rows[] = {{"0", "10,20,5,501"},
                {"0", "10,20,759"},
                {"0", "a,b,c,d"},
                {"0", "-2000000000,0,2000000000,600"},  // wider than an int can count
                {"0", "0,-2000000000,800,2000000000"},
                {"1", "10,20,759,501"},
                {nullptr, nullptr}};
    for (const auto& row : rows) {
        LayoutFile file("unused");
        file.setValue("Form1", "ShowCmd", "1");
        // The null row adds neither entry, testing a section that holds ShowCmd alone.
        if (row.version != nullptr) {
            file.setValue("Form1", "FormVersion", row.version);
            file.setValue("Form1", "NormPos", row.normPos);
        }
        EXPECT_FALSE(WindowPlacement::read(file, "Form1").has_value())
            << (row.normPos ? row.normPos : "no entries");
    }
}
