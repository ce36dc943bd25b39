/*
 * Checks the send estimate: how text is counted as characters and split into segments, which price
 * from a three-entry list applies to each number, the totals against an account's credit, and how
 * name and number are split from a recipient entry. `smscharacters` feeds `smssegments`, and
 * `precenasms` prices each number. `aktualizujpreceny` combines these for the typed number plus
 * the checked entries and subtracts the total from the account credit, returning no estimate when
 * the account has no price list.
 */
#include "gateway/Tinfo.h"
#include "messaging/PriceEstimate.h"
#include "recipients/RecipientItem.h"
#include "util/Error.h"
#include "util/Regional.h"

#include <gtest/gtest.h>
#include <QLocale>

using namespace zuvelo;

namespace {

// Three prices; the rows below show +420 and bare nine-digit numbers taking the first, +421 the
// second, and other numbers of the right length the third.
const PriceList kPrices{1.21, 1.5, 3};

// Builds an account from a price list and a credit given as the text the gateway sent.
Account account(const PriceList& prices, const QString& credit)
{
    Account account;
    account.prices = prices;
    account.takeSentCredit(credit);
    return account;
}

}  // namespace

// The limits in the table: 160 characters fit one segment, and beyond that each segment holds 153,
// so 306 = 2 × 153 still needs two segments and 307 needs three. A line break counts as two
// characters, and an emoji counts as two.
TEST(PriceEstimate, CharactersAndSegments)
{
    const struct
    {
        QString text;
        int characters;
        int segments;
    } rows[] = {
        {"", 0, 0},
        {"a", 1, 1},
        {QString(160, 'a'), 160, 1},
        {QString(161, 'a'), 161, 2},
        {QString(306, 'a'), 306, 2},
        {QString(307, 'a'), 307, 3},
        {QString(459, 'a'), 459, 3},
        {"a\nb", 4, 1},  // a line break travels as CR LF
        {"a\r\nb", 4, 1},
        {QString::fromUtf8("😀"), 2, 1},  // a surrogate pair counts twice
        {QString::fromUtf8("😀").repeated(80), 160, 1},
        {QString::fromUtf8("😀").repeated(229) + "a", 459, 3},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(smscharacters(row.text), row.characters) << row.text.left(10).toStdString();
        // Segments are computed from the character count, not from the text.
        EXPECT_EQ(smssegments(row.characters), row.segments) << row.characters;
    }
}

TEST(PriceEstimate, DestinationClassesByLengthAndPrefix)
{
    const struct
    {
        const char* number;
        double price;
    } rows[] = {
        {"777123456", 1.21},    {"+420777123456", 1.21}, {"00420777123456", 1.21},
        {"+421777123456", 1.5}, {"00421777123456", 1.5}, {"420777123456", 3},
        {"+43777123456", 3},    {"77712345", 0},         {"+420 77712345", 0},
        {"0042177712345", 3},   {"+4217771234567", 3},
    };
    for (const auto& row : rows) {
        // An 8-digit national number, or one too short or too long after its prefix, falls out of
        // the classes: it is priced 0 or at the third price, as each row shows.
        EXPECT_DOUBLE_EQ(precenasms(row.number, kPrices), row.price) << row.number;
    }
    // Without a price list, every number costs 0.
    EXPECT_DOUBLE_EQ(precenasms("777123456", std::nullopt), 0);
}

TEST(PriceEstimate, WholeSendFromTheAccount)
{
    // The C locale makes `regionalNumber` print a dot as the decimal sign; the default stays set
    // for later tests in this process.
    QLocale::setDefault(QLocale::c());
    // 200 characters give 2 segments; 2 × 1.21 = 2.42, and 100 − 2.42 leaves 97.58.
    const auto estimate =
        aktualizujpreceny(QString(200, 'x'), "777123456", {}, account({1.21, 1.5, 2}, "100"));
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->characters, 200);
    EXPECT_EQ(estimate->segments, 2);
    EXPECT_EQ(regionalNumber(estimate->price), "2.42");
    EXPECT_EQ(regionalNumber(estimate->creditAfter), "97.58");
    EXPECT_EQ(estimate->recipients, 1);

    // A valid typed number plus three checked entries: four recipients, four prices.
    const auto bulk = aktualizujpreceny("hi", "777123456", {"+421777123456", "12", "+43777123456"},
                                        account(kPrices, "50"));
    ASSERT_TRUE(bulk);
    EXPECT_EQ(bulk->recipients, 4);
    // "12" is counted as a recipient but priced 0, so four recipients cost 1.21 + 1.5 + 0 + 3.
    EXPECT_DOUBLE_EQ(bulk->price, 1.21 + 1.5 + 0 + 3);

    // "7771" is not a valid typed number, so only the checked entry counts.
    const auto untyped = aktualizujpreceny("hi", "7771", {"777123456"}, account(kPrices, "50"));
    EXPECT_EQ(untyped->recipients, 1);
}

// A credit the gateway stated as no number (or not at all) stops the recount with the
// conversion error; an unknown price list stops it before anything is read.
TEST(PriceEstimate, UnknownPriceListChangesNothingAndAnUnreadableCreditThrows)
{
    Account unknown;
    unknown.takeSentCredit("x");
    // An account with no price list gives no estimate, even though its credit "x" is unreadable,
    // so the price check comes before the credit is read.
    EXPECT_FALSE(aktualizujpreceny("text", "777123456", {}, unknown));
    for (const char* credit : {"", "abc"}) {
        EXPECT_THROW(aktualizujpreceny("text", "777123456", {}, account(kPrices, credit)), Error)
            << credit;
    }
    // The credit query's own reading: numbers, shown in regional notation.
    Tinfo info;
    info.credit = 98.5;
    info.price = 1.21;
    // Built from a credit query, the credit text is the regional form of the number, and the home
    // price is taken from the query.
    const Account queried = Account::fromCreditQuery(info);
    EXPECT_EQ(queried.creditText, regionalNumber(98.5));
    EXPECT_DOUBLE_EQ(queried.creditValue(), 98.5);
    EXPECT_DOUBLE_EQ(precenasms("777123456", queried.prices), 1.21);
}

TEST(RecipientItem, NameAndNumberOfAnEntry)
{
    const struct
    {
        const char* item;
        const char* name;
        const char* phone;
    } rows[] = {
        {"Jan Novák = 777123456", "Jan Novák", "777123456"},
        {" = 777123456", "", "777123456"},
        {"777123456", "777123456", "777123456"},
        {"Servis = Brno = +420777123456", "Servis", "+420777123456"},
        {"\tA\x01 =\x02 123 ", "A", "123"},
        {"", "", ""},
    };
    // The name is the part before the first " = " and the phone the part after the last one. An
    // entry without " = " serves as both. Tabs, control characters and outer spaces are trimmed.
    for (const auto& row : rows) {
        EXPECT_EQ(extractname(QString::fromUtf8(row.item)), QString::fromUtf8(row.name))
            << row.item;
        EXPECT_EQ(extractphone(QString::fromUtf8(row.item)), QString::fromUtf8(row.phone))
            << row.item;
    }
    // An empty name still gets the " = " separator.
    EXPECT_EQ(makerecipientitem("", "777123456"), " = 777123456");
    // With 390 and 21 the result is two columns, with 40 it is one, and a zero second argument
    // still gives one.
    EXPECT_EQ(recipientcolumns(390, 21), 2);
    EXPECT_EQ(recipientcolumns(390, 40), 1);
    EXPECT_EQ(recipientcolumns(390, 0), 1);
}
