/*
 * Simulates the gateway's account and answers its requests: SimState keeps credentials, credit,
 * prices, sent and incoming messages, delivery plans, update files, faults and a request log, all
 * behind one mutex. endpointOf turns a path and query into an endpoint name, record logs the
 * request, and handle checks the credentials and dispatches to send, credit, report, messages or
 * confirm, each of which builds its XML reply by string concatenation. admin and adminLocked
 * change the same state for tests and answer in JSON. resetLocked restores the SimConfig values
 * and replays the scenario lines through adminLocked, and helpers called from handle or
 * adminLocked expect m_mutex to be held already.
 */
#include "SimState.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zuvelo::sim {

namespace {

const std::string kDeclaration(kXmlDeclaration);
const std::string kUnknownAction = "Neznámá akce";
const std::string kNotFound = "Zpráva nebyla nalezena";
const std::string kUpdatePrefix = "/data/varnok3/";

// Endpoint names the admin "fault" command accepts; any other name is rejected with a 400 before a
// fault is stored.
const char* const kEndpoints[] = {"send",   "credit",         "report",           "incoming",
                                  "dump",   "confirm_report", "confirm_incoming", "confirm",
                                  "sender", "update_info",    "update_file",      "any"};

std::string element(const std::string& name, const std::string& content)
{
    return "<" + name + ">" + content + "</" + name + ">";
}

// A key that is present but empty yields the empty string; the fallback is used only when the key
// is absent.
std::string param(const Params& params, const char* key, std::string fallback = {})
{
    const auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

// Only the exact value "1" counts, so "true" or "yes" in a query flag reads as false.
bool flag(const Params& params, const char* key)
{
    return param(params, key) == "1";
}

// Accepts exactly "1", "true", "0" or "false", case included; anything else throws, which
// adminLocked turns into a 400 reply.
bool parseBool(const std::string& text)
{
    if (text == "1" || text == "true") {
        return true;
    }
    if (text == "0" || text == "false") {
        return false;
    }
    throw std::invalid_argument("not a boolean: " + text);
}

// std::stoi allows leading whitespace and a sign, but the whole text must be consumed: "12x" stops
// after 2 of 3 characters and throws, while " 5" uses both characters and gives 5.
int parseInt(const std::string& text)
{
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        // Out-of-range and non-numeric text from std::stoi end up here, so every failure leaves
        // through the one invalid_argument below.
        used = 0;
    }
    if (used == 0 || used != text.size()) {
        throw std::invalid_argument("not a whole number: " + text);
    }
    return value;
}

// The text between <tag> and </tag> in the send request, empty when missing.
std::string inner(const std::string& xml, const std::string& tag)
{
    const std::string open = "<" + tag + ">";
    const size_t begin = xml.find(open);
    if (begin == std::string::npos) {
        return {};
    }
    // The closing tag is searched for only after the opening one; the first pair found wins, and a
    // missing close also gives the empty string.
    const size_t end = xml.find("</" + tag + ">", begin + open.size());
    return end == std::string::npos ? std::string{}
                                    : xml.substr(begin + open.size(), end - begin - open.size());
}

// The client's phone format test: at least 9 characters, digits and "+" only.
bool validNumber(const std::string& number)
{
    // "+" may stand at any position and any number of times; only length and character set are
    // tested.
    return number.size() >= 9 && std::all_of(number.begin(), number.end(), [](char c) {
               return (c >= '0' && c <= '9') || c == '+';
           });
}

// The client's destination classes, so that its estimate matches what is charged.
enum class Destination
{
    Cz,
    Sk,
    Other
};
// Length decides first and the prefix may appear anywhere in the number: any 9-character number is
// Cz, "+420777123456" (13 characters with "+420") is Cz, a 13-character number with "+421" is Sk,
// everything else is Other.
Destination destination(const std::string& number)
{
    const auto has = [&](const char* s) { return number.find(s) != std::string::npos; };
    const size_t n = number.size();
    if (n == 9 || (n == 13 && has("+420")) || (n == 14 && has("0420"))) {
        return Destination::Cz;
    }
    if ((n == 13 && has("+421")) || (n == 14 && has("0421"))) {
        return Destination::Sk;
    }
    return Destination::Other;
}

// SMS segments: UTF-16 units, a line break counted as CR LF; 160, then 153 per segment.
std::int64_t segments(const std::string& text)
{
    // Units are counted on decoded code points, so the byte length of the UTF-8 text does not
    // matter.
    std::size_t units = 0;
    char32_t previous = 0;
    for (char32_t c : decodeUtf8(text)) {
        // Code points from 0x10000 up take a surrogate pair, so they count twice.
        units += c >= 0x10000 ? 2 : 1;
        // A bare "\n" counts as 2 units; in "\r\n" the "\r" already counted 1 and the "\n" adds 1,
        // so both spellings of a line break cost the same.
        if (c == '\n' && previous != '\r') {
            ++units;
        }
        previous = c;
    }
    if (units == 0) {
        return 0;
    }
    // 160 units make 1 segment; 161 gives (160 / 153) + 1 = 2; 306 gives (305 / 153) + 1 = 2; 307
    // gives (306 / 153) + 1 = 3.
    return units <= 160 ? 1 : static_cast<std::int64_t>((units - 1) / 153 + 1);
}

// Returns an empty string when the text is only spaces, tabs, CR or LF, which send relies on to
// refuse a blank message.
std::string trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    return b == std::string::npos ? std::string{}
                                  : s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Fills in a report description by status range: below 0, 0 to 31, 33 to 63, up to 999, and 1000
// or more; 32 itself is in none of the first ranges and falls through to the text used below 1000.
std::string defaultDescription(int status)
{
    if (status < 0) {
        return "Stav neznámý";
    }
    if (status < 32) {
        return "Doručeno";
    }
    if (status > 32 && status < 64) {
        return "Dočasně nedoručeno, doručování pokračuje";
    }
    return status < 1000 ? "Nedoručeno" : "Čeká na doručení";
}

// Joins item(element) results with commas inside brackets; an empty range yields "[]".
template <typename Range, typename Fn>
std::string jsonArray(const Range& range, Fn item)
{
    std::string out = "[";
    for (const auto& element : range) {
        // out still holds just "[" before the first item, so a comma goes in front of each later
        // item only.
        out += (out.size() > 1 ? "," : "") + item(element);
    }
    return out + "]";
}

Reply json(std::string body, int status = 200)
{
    return Reply{status, std::move(body), "application/json"};
}

}  // namespace

// resetLocked runs without taking the mutex because the object is not yet shared; a failing
// scenario line throws out of the constructor.
SimState::SimState(SimConfig config) : m_config(std::move(config))
{
    resetLocked();
}

// Returns the empty string for any path not listed here, including an update file nested in a
// subdirectory.
std::string SimState::endpointOf(const std::string& path, const Params& params)
{
    if (path == "/apixml30/receiver") {
        return "send";
    }
    if (path == "/apixml30/info/credit") {
        return "credit";
    }
    if (path == "/apixml30/sender") {
        // An "act" parameter takes priority over the query flags; only "get_delivery_report" maps
        // to report, any other value to sender.
        if (params.count("act")) {
            return param(params, "act") == "get_delivery_report" ? "report" : "sender";
        }
        // Asking for outgoing messages or reports gives the full dump even when query_incoming is
        // also set; query_incoming alone gives the batched incoming endpoint.
        if (flag(params, "query_outgoing") || flag(params, "query_delivery_report")) {
            return "dump";
        }
        return flag(params, "query_incoming") ? "incoming" : "sender";
    }
    if (path == "/apixml30/confirm") {
        const std::string type = param(params, "type");
        return type == "delivery_report"    ? "confirm_report"
               : type == "incoming_message" ? "confirm_incoming"
                                            : "confirm";
    }
    // Checked before the generic file rule, which would otherwise also match this path and serve
    // it as update_file.
    if (path == kUpdatePrefix + "zuveloa.php") {
        return "update_info";
    }
    // The name after the prefix must be non-empty and contain no further "/", the same rule
    // update-file applies to stored names.
    if (path.size() > kUpdatePrefix.size() &&
        path.compare(0, kUpdatePrefix.size(), kUpdatePrefix) == 0 &&
        path.find('/', kUpdatePrefix.size()) == std::string::npos) {
        return "update_file";
    }
    return {};
}

// Stores the query already parsed so the admin "requests" dump can show login and password without
// parsing again.
void SimState::record(const std::string& endpoint, const GatewayRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back(Logged{endpoint, request, parseQuery(request.rawQuery)});
}

// Only forwards to m_faults under the mutex so HTTP threads and admin calls see the faults
// consistently.
std::optional<Fault> SimState::takeFault(const std::string& endpoint)
{
    std::lock_guard lock(m_mutex);
    return m_faults.take(endpoint);
}

// Gateway-level errors and confirmations still go out as HTTP 200; the gateway's own code travels
// in the id element, for example "401;1".
Reply SimState::statusReply(const std::string& id, const std::string& message) const
{
    return Reply{200, kDeclaration + "<status>" + element("id", xmlText(id, m_refs)) +
                          element("message", xmlText(message, m_refs)) + "</status>"};
}

// Parsing the query touches no shared state, so it happens before the lock is taken.
Reply SimState::handle(const std::string& endpoint, const GatewayRequest& request)
{
    const Params params = parseQuery(request.rawQuery);
    std::lock_guard lock(m_mutex);
    // The update service needs no login, so its endpoints are answered before the credential
    // check.
    if (endpoint == "update_info") {
        return updateInfo();
    }
    if (endpoint == "update_file") {
        return updateFile(request.path);
    }
    const auto login = params.find("login");
    const auto password = params.find("password");
    // A missing login or password fails the same way as a wrong one; this check runs before the
    // block check, so a blocked account with a wrong password still gets 401.
    if (login == params.end() || password == params.end() || login->second != m_login ||
        password->second != m_password) {
        return statusReply("401", "Neplatné přihlašovací jméno nebo heslo");
    }
    if (m_blocked) {
        return statusReply("401;1", "Účet je zablokován");
    }
    if (endpoint == "send") {
        return send(request, params);
    }
    if (endpoint == "credit") {
        return credit();
    }
    if (endpoint == "report") {
        return report(params);
    }
    if (endpoint == "incoming") {
        // The incoming endpoint hands out at most m_batch waiting messages, always from the front,
        // and removes none; the same ones repeat until confirm_incoming erases them.
        return messages(true, false, false, m_batch);
    }
    if (endpoint == "dump") {
        // The dump is not batched: the limit is the whole incoming list.
        return messages(flag(params, "query_incoming"), flag(params, "query_outgoing"),
                        flag(params, "query_delivery_report"), m_incoming.size());
    }
    if (endpoint == "confirm_report" || endpoint == "confirm_incoming") {
        return confirm(endpoint, params);
    }
    // Reached by the "sender" and plain "confirm" endpoints, which have no handler.
    return statusReply("400", kUnknownAction);
}

// Checks run in order: method and envelope, number, text, then credit, and nothing is charged or
// stored unless all pass.
Reply SimState::send(const GatewayRequest& request, const Params& params)
{
    if (request.method != "POST" || request.body.find("<outgoing_message>") == std::string::npos) {
        return statusReply("400", kUnknownAction);
    }
    Sent sent;
    // Both fields are cut out with inner before unescaping, so a missing tag gives an empty value
    // that the following checks refuse.
    sent.recipient = xmlUnescape(inner(request.body, "recipient"));
    sent.text = xmlUnescape(inner(request.body, "text"));
    if (!validNumber(sent.recipient)) {
        return statusReply("400;1", "Neplatné telefonní číslo");
    }
    if (trimmed(sent.text).empty()) {
        return statusReply("400;2", "Chybí text zprávy");
    }
    const Destination to = destination(sent.recipient);
    // The unit price comes from the destination class; for example a 9-character number with a
    // 170-unit text is 2 segments and costs twice the Cz price.
    const std::int64_t unit = to == Destination::Cz   ? m_priceCz
                              : to == Destination::Sk ? m_priceSk
                                                      : m_priceOther;
    const std::int64_t parts = segments(sent.text);
    sent.price = unit * parts;
    // A price exactly equal to the credit is allowed and leaves the credit at zero.
    if (sent.price > m_credit) {
        return statusReply("402", "Nedostatečný kredit");
    }
    m_credit -= sent.price;
    sent.id = std::to_string(m_nextSentId++);
    sent.sendAt = now();
    sent.request = request;
    sent.params = params;
    // The index is taken before push_back, so it equals the new element's position in m_sent.
    m_sentIndex[sent.id] = m_sent.size();
    m_sent.push_back(sent);
    const std::string message =
        element("id", sent.id) + element("recipient", dataText(sent.recipient, m_refs)) +
        element("price", amount(sent.price)) + element("parts", std::to_string(parts)) +
        element("send_at", sent.sendAt);
    // The reply carries the credit after this message was charged.
    return Reply{200, dataReply(element("credit", amount(m_credit)) + element("message", message))};
}

Reply SimState::credit() const
{
    return Reply{200, kDeclaration + "<info>" + element("credit", amount(m_credit)) +
                          element("price_cz_sms", amount(m_priceCz)) +
                          element("price_sk_sms", amount(m_priceSk)) +
                          element("price_other_sms", amount(m_priceOther)) + "</info>"};
}

// Each call hands out the next step of the message's plan, using the per-message plan when one was
// set by the delivery command and the shared one otherwise.
Reply SimState::report(const Params& params)
{
    const std::string id = param(params, "id");
    // A missing id is treated as an unknown action, not as an unknown message.
    if (id.empty()) {
        return statusReply("400", kUnknownAction);
    }
    Sent* const it = findSent(id);
    if (it == nullptr) {
        return statusReply("404", kNotFound);
    }
    const DeliveryPlan& plan = it->plan ? *it->plan : m_plan;
    // parsePlan always yields at least one step, so size() - 1 is safe; with the default "1000,1"
    // the first query gets 1000, the second 1, and every later one 1 again.
    const ReportStep& step = plan.steps[std::min(it->queries, plan.steps.size() - 1)];
    // The counter keeps growing past the last step, and the admin "sent" dump reports it as
    // report_queries.
    ++it->queries;
    // An "empty" step answers with <messages/>, as if no report were ready.
    return Reply{200, dataReply(step.empty ? std::string{} : reportItem(*it, step))};
}

// Read-only: unlike report, it never advances a message's query counter.
Reply SimState::messages(bool incoming, bool outgoing, bool reports,
                         std::size_t incomingLimit) const
{
    std::string items;
    // Incoming messages always come first, in the order they were added, followed by the sent
    // messages.
    for (std::size_t i = 0; incoming && i < std::min(incomingLimit, m_incoming.size()); ++i) {
        items += incomingItem(m_incoming[i]);
    }
    for (const Sent& sent : m_sent) {
        // A confirmed delivery report hides the message from both the outgoing list and the
        // reports.
        if (sent.confirmed) {
            continue;
        }
        if (outgoing) {
            items +=
                element("message", element("type", "outgoing_message") + element("id", sent.id) +
                                       element("recipient", dataText(sent.recipient, m_refs)) +
                                       element("text", dataText(sent.text, m_refs)) +
                                       element("price", amount(sent.price)) +
                                       element("send_at", sent.sendAt));
        }
        // The report last handed out, or the first one when none was asked for yet.
        const DeliveryPlan& plan = sent.plan ? *sent.plan : m_plan;
        // After two report queries with "1000,1", queries is 2 and this shows step 1, status 1;
        // with no query yet it shows step 0.
        const ReportStep& step =
            plan.steps[std::min(sent.queries > 0 ? sent.queries - 1 : 0, plan.steps.size() - 1)];
        if (reports && !step.empty) {
            items += reportItem(sent, step);
        }
    }
    return Reply{200, dataReply(items)};
}

// Any endpoint other than confirm_report is handled as confirm_incoming; handle only calls this
// with those two.
Reply SimState::confirm(const std::string& endpoint, const Params& params)
{
    const std::string id = param(params, "id");
    if (endpoint == "confirm_report") {
        Sent* const sent = findSent(id);
        if (sent == nullptr) {
            return statusReply("404", kNotFound);
        }
        // Confirming the same report again succeeds and appends the id a second time.
        sent->confirmed = true;
        m_confirmedReports.push_back(id);
    } else {
        const auto it = std::find_if(m_incoming.begin(), m_incoming.end(),
                                     [&](const Incoming& m) { return m.id == id; });
        if (it == m_incoming.end()) {
            return statusReply("404", kNotFound);
        }
        // The incoming message is removed, so confirming it again gives 404.
        m_incoming.erase(it);
        m_confirmedIncoming.push_back(id);
    }
    return statusReply("200", "Potvrzeno");
}

Reply SimState::updateInfo() const
{
    // The document declares its encoding, so its text goes out as plain UTF-8.
    std::string doc = kDeclaration + "<zuveloa>";
    const std::pair<const char*, const std::string*> fields[] = {{"verze", &m_updateVersion},
                                                                 {"popis", &m_updateDescription},
                                                                 {"soubory", &m_updateFiles},
                                                                 {"sha256", &m_updateSha256}};
    for (const auto& [name, value] : fields) {
        // Empty fields are left out, and they keep the fixed order verze, popis, soubory, sha256.
        if (!value->empty()) {
            doc += element(name, xmlText(*value, false));
        }
    }
    return Reply{200, doc + "</zuveloa>"};
}

Reply SimState::updateFile(const std::string& path) const
{
    // endpointOf only yields update_file for paths longer than the prefix, so substr here always
    // has a name to cut.
    const std::string name = path.substr(kUpdatePrefix.size());
    for (const auto& [file, content] : m_files) {
        if (file == name) {
            return Reply{200, content, "application/octet-stream"};
        }
    }
    return Reply{404, "not found\n", "text/plain"};
}

SimState::Sent* SimState::findSent(const std::string& id)
{
    const auto it = m_sentIndex.find(id);
    // The pointer stays valid only until m_sent grows; callers use it within one locked call in
    // which send does not run.
    return it == m_sentIndex.end() ? nullptr : &m_sent[it->second];
}

// No items gives a self-closing element instead of an empty pair.
std::string SimState::dataReply(const std::string& items) const
{
    return kDeclaration + (items.empty() ? "<messages/>" : element("messages", items));
}

std::string SimState::incomingItem(const Incoming& item) const
{
    std::string fields = element("type", dataText(item.type, m_refs)) +
                         element("id", dataText(item.id, m_refs)) +
                         element("sender", dataText(item.sender, m_refs)) +
                         element("recipient", dataText(item.recipient, m_refs)) +
                         element("text", dataText(item.text, m_refs)) +
                         element("sent_at", dataText(item.sentAt, m_refs));
    // in_reply_to is written only when set, which the admin incoming command also uses to choose
    // answer_message as the type.
    if (!item.inReplyTo.empty()) {
        fields += element("in_reply_to", dataText(item.inReplyTo, m_refs));
    }
    return element("message", fields);
}

std::string SimState::reportItem(const Sent& sent, const ReportStep& step) const
{
    const DeliveryPlan& plan = sent.plan ? *sent.plan : m_plan;
    // A description given after a colon in the delivery sequence wins over the default one chosen
    // by status.
    const std::string description =
        step.description.empty() ? defaultDescription(step.status) : step.description;
    return element("message",
                   element("type", "delivery_report") + element("id", sent.id) +
                       element("status", std::to_string(step.status)) +
                       element("description", dataText(description, m_refs)) +
                       element("delivery_timestamp",
                               dataText(plan.timestamp.empty() ? now() : plan.timestamp, m_refs)));
}

// Only gateway replies follow the decimal option; the admin JSON calls formatAmount directly
// instead.
std::string SimState::amount(std::int64_t thousandths) const
{
    return formatAmount(thousandths, m_decimalComma ? ',' : '.');
}

// A fixed clock set through the options command replaces the real time in send_at, sent_at and
// delivery timestamps.
std::string SimState::now() const
{
    return m_clock.empty() ? gatewayTimestamp(std::chrono::system_clock::now()) : m_clock;
}

// Parses items such as "1000,empty,5:late": a code before an optional colon, where "empty" marks a
// step that returns no report and the rest after the colon is the description.
SimState::DeliveryPlan SimState::parsePlan(const std::string& sequence,
                                           const std::string& timestamp)
{
    DeliveryPlan plan;
    plan.timestamp = timestamp;
    std::string rest = sequence;
    // The loop runs at least once, so an empty sequence yields one step from "" and parseInt
    // throws; a trailing comma, as in "1000,", adds no step.
    while (!rest.empty() || plan.steps.empty()) {
        const size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        // When no comma is left, rest is cleared and the loop ends after this item.
        rest = comma == std::string::npos ? std::string{} : rest.substr(comma + 1);
        ReportStep step;
        const size_t colon = item.find(':');
        // Only the code is trimmed, so "1000, 1" works, while the description after the colon
        // keeps its spaces.
        const std::string code = trimmed(item.substr(0, colon));
        if (code == "empty") {
            step.empty = true;
        } else {
            step.status = parseInt(code);
        }
        if (colon != std::string::npos) {
            step.description = item.substr(colon + 1);
        }
        plan.steps.push_back(step);
    }
    return plan;
}

// Takes the mutex so tests and HTTP admin calls do not interleave with gateway requests.
Reply SimState::admin(const std::string& command, const Params& params, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    return adminLocked(command, params, body);
}

// Every known command except those that return their own JSON falls through to a snapshot of the
// state; any exception from parsing becomes a 400 with its message, and an unknown command gets
// 404.
Reply SimState::adminLocked(const std::string& command, const Params& params,
                            const std::string& body)
{
    const auto has = [&](const char* key) { return params.count(key) > 0; };
    try {
        if (command == "reset") {
            resetLocked();
        } else if (command == "state") {
        } else if (command == "account") {
            // Credit and blocked are parsed before any field changes, so a bad value leaves the
            // whole account untouched.
            const std::int64_t newCredit =
                has("credit") ? parseAmount(param(params, "credit")) : m_credit;
            const bool blocked = has("blocked") ? parseBool(param(params, "blocked")) : m_blocked;
            m_login = param(params, "login", m_login);
            m_password = param(params, "password", m_password);
            m_credit = newCredit;
            m_blocked = blocked;
        } else if (command == "prices") {
            // All three prices are parsed before any is assigned, so a bad "other" keeps cz and sk
            // unchanged too.
            const std::int64_t cz = has("cz") ? parseAmount(param(params, "cz")) : m_priceCz;
            const std::int64_t sk = has("sk") ? parseAmount(param(params, "sk")) : m_priceSk;
            m_priceOther = has("other") ? parseAmount(param(params, "other")) : m_priceOther;
            m_priceCz = cz;
            m_priceSk = sk;
        } else if (command == "options") {
            // Options are checked and applied one after another, so a valid batch is kept even if
            // a later option in the same call is rejected.
            if (has("batch")) {
                const int batch = parseInt(param(params, "batch"));
                if (batch < 1) {
                    throw std::invalid_argument("batch must be at least 1");
                }
                m_batch = static_cast<std::size_t>(batch);
            }
            if (has("decimal")) {
                const std::string d = param(params, "decimal");
                if (d != "point" && d != "comma") {
                    throw std::invalid_argument("decimal is point or comma");
                }
                m_decimalComma = d == "comma";
            }
            if (has("non_ascii")) {
                const std::string n = param(params, "non_ascii");
                if (n != "refs" && n != "utf8") {
                    throw std::invalid_argument("non_ascii is refs or utf8");
                }
                m_refs = n == "refs";
            }
            // Passing clock with an empty value switches back to the real time.
            m_clock = param(params, "clock", m_clock);
        } else if (command == "incoming") {
            Incoming item;
            // A reply-to id turns the default type into answer_message; an explicit type overrides
            // both.
            item.inReplyTo = param(params, "in_reply_to");
            item.type = param(params, "type",
                              item.inReplyTo.empty() ? "incoming_message" : "answer_message");
            item.id = param(params, "id");
            // Automatic ids come from a counter that resetLocked leaves alone, so they keep
            // counting across resets.
            if (item.id.empty()) {
                item.id = std::to_string(m_nextIncomingId++);
            }
            item.text = param(params, "text", "Dobrý den, je oprava hotová?");
            item.sender = param(params, "sender", "+420777123456");
            item.recipient = param(params, "recipient", "+420736000111");
            item.sentAt = param(params, "sent_at", now());
            m_incoming.push_back(item);
            return json("{\"id\":" + jsonString(item.id) + "}");
        } else if (command == "delivery") {
            // The sequence is parsed first, so a bad sequence fails with 400 before either plan is
            // replaced.
            DeliveryPlan plan = parsePlan(param(params, "seq"), param(params, "timestamp"));
            const std::string id = param(params, "id");
            // Without an id the shared plan changes, which affects every message that has no plan
            // of its own.
            if (id.empty()) {
                m_plan = std::move(plan);
            } else {
                Sent* const sent = findSent(id);
                if (sent == nullptr) {
                    throw std::invalid_argument("no sent message " + id);
                }
                sent->plan = std::move(plan);
                // The query counter restarts so the new sequence is served from its first step.
                sent->queries = 0;
            }
        } else if (command == "fault") {
            const std::string endpoint = param(params, "endpoint");
            // The name must be one of kEndpoints; any other value, including an empty one, throws.
            if (std::none_of(std::begin(kEndpoints), std::end(kEndpoints),
                             [&](const char* e) { return endpoint == e; })) {
                throw std::invalid_argument("unknown endpoint: " + endpoint);
            }
            // kind=none removes that endpoint's fault; any other kind is built by
            // Fault::fromParams from the query and body.
            if (param(params, "kind") == "none") {
                m_faults.clear(endpoint);
            } else {
                m_faults.set(endpoint, Fault::fromParams(params, body));
            }
        } else if (command == "clear-faults") {
            m_faults.clearAll();
        } else if (command == "update") {
            m_updateVersion = param(params, "version", m_updateVersion);
            m_updateDescription = param(params, "description", m_updateDescription);
            m_updateFiles = param(params, "files", m_updateFiles);
            m_updateSha256 = param(params, "sha256", m_updateSha256);
        } else if (command == "update-file") {
            const std::string name = param(params, "name");
            // Names containing "/" are refused because updateFile can only serve names directly
            // under the update prefix.
            if (name.empty() || name.find('/') != std::string::npos) {
                throw std::invalid_argument("bad file name: " + name);
            }
            // A text parameter wins over the request body, even when the text is empty.
            const std::string content = has("text") ? param(params, "text") : body;
            // An existing file of the same name is removed first, so a replaced file moves to the
            // end of the list.
            std::erase_if(m_files, [&](const auto& f) { return f.first == name; });
            m_files.emplace_back(name, content);
        } else if (command == "sent") {
            // One JSON object per sent message, in sending order, including credentials and raw
            // query and body as both text and base64.
            return json(jsonArray(m_sent, [](const Sent& s) {
                return "{\"id\":" + jsonString(s.id) + ",\"recipient\":" + jsonString(s.recipient) +
                       ",\"text\":" + jsonString(s.text) +
                       ",\"price\":" + jsonString(formatAmount(s.price)) +
                       ",\"send_at\":" + jsonString(s.sendAt) +
                       ",\"login\":" + jsonString(param(s.params, "login")) +
                       ",\"password\":" + jsonString(param(s.params, "password")) +
                       ",\"affiliate\":" + jsonString(param(s.params, "affiliate")) +
                       ",\"query\":" + jsonString(s.request.rawQuery) +
                       ",\"query_b64\":" + jsonString(base64(s.request.rawQuery)) +
                       ",\"body_b64\":" + jsonString(base64(s.request.body)) +
                       ",\"report_queries\":" + std::to_string(s.queries) +
                       ",\"confirmed\":" + (s.confirmed ? "true" : "false") + "}";
            }));
        } else if (command == "requests") {
            // Lists every logged request since the last reset, in arrival order.
            return json(jsonArray(m_log, [](const Logged& l) {
                const GatewayRequest& r = l.request;
                return "{\"endpoint\":" + jsonString(l.endpoint) +
                       ",\"method\":" + jsonString(r.method) + ",\"path\":" + jsonString(r.path) +
                       ",\"query\":" + jsonString(r.rawQuery) +
                       ",\"query_b64\":" + jsonString(base64(r.rawQuery)) +
                       ",\"login\":" + jsonString(param(l.params, "login")) +
                       ",\"password\":" + jsonString(param(l.params, "password")) +
                       ",\"accept\":" + jsonString(r.accept) +
                       ",\"content_type\":" + jsonString(r.contentType) +
                       ",\"body_b64\":" + jsonString(base64(r.body)) + "}";
            }));
        } else if (command == "confirmations") {
            // Counts include repeated confirmations of the same report, since each one was
            // appended.
            return json("{\"delivery_report\":" + std::to_string(m_confirmedReports.size()) +
                        ",\"incoming_message\":" + std::to_string(m_confirmedIncoming.size()) +
                        ",\"delivery_report_ids\":" + jsonArray(m_confirmedReports, jsonString) +
                        ",\"incoming_message_ids\":" + jsonArray(m_confirmedIncoming, jsonString) +
                        "}");
        } else {
            return json("{\"error\":" + jsonString("unknown admin command: " + command) + "}", 404);
        }
    } catch (const std::exception& e) {
        return json("{\"error\":" + jsonString(e.what()) + "}", 400);
    }
    // Commands without their own reply, "state" among them, answer with the current state.
    return json(stateJson());
}

// Amounts here use formatAmount without a separator argument, independent of the decimal option.
std::string SimState::stateJson() const
{
    return "{\"login\":" + jsonString(m_login) + ",\"password\":" + jsonString(m_password) +
           ",\"credit\":" + jsonString(formatAmount(m_credit)) +
           ",\"blocked\":" + (m_blocked ? "true" : "false") +
           ",\"price_cz\":" + jsonString(formatAmount(m_priceCz)) +
           ",\"price_sk\":" + jsonString(formatAmount(m_priceSk)) +
           ",\"price_other\":" + jsonString(formatAmount(m_priceOther)) +
           ",\"batch\":" + std::to_string(m_batch) +
           ",\"decimal\":" + jsonString(m_decimalComma ? "comma" : "point") +
           ",\"non_ascii\":" + jsonString(m_refs ? "refs" : "utf8") +
           ",\"clock\":" + jsonString(m_clock) + ",\"sent\":" + std::to_string(m_sent.size()) +
           ",\"incoming_waiting\":" + std::to_string(m_incoming.size()) +
           ",\"requests\":" + std::to_string(m_log.size()) + "}";
}

// Caller must hold m_mutex, except from the constructor; it restores every setting and list from
// m_config and the built-in update files, then replays the scenario.
void SimState::resetLocked()
{
    m_login = m_config.login;
    m_password = m_config.password;
    m_credit = parseAmount(m_config.credit);
    m_priceCz = parseAmount(m_config.priceCz);
    m_priceSk = parseAmount(m_config.priceSk);
    m_priceOther = parseAmount(m_config.priceOther);
    m_blocked = false;
    m_batch = 1;
    m_decimalComma = false;
    m_refs = true;
    m_clock.clear();
    m_plan = parsePlan(m_config.delivery, {});
    m_sent.clear();
    m_sentIndex.clear();
    m_incoming.clear();
    m_log.clear();
    m_confirmedReports.clear();
    m_confirmedIncoming.clear();
    m_faults.clearAll();
    m_updateVersion = "3.02.00.00";
    m_updateDescription = "Nová verze: opravy chyb a rychlejší historie.";
    m_updateFiles = "readme.txt";
    m_updateSha256.clear();
    m_files = {{"zuveloa.exe", "zuvelo update test payload\n"},
               {"zuveloa", "zuvelo update test payload\n"},
               {"readme.txt", "zuvelo 3.02.00.00\n"}};
    // Each scenario line runs through adminLocked on the state just reset, in the order given.
    for (const std::string& line : m_config.scenario) {
        // "/admin/" is 7 characters, so "/admin/prices?cz=2" becomes "prices?cz=2", command
        // "prices" with cz=2.
        std::string call = line.rfind("/admin/", 0) == 0 ? line.substr(7) : line;
        const size_t question = call.find('?');
        // A reset line would call resetLocked again, which would replay the same scenario without
        // end.
        if (call.substr(0, question) == "reset") {
            throw std::invalid_argument("a scenario cannot reset itself");
        }
        const Reply reply = adminLocked(
            call.substr(0, question),
            question == std::string::npos ? Params{} : parseQuery(call.substr(question + 1)), {});
        // adminLocked reports errors as non-200 replies, so they are turned back into an exception
        // here; through the admin reset command it becomes a 400, from the constructor it
        // propagates.
        if (reply.httpStatus != 200) {
            throw std::invalid_argument("scenario line \"" + line + "\": " + reply.body);
        }
    }
}

}  // namespace zuvelo::sim
