// The gateway simulator against real HTTPS clients: the executable through GatewaySimProcess,
// and the server class in-process where a test needs to stop it at a chosen moment.

#include "GatewaySimServer.h"
#include "SimText.h"
#include "common/GatewaySim.h"

#include <QDomDocument>
#include <QString>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using zuvelo::test::GatewaySimProcess;
using zuvelo::test::HttpResult;
using zuvelo::test::SimFault;

// Credentials of the default account, put into the query without percent-encoding; that works only
// while the login and password contain no characters that need encoding.
const std::string kCredentials =
    std::string("login=") + GatewaySimProcess::kLogin + "&password=" + GatewaySimProcess::kPassword;
// The headers a client sends with the XML send request; the server records them, and
// CredentialsWithUrlSpecialCharactersArriveIntact reads them back.
const std::vector<std::string> kXmlHeaders = {"Accept: */*", "Content-Type: text/xml"};

// A function-local static, so the process starts at first use and every GatewaySimTest shares it;
// tests that need other start options run their own GatewaySimProcess.
GatewaySimProcess& sim()
{
    static GatewaySimProcess process;  // one simulator for the whole suite, reset per test
    return process;
}

// The client's reading of a data reply: HTML character references decoded first.
std::string htmlDecode(const std::string& s)
{
    // Named references are tried before numeric ones. Only decimal "&#N;" is decoded, which is the
    // form SimText writes when refs is on.
    static const std::pair<const char*, const char*> names[] = {
        {"&amp;", "&"}, {"&apos;", "'"}, {"&gt;", ">"}, {"&lt;", "<"}, {"&quot;", "\""}};
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        bool done = false;
        for (const auto& [name, text] : names) {
            // string::compare clips the length at the end of the string, so a name that would run
            // past the end simply fails to match.
            if (!done && s.compare(i, std::strlen(name), name) == 0) {
                out += text;
                i += std::strlen(name);
                done = true;
            }
        }
        // A numeric reference needs at least one digit and a closing ';'. "&#269;" becomes č in
        // UTF-8, while "&#;" or "&#12" with no ';' are copied one character at a time.
        if (!done && s.compare(i, 2, "&#") == 0) {
            size_t j = i + 2;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                ++j;
            }
            if (j > i + 2 && j < s.size() && s[j] == ';') {
                // stoul stops at the ';', so only the digits after "&#" are read.
                zuvelo::sim::appendUtf8(out, static_cast<char32_t>(std::stoul(s.substr(i + 2))));
                i = j + 1;
                done = true;
            }
        }
        if (!done) {
            out += s[i++];
        }
    }
    return out;
}

// Root element of an XML text; a null element when it does not parse.
QDomElement parse(const std::string& xml)
{
    QDomDocument doc;
    // A failed parse returns a default QDomElement; the tests use its isNull() to assert that a
    // reply does not parse.
    if (!doc.setContent(QString::fromStdString(xml))) {
        return {};
    }
    return doc.documentElement();
}

// Text of the first child element with this name. It is empty when the child is missing or the
// parent is null, so a failed parse shows up as an empty-string mismatch.
std::string text(const QDomElement& parent, const char* name)
{
    return parent.firstChildElement(QString::fromLatin1(name)).text().toStdString();
}

// Keeps only the unreserved characters letters, digits, '-', '_', '.' and '~', and writes every
// other byte as uppercase %XX. Space, '+', '&', '=', '#' and '%' therefore survive the server's
// percentDecode, and ě (C4 9B) becomes "%C4%9B".
std::string percentEncode(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            // Four bytes hold "%XX" and its NUL.
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// The client's send request body.
std::string sendBody(const std::string& message, const std::string& number)
{
    // Escapes only &, < and >; quotes stay literal, which is valid in element text.
    std::string escaped;
    for (char c : message) {
        escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    }
    // CreditSendReportAndConfirm compares these exact bytes with the body the simulator recorded.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <outgoing_message><dr_request>20"
           "</dr_request><text>" +
           escaped + "</text><recipient>" + number + "</recipient></outgoing_message>";
}

// Posts to the receiver with affiliate=4711 after the credentials; the sent-message record reports
// it back as affiliate "4711".
HttpResult send(const std::string& message, const std::string& number = "+420777123456",
                const std::string& credentials = kCredentials)
{
    return sim().post("/apixml30/receiver?" + credentials + "&affiliate=4711",
                      sendBody(message, number), kXmlHeaders);
}

// extra has to begin with '&', because it is appended directly after the credentials.
HttpResult query(const std::string& path, const std::string& extra = {}, long timeoutMs = 30000)
{
    return sim().get(path + "?" + kCredentials + extra, timeoutMs);
}

// The timeout parameter lets fault tests stop waiting long before a delay or a hang ends.
HttpResult credit(long timeoutMs = 30000)
{
    return query("/apixml30/info/credit", {}, timeoutMs);
}

HttpResult report(const std::string& id)
{
    return query("/apixml30/sender", "&act=get_delivery_report&id=" + id);
}

HttpResult incoming()
{
    return query("/apixml30/sender", "&query_incoming=1");
}

HttpResult confirm(const std::string& type, const std::string& id)
{
    // Here the credentials come after type and id, so the server has to find them anywhere in the
    // query.
    return sim().get("/apixml30/confirm?type=" + type + "&id=" + id + "&" + kCredentials);
}

// Sends one message and returns its id from the data reply.
std::string sentId(const std::string& message = "Dobrý den",
                   const std::string& number = "123456789")
{
    // Parsed after HTML decoding, as a client reads it; an empty string comes back when the send
    // failed or answered with a status reply.
    const HttpResult r = send(message, number);
    return text(parse(htmlDecode(r.body)).firstChildElement("message"), "id");
}

std::string statusId(const HttpResult& r)
{
    // Status replies are parsed without decoding; their id holds the gateway code, such as "401"
    // or "400;1".
    return text(parse(r.body), "id");
}

class GatewaySimTest : public ::testing::Test
{
protected:
    // Resetting the shared process restores the account, queues, plans and faults, so each test
    // starts with the same credit and an empty log.
    void SetUp() override { sim().reset(); }
};

// --- Round trips ---------------------------------------------------------------------------

TEST_F(GatewaySimTest, CreditSendReportAndConfirm)
{
    const HttpResult before = credit();
    ASSERT_TRUE(before.ok()) << before.error;
    const QDomElement info = parse(before.body);
    // The default account has credit 100 and prices 1.10, 1.50 and 2.50, each printed with two
    // decimals.
    EXPECT_EQ(text(info, "credit"), "100.00");
    EXPECT_EQ(text(info, "price_cz_sms"), "1.10");
    EXPECT_EQ(text(info, "price_sk_sms"), "1.50");
    EXPECT_EQ(text(info, "price_other_sms"), "2.50");

    // The text holds non-ASCII letters and markup characters, so both the send decoding and the
    // reply escaping are exercised.
    const std::string message = "Oprava je hotová & <zaplaceno>";
    const HttpResult sent = send(message);
    ASSERT_EQ(sent.status, 200);
    // "messages" in the raw body marks a data reply rather than a status reply.
    ASSERT_NE(sent.body.find("messages"), std::string::npos);
    const QDomElement reply = parse(htmlDecode(sent.body));
    const QDomElement item = reply.firstChildElement("message");
    const std::string id = text(item, "id");
    // 100.00 minus the Czech price of 1.10 for the default +420 number.
    EXPECT_EQ(text(reply, "credit"), "98.90");
    EXPECT_EQ(text(item, "price"), "1.10");
    EXPECT_GT(id.size(), 3u);
    EXPECT_EQ(text(item, "send_at").size(), 14u);
    EXPECT_EQ(text(parse(credit().body), "credit"), "98.90");

    const auto messages = sim().sentMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, id);
    EXPECT_EQ(messages[0].text, message);
    EXPECT_EQ(messages[0].body, sendBody(message, "+420777123456"));
    EXPECT_EQ(messages[0].affiliate, "4711");

    // The default plan: not yet delivered, then delivered, which then stays.
    const std::pair<const char*, const char*> expected[] = {
        {"1000", "Čeká na doručení"}, {"1", "Doručeno"}, {"1", "Doručeno"}};
    // Each report query moves the message one step along its plan; once the plan runs out, its
    // last step repeats.
    for (const auto& [status, description] : expected) {
        const QDomElement r = parse(htmlDecode(report(id).body)).firstChildElement("message");
        EXPECT_EQ(text(r, "type"), "delivery_report");
        EXPECT_EQ(text(r, "id"), id);
        EXPECT_EQ(text(r, "status"), status);
        EXPECT_EQ(text(r, "description"), description);
        EXPECT_EQ(text(r, "delivery_timestamp").size(), 14u);
    }
    // Confirming a known id answers 200 and an unknown id 404, both as the id of a status reply
    // rather than as HTTP codes.
    EXPECT_EQ(statusId(confirm("delivery_report", id)), "200");
    EXPECT_EQ(statusId(confirm("delivery_report", "1234567")), "404");
    const auto confirmations = sim().confirmations();
    EXPECT_EQ(confirmations.deliveryReports, 1);
    EXPECT_EQ(confirmations.deliveryReportIds, std::vector<std::string>{id});
    EXPECT_TRUE(sim().sentMessages()[0].confirmed);
}

TEST_F(GatewaySimTest, IncomingQueueHandsOutTheFirstUnconfirmed)
{
    const std::string sent = sentId();
    // enqueueIncoming returns the new message's id and uses the sender +420777123456 that is
    // checked below.
    const std::string first = sim().enqueueIncoming("Kdy můžu přijít?");
    const std::string answer = sim().enqueueAnswer(sent, "Děkuji");

    for (int repeat = 0; repeat < 2; ++repeat) {  // unconfirmed: offered again
        const QDomElement m = parse(htmlDecode(incoming().body)).firstChildElement();
        EXPECT_EQ(text(m, "type"), "incoming_message");
        EXPECT_EQ(text(m, "id"), first);
        EXPECT_EQ(text(m, "text"), "Kdy můžu přijít?");
        EXPECT_EQ(text(m, "sender"), "+420777123456");
        EXPECT_EQ(text(m, "sent_at").size(), 14u);
        // The default batch of one hands out a single item, so no sibling follows it.
        EXPECT_TRUE(m.nextSibling().isNull());
    }
    EXPECT_EQ(statusId(confirm("incoming_message", first)), "200");
    const QDomElement m = parse(htmlDecode(incoming().body)).firstChildElement();
    EXPECT_EQ(text(m, "type"), "answer_message");
    EXPECT_EQ(text(m, "id"), answer);
    EXPECT_EQ(text(m, "in_reply_to"), sent);
    EXPECT_EQ(statusId(confirm("incoming_message", answer)), "200");
    // An answer that is already confirmed has left the queue, so confirming it again gives 404.
    EXPECT_EQ(statusId(confirm("incoming_message", answer)), "404");

    const HttpResult empty = incoming();
    EXPECT_NE(empty.body.find("messages"), std::string::npos);
    // An empty queue still gives a data reply, just one with no child items.
    EXPECT_TRUE(parse(htmlDecode(empty.body)).firstChild().isNull());
    EXPECT_EQ(sim().confirmations().incomingMessageIds, (std::vector<std::string>{first, answer}));

    // batch 5 raises the number of items per query, so both queued messages come back together.
    sim().setOptions({{"batch", "5"}});
    sim().enqueueIncoming("a");
    sim().enqueueIncoming("b");
    EXPECT_EQ(parse(htmlDecode(incoming().body)).childNodes().count(), 2);
}

TEST_F(GatewaySimTest, DumpListsEverythingUnconfirmed)
{
    const std::string a = sentId();
    const std::string b = sentId();
    const std::string in = sim().enqueueIncoming("Ahoj");
    // Confirming a's report makes a confirmed, so the dump lists neither its outgoing message nor
    // its report.
    ASSERT_EQ(statusId(confirm("delivery_report", a)), "200");
    const HttpResult r =
        query("/apixml30/sender", "&query_incoming=1&query_outgoing=1&query_delivery_report=1");
    std::vector<std::pair<std::string, std::string>> items;
    const QDomElement root = parse(htmlDecode(r.body));
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        items.emplace_back(text(e, "type"), text(e, "id"));
    }
    // Order expected: incoming messages first, then outgoing ones, then delivery reports.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"incoming_message", in}, {"outgoing_message", b}, {"delivery_report", b}};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(sim().confirmations().incomingMessages, 0);  // a dump confirms nothing
}

TEST_F(GatewaySimTest, DeliverySequencePerMessageWithDescriptionsAndTime)
{
    const std::string id = sentId();
    const std::string other = sentId();
    // This plan belongs to id alone and has a fixed time. Its first query yields no item, then
    // come 33 with its own description, 64 and 0 with the default descriptions, and 0 keeps
    // repeating.
    sim().setDeliverySequence("empty,33:Telefon je vypnutý,64,0", id, "20240131235959");
    EXPECT_TRUE(parse(htmlDecode(report(id).body)).firstChild().isNull());
    const std::pair<const char*, const char*> expected[] = {
        {"33", "Telefon je vypnutý"}, {"64", "Nedoručeno"}, {"0", "Doručeno"}, {"0", "Doručeno"}};
    for (const auto& [status, description] : expected) {
        const QDomElement r = parse(htmlDecode(report(id).body)).firstChildElement();
        EXPECT_EQ(text(r, "status"), status);
        EXPECT_EQ(text(r, "description"), description);
        EXPECT_EQ(text(r, "delivery_timestamp"), "20240131235959");
    }
    // other keeps the default plan, whose first step is 1000.
    EXPECT_EQ(text(parse(htmlDecode(report(other).body)).firstChildElement(), "status"), "1000");
    // A report for an unknown id answers with a 404 status reply.
    EXPECT_EQ(statusId(report("99999")), "404");
}

// --- Prices ----------------------------------------------------------------------------------

struct PriceCase
{
    // Recipient as the client writes it.
    const char* number;
    // Message length in characters; it decides the number of segments.
    std::size_t length;
    // Expected price, with two decimals.
    const char* price;
};

class PriceTest : public GatewaySimTest, public ::testing::WithParamInterface<PriceCase>
{};

TEST_P(PriceTest, ChargesByDestinationAndSegments)
{
    const PriceCase& c = GetParam();
    const HttpResult r = send(std::string(c.length, 'a'), c.number);
    EXPECT_EQ(text(parse(htmlDecode(r.body)).firstChildElement("message"), "price"), c.price)
        << r.body;
    ASSERT_EQ(sim().sentMessages().size(), 1u);
    EXPECT_EQ(sim().sentMessages()[0].price, c.price);
}

// Czech covers 9-digit numbers and +420 or 00420, Slovak +421 or 00421; a 10-digit number without
// a prefix counts as other. 160 characters make one segment, 161 to 306 two and 307 three, each a
// multiple of the Czech 1.10.
INSTANTIATE_TEST_SUITE_P(
    Destinations, PriceTest,
    ::testing::Values(PriceCase{"123456789", 10, "1.10"}, PriceCase{"+420123456789", 10, "1.10"},
                      PriceCase{"00420123456789", 10, "1.10"},
                      PriceCase{"+421123456789", 10, "1.50"},
                      PriceCase{"00421123456789", 10, "1.50"},
                      PriceCase{"+49123456789", 10, "2.50"}, PriceCase{"1234567890", 10, "2.50"},
                      PriceCase{"123456789", 160, "1.10"}, PriceCase{"123456789", 161, "2.20"},
                      PriceCase{"123456789", 306, "2.20"}, PriceCase{"123456789", 307, "3.30"}),
    [](const auto& info) {
        // Test names may hold only alphanumerics and '_', so '+' is replaced by 'P'.
        std::string number = info.param.number;
        std::replace(number.begin(), number.end(), '+', 'P');
        return "To" + number + "_" + std::to_string(info.param.length) + "Chars";
    });

TEST_F(GatewaySimTest, PriceListAndDecimalCommaAreConfigurable)
{
    // Prices accept either separator, and "3" has no decimals at all; the comma option also
    // changes how the credit is printed.
    sim().setPrices("0.9", "1,25", "3");
    sim().setOptions({{"decimal", "comma"}});
    const QDomElement info = parse(credit().body);
    EXPECT_EQ(text(info, "credit"), "100,00");
    EXPECT_EQ(text(info, "price_cz_sms"), "0,90");
    EXPECT_EQ(text(info, "price_sk_sms"), "1,25");
    EXPECT_EQ(text(info, "price_other_sms"), "3,00");
}

// --- Status replies ----------------------------------------------------------------------------

struct StatusCase
{
    // Name of the instantiated test.
    const char* name;
    // Changes state before the request, such as blocking the account or lowering the credit.
    std::function<void()> setup;
    std::function<HttpResult()> request;
    const char* id;
};

class StatusTest : public GatewaySimTest, public ::testing::WithParamInterface<StatusCase>
{};

TEST_P(StatusTest, AnswersTheGatewayCode)
{
    const StatusCase& c = GetParam();
    // Runs before the credit snapshot, so the snapshot reflects the changed state.
    c.setup();
    const std::string creditBefore = sim().credit();
    const HttpResult r = c.request();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.find("messages"), std::string::npos);  // never taken for a data reply
    const QDomElement root = parse(r.body);                 // parsed as it comes
    EXPECT_EQ(root.tagName(), "status");
    EXPECT_EQ(text(root, "id"), c.id);
    EXPECT_FALSE(text(root, "message").empty());
    // A refused request leaves no sent message and does not charge the credit.
    EXPECT_TRUE(sim().sentMessages().empty());
    EXPECT_EQ(sim().credit(), creditBefore);
}

// A shared no-op for cases that need no state change.
const auto kNoSetup = [] {};

// A suffix tells causes apart: "401;1" means blocked, "400;1" a bad number, "400;2" an empty or
// blank text. The credit 1.09 is one thousandth short of 1.10, and 200 characters are two
// segments, 2.20, which is more than 2.00.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusTest,
    ::testing::Values(
        StatusCase{"WrongPassword", kNoSetup,
                   [] { return sim().get("/apixml30/info/credit?login=zuvelo&password=x"); },
                   "401"},
        StatusCase{"WrongLoginOnSend", kNoSetup,
                   [] { return send("a", "123456789", "login=nobody&password=heslo123"); }, "401"},
        StatusCase{"MissingCredentials", kNoSetup,
                   [] { return sim().get("/apixml30/sender?query_incoming=1"); }, "401"},
        StatusCase{"Blocked", [] { sim().setBlocked(true); }, [] { return send("a"); }, "401;1"},
        StatusCase{"ShortNumber", kNoSetup, [] { return send("a", "12345678"); }, "400;1"},
        StatusCase{"HyphenatedNumber", kNoSetup, [] { return send("a", "123-456-789"); }, "400;1"},
        StatusCase{"NumberWithSpace", kNoSetup, [] { return send("a", "+420 777123456"); },
                   "400;1"},
        StatusCase{"EmptyText", kNoSetup, [] { return send(""); }, "400;2"},
        StatusCase{"BlankText", kNoSetup, [] { return send(" \r\n "); }, "400;2"},
        StatusCase{"NoCredit", [] { sim().setCredit("1.09"); }, [] { return send("a"); }, "402"},
        StatusCase{"SecondSegmentUnaffordable", [] { sim().setCredit("2.00"); },
                   [] { return send(std::string(200, 'a')); }, "402"},
        StatusCase{"SenderWithoutAction", kNoSetup, [] { return query("/apixml30/sender"); },
                   "400"},
        StatusCase{"UnknownAct", kNoSetup,
                   [] { return query("/apixml30/sender", "&act=delete_all"); }, "400"},
        StatusCase{"UnknownConfirmType", kNoSetup,
                   [] { return sim().get("/apixml30/confirm?type=x&id=1&" + kCredentials); },
                   "400"},
        StatusCase{"SendByGet", kNoSetup,
                   [] { return sim().get("/apixml30/receiver?" + kCredentials); }, "400"},
        StatusCase{"ReportOfUnknownId", kNoSetup, [] { return report("123456"); }, "404"},
        StatusCase{"GatewayError",
                   [] {
                       // A status fault on send answers with the injected gateway code in place of
                       // the real work.
                       sim().injectFault(
                           "send",
                           SimFault{.kind = "status", .id = "503", .message = "Chyba brány"});
                   },
                   [] { return send("a"); }, "503"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewaySimTest, CredentialsWithUrlSpecialCharactersArriveIntact)
{
    const std::string login = "servis brno";
    // The password holds '&', '#', '+', '%', '=' and a non-ASCII letter, each of which must be
    // percent-encoded to arrive intact.
    const std::string password = "p&ss#w+rd%ě=1";
    sim().setAccount(login, password, "10");
    const std::string credentials =
        "login=" + percentEncode(login) + "&password=" + percentEncode(password);

    ASSERT_EQ(send("Ahoj", "123456789", credentials).status, 200);
    const auto sent = sim().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].login, login);
    EXPECT_EQ(sent[0].password, password);
    // The recorded query is kept raw, still percent-encoded, with the affiliate after the
    // credentials.
    EXPECT_EQ(sent[0].query, credentials + "&affiliate=4711");
    const auto requests = sim().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].endpoint, "send");
    EXPECT_EQ(requests[0].accept, "*/*");
    EXPECT_EQ(requests[0].contentType, "text/xml");

    // Left unescaped, "&" splits the password and "+" reads as a space.
    EXPECT_EQ(statusId(send("Ahoj", "123456789", "login=servis+brno&password=" + password)), "401");
    // Here the account really contains '+', yet the unescaped query decodes to "a b" and "c d" and
    // does not match.
    sim().setAccount("a+b", "c+d", "10");
    EXPECT_EQ(statusId(send("Ahoj", "123456789", "login=a+b&password=c+d")), "401");
}

// --- Text encoding -------------------------------------------------------------------------------

class EncodingTest : public GatewaySimTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(EncodingTest, DataRepliesSurviveTheClientsDecoding)
{
    const std::string original = GetParam();
    sim().enqueueIncoming(original);
    const std::string body = incoming().body;
    // With references on (the default), every byte of a data reply is ASCII.
    for (unsigned char c : body) {
        ASSERT_LT(c, 0x80) << "non-ASCII goes out as character references";
    }
    // Decoding and then parsing has to give back the exact original, including markup, CR and a
    // character outside the BMP.
    EXPECT_EQ(text(parse(htmlDecode(body)).firstChildElement(), "text"), original);

    // With raw UTF-8 the bytes differ but the round trip has to give the same text.
    sim().setOptions({{"non_ascii", "utf8"}});
    EXPECT_EQ(text(parse(htmlDecode(incoming().body)).firstChildElement(), "text"), original);
}

// "&amp; &#269; &lt;" checks that text which already looks like references is not decoded on the
// way.
INSTANTIATE_TEST_SUITE_P(Texts, EncodingTest,
                         ::testing::Values("plain", "Příliš žluťoučký kůň úpěl ďábelské ódy",
                                           "a & b < c > d \"e\" 'f'", "&amp; &#269; &lt;",
                                           "dva\r\nřádky", "smajlík 😀", "ľ ô ŕ ä"));

TEST_F(GatewaySimTest, StatusRepliesParseBeforeDecoding)
{
    const HttpResult r = sim().get("/apixml30/info/credit?login=zuvelo&password=x");
    // Status replies use one level of escaping with references; ř is "&#345;", which the XML
    // parser decodes by itself.
    EXPECT_NE(r.body.find("&#345;"), std::string::npos);
    EXPECT_EQ(text(parse(r.body), "message"), "Neplatné přihlašovací jméno nebo heslo");
}

// --- Faults --------------------------------------------------------------------------------------

struct FaultCase
{
    // Test name suffix.
    const char* name;
    // Endpoint the fault is set on.
    const char* endpoint;
    SimFault fault;
    // The request that should meet the fault; it is repeated once afterwards.
    std::function<HttpResult()> request;
    // Checks the faulty reply.
    std::function<void(const HttpResult&)> check;
};

class FaultTest : public GatewaySimTest, public ::testing::WithParamInterface<FaultCase>
{};

TEST_P(FaultTest, AnswersAsConfiguredOnceThenNormally)
{
    const FaultCase& c = GetParam();
    // A queued message gives incoming replies some content, which Huge and NonUtf8 need.
    sim().enqueueIncoming("Dobrý den, čekám");
    sim().injectFault(c.endpoint, c.fault);
    // The fault is injected without times, and the second request below shows it has been used up.
    c.check(c.request());
    // Once only: the next answer is normal again, and the simulator is still well.
    const HttpResult next = c.request();
    EXPECT_TRUE(next.ok()) << next.error;
    EXPECT_EQ(next.status, 200);
    // The follow-up reply has to parse after decoding, which proves the server still answers
    // normally.
    EXPECT_FALSE(parse(htmlDecode(next.body)).isNull()) << next.body;
}

const auto kSend = [] { return send("Zpráva"); };
const auto kCredit = [] { return credit(); };
const auto kIncoming = [] { return incoming(); };
// A 400 ms timeout makes delay and hang faults end quickly as a client timeout.
const auto kShortCredit = [] { return credit(400); };

void expectNoMessage(const HttpResult&)
{
    EXPECT_TRUE(sim().sentMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FaultTest,
    ::testing::Values(
        FaultCase{"StatusReply",
                  "send",
                  {.kind = "status", .id = "503", .message = "Chyba brány"},
                  kSend,
                  [](const HttpResult& r) {
                      EXPECT_EQ(statusId(r), "503");
                      EXPECT_EQ(text(parse(r.body), "message"), "Chyba brány");
                      expectNoMessage(r);
                  }},
        FaultCase{"RawBody",
                  "credit",
                  {.kind = "body", .body = std::string("<x>ž\0y</x>", 11)},
                  kCredit,
                  [](const HttpResult& r) { EXPECT_EQ(r.body, std::string("<x>ž\0y</x>", 11)); }},
        FaultCase{"Malformed",
                  "incoming",
                  {.kind = "malformed"},
                  kIncoming,
                  [](const HttpResult& r) {
                      // malformed keeps HTTP 200 and the data-reply marker, but the decoded XML
                      // does not parse.
                      EXPECT_EQ(r.status, 200);
                      EXPECT_NE(r.body.find("messages"), std::string::npos);
                      EXPECT_TRUE(parse(htmlDecode(r.body)).isNull());
                  }},
        FaultCase{"EmptyBody",
                  "credit",
                  {.kind = "empty"},
                  kCredit,
                  [](const HttpResult& r) {
                      EXPECT_EQ(r.status, 200);
                      EXPECT_TRUE(r.body.empty());
                  }},
        FaultCase{"Http500",
                  "send",
                  {.kind = "http"},
                  kSend,
                  [](const HttpResult& r) {
                      EXPECT_EQ(r.status, 500);
                      expectNoMessage(r);
                  }},
        FaultCase{"Http404",
                  "incoming",
                  {.kind = "http", .http = 404},
                  kIncoming,
                  [](const HttpResult& r) { EXPECT_EQ(r.status, 404); }},
        FaultCase{"ShortDelay",
                  "send",
                  {.kind = "delay", .delayMs = 20},
                  kSend,
                  [](const HttpResult& r) {
                      EXPECT_EQ(r.status, 200);
                      EXPECT_EQ(sim().sentMessages().size(), 1u);
                  }},
        FaultCase{"DelayBeyondTheClientsPatience",
                  "credit",
                  {.kind = "delay", .delayMs = 20000},
                  kShortCredit,
                  [](const HttpResult& r) { EXPECT_EQ(r.curlCode, CURLE_OPERATION_TIMEDOUT); }},
        FaultCase{"Huge",
                  "incoming",
                  {.kind = "huge", .size = 3 << 20},
                  kIncoming,
                  [](const HttpResult& r) {
                      // The reply is padded to at least the requested size, while its first item
                      // still parses and carries the queued text.
                      EXPECT_GE(r.body.size(), 3u << 20);
                      const QDomElement m = parse(htmlDecode(r.body)).firstChildElement();
                      EXPECT_EQ(text(m, "text"), "Dobrý den, čekám");
                  }},
        FaultCase{"NonUtf8",
                  "incoming",
                  {.kind = "nonutf8"},
                  kIncoming,
                  [](const HttpResult& r) {
                      // nonutf8 declares windows-1250 and sends letters as single bytes, which do
                      // not decode as UTF-8.
                      EXPECT_NE(r.body.find("windows-1250"), std::string::npos);
                      EXPECT_NE(r.body.find("\xFD"), std::string::npos);  // ý
                      EXPECT_NE(zuvelo::sim::decodeUtf8(r.body).find(U'\uFFFD'),
                                std::u32string::npos);
                  }},
        FaultCase{"Hang",
                  "credit",
                  {.kind = "hang", .ms = 60000},
                  kShortCredit,
                  [](const HttpResult& r) { EXPECT_EQ(r.curlCode, CURLE_OPERATION_TIMEDOUT); }},
        FaultCase{
            "DropMidBody",
            "send",
            {.kind = "drop"},
            kSend,
            [](const HttpResult& r) {
                // drop announces the length and then closes early; libcurl may report either a
                // short transfer or a receive error.
                EXPECT_TRUE(r.curlCode == CURLE_PARTIAL_FILE || r.curlCode == CURLE_RECV_ERROR)
                    << r.curlCode << " " << r.error;
                EXPECT_EQ(sim().sentMessages().size(), 1u);  // accepted, reply lost
            }},
        FaultCase{"AnyEndpoint",
                  "any",
                  {.kind = "status", .id = "503", .message = "Údržba"},
                  kIncoming,
                  [](const HttpResult& r) { EXPECT_EQ(statusId(r), "503"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewaySimTest, FaultRepeatsAsOftenAsToldOrUntilCleared)
{
    // times 2 fails two requests, and the third is served normally.
    sim().injectFault("credit", {.kind = "http", .times = 2, .http = 503});
    EXPECT_EQ(credit().status, 503);
    EXPECT_EQ(credit().status, 503);
    EXPECT_EQ(credit().status, 200);

    // times 0 keeps the fault until it is cleared.
    sim().injectFault("credit", {.kind = "empty", .times = 0});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(credit().body.empty());
    }
    sim().clearFault("credit");
    EXPECT_FALSE(credit().body.empty());

    // An "any" fault covers endpoints that have none of their own, so credit falls to it.
    sim().injectFault("any", {.kind = "empty", .times = 0});
    sim().injectFault("send", {.kind = "http", .times = 0, .http = 502});
    EXPECT_EQ(send("a").status, 502);  // the endpoint's own fault comes first
    EXPECT_TRUE(credit().body.empty());
    // clearFaults removes the "any" fault and the endpoint fault together.
    sim().clearFaults();
    EXPECT_FALSE(credit().body.empty());
}

TEST_F(GatewaySimTest, ConfirmationFaultLeavesTheMessageQueued)
{
    const std::string id = sim().enqueueIncoming("Ahoj");
    // The fault is on the confirmation alone; the queue itself is untouched.
    sim().injectFault("confirm_incoming", {.kind = "http", .http = 500});
    EXPECT_EQ(confirm("incoming_message", id).status, 500);
    // Since the confirmation failed, the same message is offered again.
    EXPECT_EQ(text(parse(htmlDecode(incoming().body)).firstChildElement(), "id"), id);
    EXPECT_EQ(sim().confirmations().incomingMessages, 0);
}

// --- Update service ------------------------------------------------------------------------------

TEST_F(GatewaySimTest, UpdateServiceOffersAVersionAndServesItsFiles)
{
    // The start state already offers a version and a file list.
    const QDomElement offer = parse(sim().get("/data/varnok3/zuveloa.php").body);
    EXPECT_FALSE(text(offer, "verze").empty());
    EXPECT_FALSE(text(offer, "soubory").empty());

    // Holds NUL and 0xFF, so the file has to travel as bytes end to end.
    const std::string binary("MZ\0\x01\xFF payload", 13);
    sim().setUpdate("3.05.00.07", "Oprava tisku účtenek", "zuvelo.dll;čti mě.txt");
    sim().setUpdateFile("zuveloa.exe", binary);
    const QDomElement changed = parse(sim().get("/data/varnok3/zuveloa.php").body);
    EXPECT_EQ(text(changed, "verze"), "3.05.00.07");
    EXPECT_EQ(text(changed, "popis"), "Oprava tisku účtenek");
    EXPECT_EQ(text(changed, "soubory"), "zuvelo.dll;čti mě.txt");
    EXPECT_TRUE(changed.firstChildElement("sha256").isNull());  // only when told
    // The fourth argument adds the sha256 element.
    sim().setUpdate("3.05.00.07", "Oprava", "", "00ff");
    EXPECT_EQ(text(parse(sim().get("/data/varnok3/zuveloa.php").body), "sha256"), "00ff");
    const HttpResult file = sim().get("/data/varnok3/zuveloa.exe");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, binary);
    EXPECT_EQ(sim().get("/data/varnok3/missing.dll").status, 404);
    // An encoded "../" name is answered with 404, like any unknown file.
    EXPECT_EQ(sim().get("/data/varnok3/..%2Fsecret").status, 404);

    // An empty version gives an update document with no children.
    sim().setUpdate("", "", "");
    EXPECT_TRUE(parse(sim().get("/data/varnok3/zuveloa.php").body).firstChild().isNull());
}

// How an update file's body can travel: whole, without a length, chunked, or ending early.
struct TransferCase
{
    // Test name suffix.
    const char* name;
    // The transfer fault set on update_file.
    SimFault fault;
    bool complete;      // libcurl saw a regular end
    std::size_t bytes;  // of the body that arrived
    bool length;        // a Content-Length was announced
    bool chunked;
};

class TransferTest : public GatewaySimTest, public ::testing::WithParamInterface<TransferCase>
{};

TEST_P(TransferTest, SendsTheBodyAsTold)
{
    const TransferCase& c = GetParam();
    // Bytes i * 7 modulo 256 give a varied pattern, so a lost or moved byte changes the
    // comparison.
    std::string payload(1000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<char>(i * 7);
    }
    sim().setUpdateFile("data.bin", payload);
    sim().injectFault("update_file", c.fault);

    // The 1500 ms timeout ends the stall case, which would otherwise wait 60 s.
    const HttpResult result = sim().get("/data/varnok3/data.bin", 1500);
    EXPECT_EQ(result.ok(), c.complete) << result.curlCode << " " << result.error;
    EXPECT_EQ(result.body, payload.substr(0, c.bytes));
    std::string headers = result.headers;
    // Header names are case-insensitive, so they are lowercased before searching.
    std::transform(headers.begin(), headers.end(), headers.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(headers.find("content-length: 1000") != std::string::npos, c.length) << headers;
    EXPECT_EQ(headers.find("transfer-encoding: chunked") != std::string::npos, c.chunked)
        << headers;

    // The fault is used up, so the next download arrives whole.
    const HttpResult next = sim().get("/data/varnok3/data.bin");
    EXPECT_TRUE(next.ok()) << next.error;
    EXPECT_EQ(next.body, payload);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransferTest,
    ::testing::Values(
        // Without a length a cut body looks complete to the client: only the close ended it.
        TransferCase{"UnsizedWhole", {.kind = "unsized"}, true, 1000, false, false},
        TransferCase{"UnsizedCut", {.kind = "unsized", .cut = 300}, true, 300, false, false},
        TransferCase{"ChunkedWhole", {.kind = "chunked"}, true, 1000, false, true},
        TransferCase{"ChunkedCut", {.kind = "chunked", .cut = 300}, false, 300, false, true},
        TransferCase{"DropAt300", {.kind = "drop", .cut = 300}, false, 300, true, false},
        TransferCase{"DropAtNothing", {.kind = "drop", .cut = 0}, false, 0, true, false},
        TransferCase{"Stall", {.kind = "stall", .ms = 60000, .cut = 300}, false, 300, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Robustness ----------------------------------------------------------------------------------

TEST_F(GatewaySimTest, BadInputIsAnsweredAndNeverBreaksTheServer)
{
    // Each target pairs with its expected HTTP status: a broken query on a real endpoint still
    // gets 200 with a status reply, bad admin input 400, unknown paths 404.
    const std::pair<std::string, long> gets[] = {
        {"/apixml30/info/credit?%%%&&&===&login=%zz&password", 200},
        {"/apixml30/nowhere", 404},
        {"/admin/nonsense", 404},
        {"/admin/fault?endpoint=send&kind=bogus", 400},
        {"/admin/fault?endpoint=nowhere&kind=empty", 400},
        {"/admin/fault?endpoint=send&kind=http&http=99999", 400},
        {"/admin/fault?endpoint=send&kind=hang&ms=-5", 400},
        {"/admin/account?credit=abc", 400},
        {"/admin/account?blocked=maybe", 400},
        {"/admin/delivery?seq=1,,x", 400},
        {"/admin/delivery?seq=1&id=nosuch", 400},
        {"/admin/options?batch=0", 400},
        {"/admin/update-file?name=a/b", 400},
    };
    for (const auto& [target, status] : gets) {
        const HttpResult r = sim().get(target);
        EXPECT_TRUE(r.ok()) << target << ": " << r.error;
        EXPECT_EQ(r.status, status) << target << ": " << r.body;
    }
    // Invalid bytes with a NUL, unclosed elements, a missing text and an empty body each get a
    // status reply whose code starts with 400.
    const std::string bodies[] = {std::string("\xFF\xFE\0garbage", 10), "<outgoing_message><text>",
                                  "<outgoing_message><recipient>123456789</recipient>", ""};
    for (const std::string& body : bodies) {
        const HttpResult r = sim().post("/apixml30/receiver?" + kCredentials, body);
        EXPECT_EQ(r.status, 200);
        // Only the first three characters are compared, so "400", "400;1" and "400;2" all pass.
        EXPECT_EQ(text(parse(r.body), "id").substr(0, 3), "400");
    }
    EXPECT_EQ(zuvelo::test::httpsRequest(sim().baseUrl() + "/apixml30/info/credit", sim().caFile(),
                                         "DELETE")
                  .status,
              404);

    // Plain text on the TLS port.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(sim().port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Plain HTTP followed by the start of a TLS record, sent where the server expects a TLS
    // handshake; sizeof also sends the closing NUL.
    const char junk[] = "GET / HTTP/1.1\r\n\r\n\x16\x03\x01garbage";
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error
    // instead of a SIGPIPE.
    EXPECT_GT(::send(s, junk, sizeof junk, MSG_NOSIGNAL), 0);
    close(s);

    // After the junk connection, the server still serves and no message was created.
    EXPECT_EQ(credit().status, 200);
    EXPECT_TRUE(sim().sentMessages().empty());
}

// --- Certificates and processes ------------------------------------------------------------------

TEST(GatewaySimCertificates, AnotherCasCertificateIsRejected)
{
    // This process serves a certificate from another CA, which the suite's CA file cannot verify.
    GatewaySimProcess other(GatewaySimProcess::Options{.otherCa = true});
    const HttpResult r = other.get("/admin/state");
    EXPECT_EQ(r.curlCode, CURLE_PEER_FAILED_VERIFICATION) << r.error;
    // The same server passes with its own CA, so the CA alone made the difference.
    EXPECT_TRUE(zuvelo::test::httpsRequest(other.baseUrl() + "/admin/state",
                                           GatewaySimProcess::otherCaFile())
                    .ok());
    // The shared simulator is unaffected by the second process.
    EXPECT_TRUE(sim().get("/admin/state").ok());
}

TEST(GatewaySimProcessTest, OptionsAndScenarioShapeTheStartStateAndSurviveReset)
{
    // The pid in the name keeps parallel test runs from sharing the file.
    const auto scenario = std::filesystem::temp_directory_path() /
                          ("gateway-sim-scenario-" + std::to_string(getpid()) + ".txt");
    // A comment, a blank line, a call without "/admin/" and one with it; the lines are replayed at
    // every reset.
    std::ofstream(scenario) << "# demo\n\nincoming?text=Dobr%C3%BD+den&sender=%2B420603000000\n"
                               "/admin/options?batch=2\n";
    GatewaySimProcess process(GatewaySimProcess::Options{
        .args = {"--login", "servis", "--password", "tajne123", "--credit", "5", "--prices",
                 "1,2,3", "--delivery", "0:Hotovo", "--scenario", scenario.string()}});
    // The second round checks that reset brings back the start credit 5 and the scenario's message
    // after setCredit changed it.
    for (int round = 0; round < 2; ++round) {
        const HttpResult info = process.get("/apixml30/info/credit?login=servis&password=tajne123");
        EXPECT_EQ(text(parse(info.body), "credit"), "5.00");
        // "--prices 1,2,3" sets the other price to 3.00.
        EXPECT_EQ(text(parse(info.body), "price_other_sms"), "3.00");
        const QDomElement m = parse(htmlDecode(
            process.get("/apixml30/sender?login=servis&password=tajne123&query_incoming=1").body));
        EXPECT_EQ(text(m.firstChildElement(), "text"), "Dobrý den");
        EXPECT_EQ(text(m.firstChildElement(), "sender"), "+420603000000");
        process.setCredit("1");
        process.reset();
    }
    std::filesystem::remove(scenario);
    EXPECT_EQ(process.stop(), 0);  // SIGTERM ends it cleanly
}

TEST(GatewaySimProcessTest, BadOptionsEndTheProgramInsteadOfServing)
{
    // An unreadable credit value ends the program, and GatewaySimProcess reports that by throwing.
    EXPECT_THROW(GatewaySimProcess(GatewaySimProcess::Options{.args = {"--credit", "lots"}}),
                 std::runtime_error);
    EXPECT_THROW(GatewaySimProcess(GatewaySimProcess::Options{.args = {"--cert", "/nonexistent"}}),
                 std::runtime_error);
}

TEST(GatewaySimServerTest, StopCutsAHangingReplyShort)
{
    const std::string dir = ZUVELO_TEST_DATA_DIR "/sim/";
    // Default config, with the certificates taken from the test data directory.
    zuvelo::sim::GatewaySimServer server({}, dir + "server.pem", dir + "server.key");
    // start() with no arguments chooses the port and returns it.
    const int port = server.start();
    // Calls admin directly on the in-process state to hold credit replies for 600 s.
    server.state().admin("fault", {{"endpoint", "credit"}, {"kind", "hang"}, {"ms", "600000"}}, {});
    HttpResult result;
    // The client's own timeout is also 600 s, so only stop can end the request within the test.
    std::thread client([&] {
        result = zuvelo::test::httpsRequest(
            "https://127.0.0.1:" + std::to_string(port) + "/apixml30/info/credit?" + kCredentials,
            dir + "ca.pem", "GET", {}, {}, 600000);
    });
    // Stop only once the request is being held.
    while (server.state().admin("state", {}, {}).body.find("\"requests\":1") == std::string::npos) {
        // Busy-waits until the state reports one recorded request, that is, until the reply is
        // being held.
        std::this_thread::yield();
    }
    // stop has to cut the held reply short, or join below would wait for the hang.
    server.stop();
    client.join();
    // Any outcome passes except a complete 200 reply.
    EXPECT_FALSE(result.ok() && result.status == 200);
}

}  // namespace
