// The gateway client's text routines: HTML decoding, reply shapes, time stamps, numbers, the
// number format test, the request body, the log's date format, URLs and the configuration.

#include "gateway/GatewayClient.h"
#include "gateway/GatewayConfig.h"
#include "gateway/GatewayText.h"
#include "gateway/GatewayValues.h"
#include "gateway/GatewayXml.h"
#include "gateway/SendRequest.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "util/Regional.h"
#include "util/SettingsStore.h"

#include <gtest/gtest.h>
#include <QLocale>

namespace zuvelo {
namespace {

// Sets the process-wide default QLocale for as long as the object lives. The destructor puts back
// the C locale, not whatever default was set before, so regional formats from one block cannot
// reach later tests.
class LocaleScope
{
public:
    explicit LocaleScope(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// The rows show which references are decoded: only the five named references written in lowercase,
// and decimal numeric references up to the last Unicode code point. Hex, empty, signed,
// unterminated, out-of-range and overflowing numbers are left exactly as written, and so are
// unknown names such as nbsp. Decoding makes a single pass, so "&amp;lt;" becomes "&lt;" and not
// "<".
TEST(DecodeHtmlReferences, TableOfCases)
{
    const struct
    {
        QString text;
        QString expected;
    } rows[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a &amp; b", "a & b"},
        {"&apos;&gt;&lt;&quot;", "'><\""},
        {"&amp;lt;", "&lt;"},  // one pass: the result is not decoded again
        {"&AMP; &Lt;", "&AMP; &Lt;"},
        {"&nbsp;&copy;", "&nbsp;&copy;"},
        {"&#65;&#0066;", "AB"},
        {"&#269;&#345;", QString::fromUtf8("čř")},
        {"&#128512;", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"&#1114111;", QString::fromUcs4(U"\U0010FFFF", 1)},
        {"&#1114112;", "&#1114112;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#x41; &#; &#65 &#-1;", "&#x41; &#; &#65 &#-1;"},
        {"&&amp;&", "&&&"},
        {"&lt;messages&gt;", "<messages>"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(decodeHtmlReferences(row.text), row.expected) << row.text.toStdString();
    }
    // A code point above the Basic Multilingual Plane decodes to a UTF-16 surrogate pair. The
    // string therefore has size 2, high surrogate first, not a single QChar.
    const QString pair = decodeHtmlReferences(QStringLiteral("&#128512;"));
    ASSERT_EQ(pair.size(), 2);
    EXPECT_TRUE(pair.at(0).isHighSurrogate());
    EXPECT_TRUE(pair.at(1).isLowSurrogate());
}

// The rows show how classification works. The element names are matched case-sensitively, so
// "Messages" and "STATUS" fall to Other. When "messages" and a status element both appear, the
// reply counts as Data.
TEST(ClassifyReply, TableOfCases)
{
    const struct
    {
        QString reply;  // as it arrives; classified after decoding
        ReplyShape expected;
    } rows[] = {
        {"<messages/>", ReplyShape::Data},
        {"<?xml version=\"1.0\"?><status><id>400</id><message>x</message></status>",
         ReplyShape::Status},
        // The word in the gateway's message makes a data reply of a status reply.
        {"<status><id>1</id><message>no messages</message></status>", ReplyShape::Data},
        // Only escaped, yet found after decoding.
        {"<r>&lt;messages&gt;</r>", ReplyShape::Data},
        {"<r>&lt;status&gt;</r>", ReplyShape::Status},
        {"<Messages/>", ReplyShape::Other},
        {"<STATUS/>", ReplyShape::Other},
        {"<info><credit>1</credit></info>", ReplyShape::Other},
        {"", ReplyShape::Other},
    };
    // The test decodes references before classifying, as the field comment says, so escaped
    // "&lt;messages&gt;" is matched like a real tag.
    for (const auto& row : rows) {
        EXPECT_EQ(classifyReply(decodeHtmlReferences(row.reply)), row.expected)
            << row.reply.toStdString();
    }
}

// caszbrany reads a yyyyMMddHHmmss stamp as local time. The first 14 characters must all be digits
// and form a real calendar date and time, with nonzero year, month up to 12, hour up to 23 and
// seconds up to 59. Otherwise it throws Error, and so does a leading space or a stamp that is too
// short. Characters after the fourteenth are ignored.
TEST(Caszbrany, TableOfCases)
{
    // The expected value has zero milliseconds and LocalTime. The test also checks both of these
    // directly, because QDateTime equality compares instants and would not catch a different time
    // spec.
    const QDateTime lastSecondOfJanuary(QDate(2024, 1, 31), QTime(23, 59, 59, 0), Qt::LocalTime);
    const struct
    {
        QString stamp;
        QDateTime expected;  // invalid: the conversion fails
    } rows[] = {
        {"20240131235959", lastSecondOfJanuary},
        {"20240131235959123", lastSecondOfJanuary},  // characters after the 14th are ignored
        {"20240229000000", QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::LocalTime)},
        {"20240230120000", {}},  // 30 February
        {"20230229000000", {}},
        {"2024013123595", {}},  // 13 digits
        {"2024013123", {}},
        {"", {}},
        {"2024ab31235959", {}},
        {"20241301000000", {}},
        {"20240131246000", {}},
        {"20240131235960", {}},
        {"00000101000000", {}},
        {" 20240131235959", {}},
        {"2024-1-31 2359", {}},
    };
    for (const auto& row : rows) {
        // An invalid expected QDateTime marks the rows that must throw, so the table needs no
        // separate flag.
        if (row.expected.isValid()) {
            const QDateTime value = caszbrany(row.stamp);
            EXPECT_EQ(value, row.expected) << row.stamp.toStdString();
            EXPECT_EQ(value.time().msec(), 0);
            EXPECT_EQ(value.timeSpec(), Qt::LocalTime);
        } else {
            EXPECT_THROW(caszbrany(row.stamp), Error) << row.stamp.toStdString();
        }
    }
}

struct NumberRow
{
    QString text;
    std::optional<double> value;  // nullopt: nodevaluetofloat fails
};

// Runs each number test twice: once under a Czech default locale, with a comma separator, and once
// under US English, with a point. The same rows must pass both times, so parsing cannot depend on
// the regional separator. TearDown puts back the C locale.
class GatewayNumbers : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(GetParam() == QLocale::Czech
                                ? QLocale(QLocale::Czech, QLocale::CzechRepublic)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Either a point or a comma is accepted as the one decimal separator, and surrounding spaces are
// trimmed. Digit grouping ("1.234,5", "1 000"), a second separator, letters and empty text throw
// Error in both locales.
TEST_P(GatewayNumbers, NodevaluetofloatReadsPointAndComma)
{
    const NumberRow rows[] = {
        {"12.5", 12.5},  {"12,5", 12.5},   {"152.50", 152.5}, {"-2", -2},
        {"0", 0},        {" 7.25 ", 7.25}, {"", {}},          {"abc", {}},
        {"1.234,5", {}}, {"12.5.1", {}},   {"1 000", {}},
    };
    for (const NumberRow& row : rows) {
        if (row.value) {
            EXPECT_DOUBLE_EQ(nodevaluetofloat(row.text), *row.value) << row.text.toStdString();
        } else {
            EXPECT_THROW(nodevaluetofloat(row.text), Error) << row.text.toStdString();
        }
    }
}

// The separator in the text is swapped for the current locale's decimal point. The digits stay as
// written, so "98.90" keeps its trailing zero. Empty and non-numeric text comes back unchanged.
TEST_P(GatewayNumbers, NarodnifloatstringShowsTheRegionalSeparator)
{
    // The separator is read from the default locale that SetUp installed, so the same expectations
    // hold for both parameters.
    const QString sep = QLocale().decimalPoint();
    EXPECT_EQ(narodnifloatstring("12.5"), "12" + sep + "5");
    EXPECT_EQ(narodnifloatstring("12,5"), "12" + sep + "5");
    EXPECT_EQ(narodnifloatstring("98.90"), "98" + sep + "90");  // as written, not reformatted
    EXPECT_EQ(narodnifloatstring(""), "");
    EXPECT_EQ(narodnifloatstring("n/a"), "n/a");
}

INSTANTIATE_TEST_SUITE_P(CommaAndPoint, GatewayNumbers,
                         ::testing::Values(QLocale::Czech, QLocale::English));

// The rows show the number rule: ASCII digits and '+' only, with '+' allowed anywhere. Eight
// characters are rejected and nine or more accepted. Spaces, hyphens, a trailing tab, letters and
// full-width digits all fail.
TEST(Platnecislo, TableOfCases)
{
    const struct
    {
        QString number;
        bool valid;
    } rows[] = {
        {"12345678", false},
        {"123456789", true},
        {"+420123456789", true},
        {"123-456-789", false},
        {"123 456 789", false},
        {"12345678+", true},
        {"+++++++++", true},
        {"123456789\t", false},
        {"", false},
        {"12345678a", false},
        {" 123456789", false},
        {"12+34+56+7", true},
        {QString::fromUtf8("１２３４５６７８９"), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(platnecislo(row.number), row.valid) << row.number.toStdString();
    }
}

// The body is a fixed outgoing_message document holding the text and then the recipient. In the
// text, '&', '<' and '>' become entities. Double quotes, CR LF and non-ASCII letters pass through
// unescaped.
TEST(SendRequestBody, EscapesMarkupAndKeepsTheRest)
{
    EXPECT_EQ(sendRequestBody("777123456", QString::fromUtf8("A & B < C > D \"é\"\r\nx")),
              QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <outgoing_message>"
                                "<dr_request>20</dr_request><text>A &amp; B &lt; C &gt; D "
                                "\"é\"\r\nx</text><recipient>777123456</recipient>"
                                "</outgoing_message>"));
    // Controls XML cannot carry are dropped; tab stays.
    EXPECT_EQ(sendRequestBody("123456789", QString("a\x01"
                                                   "b\tc\x1f")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <outgoing_message><dr_request>20"
              "</dr_request><text>ab\tc</text><recipient>123456789</recipient>"
              "</outgoing_message>");
}

// The result is the locale's short date followed by its long time, with no zone name. US English
// gives a 12-hour clock with AM/PM; Czech gives a 24-hour clock and a two-digit year.
TEST(RegionalDateTimeText, ShortDateAndLongTimeWithoutZone)
{
    const QDateTime when(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::LocalTime);
    {
        // Each locale is set inside its own block so the LocaleScope destructor brings back the C
        // locale when the block ends.
        LocaleScope czech(QLocale::Czech, QLocale::CzechRepublic);
        EXPECT_EQ(regionalDateTimeText(when), "31.01.24 23:59:59");
    }
    {
        LocaleScope english(QLocale::English, QLocale::UnitedStates);
        EXPECT_EQ(regionalDateTimeText(when), "1/31/24 11:59:59 PM");
    }
}

// parseReplyRoot returns the document element. A prolog that holds only comments or processing
// instructions gives a null element instead of an error. Empty, blank, plain, unclosed and
// two-root text throw Error.
TEST(ParseReplyRoot, BarePrologHasNoRootAndBrokenTextThrows)
{
    const struct
    {
        QString text;
        // A null pointer and the "!" marker share one field, so the loop below tests for null
        // before it compares against "!".
        const char* root;  // nullptr: no root element; "!": throws
    } rows[] = {
        {"<status><id>1</id></status>", "status"},
        {"<?xml version=\"1.0\"?><!-- c --><a/><!-- after -->", "a"},
        {"<?xml version=\"1.0\"?>", nullptr},
        {"<?xml version=\"1.0\"?><!-- status --><?pi x?>", nullptr},
        {"", "!"},
        {"   ", "!"},
        {"status", "!"},
        {"<status><id>1</id>", "!"},
        {"<a/><b/>", "!"},
    };
    for (const auto& row : rows) {
        // Each row gets a fresh document, because parseReplyRoot fills it and the element it
        // returns belongs to that document.
        QDomDocument document;
        if (row.root != nullptr && QLatin1String(row.root) == QLatin1String("!")) {
            EXPECT_THROW(parseReplyRoot(row.text, document), Error) << row.text.toStdString();
        } else if (row.root == nullptr) {
            EXPECT_TRUE(parseReplyRoot(row.text, document).isNull()) << row.text.toStdString();
        } else {
            EXPECT_EQ(parseReplyRoot(row.text, document).tagName(), QLatin1String(row.root));
        }
    }
}

// url() joins the base URL, a fixed path for each endpoint and a query. The credentials come first
// on the sender, receiver and info paths but last on the confirm paths. The id is percent-encoded
// as well, so "71&01" arrives as "71%2601".
TEST(GatewayClientUrl, QueryOrderAndEncodedCredentials)
{
    GatewayConfig config;
    // The base has no trailing slash and every target path starts with '/', so the two join
    // without a doubled slash.
    config.baseUrl = "https://gw.example:8443";
    // Login and password trimmed, then percent-encoded so "&", "#" and spaces arrive intact.
    const GatewayClient client(config, {QString::fromUtf8("  jan\t"), "p&s#w d+č", false});
    // In the expected query, '&' becomes %26, '#' %23, space %20 and '+' %2B. The non-ASCII letter
    // becomes its UTF-8 bytes, each percent-encoded. The tab and spaces around the login were
    // trimmed before encoding.
    const QByteArray c = "login=jan&password=p%26s%23w%20d%2B%C4%8D";
    const struct
    {
        GatewayEndpoint endpoint;
        QByteArray target;
    } rows[] = {
        {GatewayEndpoint::Send, "/apixml30/receiver?" + c + "&affiliate=12817"},
        {GatewayEndpoint::Credit, "/apixml30/info/credit?" + c},
        {GatewayEndpoint::DeliveryReport,
         "/apixml30/sender?" + c + "&act=get_delivery_report&id=71%2601"},
        {GatewayEndpoint::ConfirmDeliveryReport,
         "/apixml30/confirm?type=delivery_report&id=71%2601&" + c},
        {GatewayEndpoint::Incoming, "/apixml30/sender?" + c + "&query_incoming=1"},
        {GatewayEndpoint::ConfirmIncoming,
         "/apixml30/confirm?type=incoming_message&id=71%2601&" + c},
        {GatewayEndpoint::Unconfirmed, "/apixml30/sender?" + c +
                                           "&query_incoming=1&query_outgoing=1&query_delivery_"
                                           "report=1"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(client.url(row.endpoint, "71&01"), "https://gw.example:8443" + row.target);
    }
}

// With an empty store, fromSettings gives the default base URL and no CA file. The url and cafile
// keys of the gateway section override them. The timeouts come out as 15 s connect and 60 s total
// here, where the store sets no value for them.
TEST(GatewayConfig, FromSettings)
{
    SettingsStore store;
    EXPECT_EQ(GatewayConfig::fromSettings(store).baseUrl, GatewayConfig::kDefaultBaseUrl);
    EXPECT_TRUE(GatewayConfig::fromSettings(store).caFile.isEmpty());
    store.setValue("gateway", "url", "https://127.0.0.1:8443/");
    store.setValue("gateway", "cafile", "/tmp/ca.pem");
    const GatewayConfig config = GatewayConfig::fromSettings(store);
    // The trailing slash from the setting is dropped, so url() can append paths that start with
    // '/'.
    EXPECT_EQ(config.baseUrl, "https://127.0.0.1:8443");
    EXPECT_EQ(config.caFile, "/tmp/ca.pem");
    EXPECT_EQ(config.connectTimeout, std::chrono::seconds(15));
    EXPECT_EQ(config.totalTimeout, std::chrono::seconds(60));
}

// The local time where the clocks go forward is a valid calendar date and time: it names the
// moment one hour later in summer time, never NULL.
TEST(Caszbrany, TimeInTheSpringGapNamesAValidMoment)
{
    // TZ is saved so it can be restored at the end. qgetenv gives empty bytes both when TZ is
    // unset and when it is empty, and in both cases the variable ends up unset.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Prague");
    const struct
    {
        const char* stamp;
        QDateTime utc;
    } rows[] = {
        {"20240331023000", QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC)},
        {"20240331020000", QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC)},
        {"20240331015959", QDateTime(QDate(2024, 3, 31), QTime(0, 59, 59), Qt::UTC)},
        {"20240331030000", QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC)},
    };
    for (const auto& row : rows) {
        const QDateTime value = caszbrany(QString::fromLatin1(row.stamp));
        EXPECT_TRUE(value.isValid()) << row.stamp;
        EXPECT_EQ(value.toUTC(), row.utc) << row.stamp;
    }
    if (previous.isEmpty()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", previous);
    }
}

}  // namespace
}  // namespace zuvelo
