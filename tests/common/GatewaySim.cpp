/*
 * Starts the gateway-sim binary as a child process, learns its port from the first line the child
 * writes to a pipe on its stdout, and then talks to it over HTTPS through libcurl, trusting only
 * the test CA. Every control call goes through admin, which builds "/admin/<command>" with
 * percent-encoded query parameters, sends a POST only when there is a body, and throws on anything
 * but a 200 reply. The setters build those parameter maps, and the readers parse the JSON replies
 * into the structs of GatewaySim.h, decoding base64 fields byte for byte. The child runs until
 * stop or the destructor ends it and closes the pipe.
 */
#include "GatewaySim.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zuvelo::test {

namespace {

// libcurl write and header callback: appends each chunk to the std::string given as user data and
// reports every byte as consumed, because returning less makes libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Percent-encodes every byte except letters, digits and "-_.~", with upper-case hex; a space 0x20
// gives c >> 4 = 2 and c & 15 = 0, so "%20", and each byte of a multi-byte UTF-8 character gets
// its own triplet.
std::string encode(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QJsonDocument parseJson(const std::string& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError) {
        // Only the first 200 characters of the reply go into the message, so a failing test shows
        // what came back without flooding the output.
        throw std::runtime_error("gateway-sim answered no JSON: " + text.substr(0, 200));
    }
    return doc;
}

std::string str(const QJsonObject& o, const char* key)
{
    // A missing or non-string key yields an empty string, not an error.
    return o.value(QLatin1String(key)).toString().toStdString();
}

std::string bytes(const QJsonObject& o, const char* key)
{
    // Base64 in the JSON lets raw bytes, including ones that are not valid UTF-8, come back
    // unchanged.
    return QByteArray::fromBase64(o.value(QLatin1String(key)).toString().toLatin1()).toStdString();
}

std::vector<std::string> strings(const QJsonObject& o, const char* key)
{
    std::vector<std::string> out;
    for (const auto& v : o.value(QLatin1String(key)).toArray()) {
        out.push_back(v.toString().toStdString());
    }
    return out;
}

// The folder holding the simulator's certificate and key pairs and the CA files.
const std::string kDataDir = ZUVELO_TEST_DATA_DIR "/sim/";

}  // namespace

HttpResult httpsRequest(const std::string& url, const std::string& caFile,
                        const std::string& method, const std::string& body,
                        const std::vector<std::string>& headers, long timeoutMs)
{
    static std::once_flag once;
    // curl_global_init must run before any handle exists and must not run concurrently, so
    // call_once guards it across threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpResult result;
    // The handle and the header list are freed by their deleters on every return path.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list(nullptr, &curl_slist_free_all);
    for (const std::string& h : headers) {
        // Appending returns the list's new head, so ownership is released for the call and taken
        // back by reset.
        list.reset(curl_slist_append(list.release(), h.c_str()));
    }
    // libcurl writes its failure text here; it stays empty on success, so result.error is "" then.
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);  // the test CA alone
    // Without signals libcurl times out without SIGALRM, which matters in a multi-threaded test
    // process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &result.headers);
    if (list) {
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    }
    // POST passes the body with an explicit size so bytes after a NUL are still sent; any method
    // other than GET or POST goes out as a custom verb with no body.
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    } else if (method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    result.curlCode = curl_easy_perform(c);
    // Stays 0 when the connection or TLS handshake failed before any response.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    result.error = error;
    return result;
}

GatewaySimProcess::GatewaySimProcess() : GatewaySimProcess(Options{}) {}

GatewaySimProcess::GatewaySimProcess(Options options)
{
    const std::string binary = ZUVELO_BIN_DIR "/gateway-sim";
    // otherCa wins over otherName; with only otherName set the child gets "--cert
    // .../sim/other-name.pem --key .../sim/other-name.key".
    const std::string prefix = kDataDir + (options.otherCa     ? "other-server"
                                           : options.otherName ? "other-name"
                                                               : "server");
    // "--port 0" leaves the choice of port to the child, which is why the port has to be read back
    // from its output.
    std::vector<std::string> args = {binary,  "--port",       "0", "--cert", prefix + ".pem",
                                     "--key", prefix + ".key"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must live until posix_spawn has copied them.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both ends out of other children; the dup2 action still gives this child the
    // write end as its stdout, since dup2 clears the flag on the new descriptor.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int spawned =
        posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so a read sees end of file when the child exits, instead of
    // waiting forever.
    close(fds[1]);
    m_stdout = fds[0];
    if (spawned != 0) {
        // Marks the process as absent so stop and the destructor do nothing.
        m_pid = -1;
        close(m_stdout);
        throw std::runtime_error("cannot start " + binary);
    }

    // The first line is "listening on <port>"; give up after 20 s.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each poll waits only the time left to the deadline; a timeout, a poll error or end of file
    // stops the child and throws with whatever was read.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{m_stdout, POLLIN, 0};
        char buf[256];
        ssize_t n = 0;
        if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0 ||
            (n = read(m_stdout, buf, sizeof buf)) <= 0) {
            stop();
            throw std::runtime_error("gateway-sim did not report its port; output: " + line);
        }
        line.append(buf, static_cast<size_t>(n));
    }
    const std::string prefixText = "listening on ";
    // rfind at position 0 is a starts-with test.
    if (line.rfind(prefixText, 0) != 0) {
        stop();
        throw std::runtime_error("unexpected gateway-sim output: " + line);
    }
    // stoi reads the leading digits and stops at the newline: "listening on 41234\n" gives 41234;
    // anything after the first line is ignored.
    m_port = std::stoi(line.substr(prefixText.size()));
}

GatewaySimProcess::~GatewaySimProcess()
{
    stop();
}

int GatewaySimProcess::stop()
{
    // Returns -1 when the child never started or was already stopped, so stop followed by the
    // destructor is harmless.
    if (m_pid <= 0) {
        return -1;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    // Polls up to 1000 times at 10 ms, about 10 s, for the child to exit after SIGTERM before
    // killing it.
    for (int i = 0; i < 1000 && (done = waitpid(m_pid, &status, WNOHANG)) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    if (m_stdout >= 0) {
        close(m_stdout);
        m_stdout = -1;
    }
    // A child ended by a signal gives 128 plus its number, so one killed by SIGKILL (9) reports
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string GatewaySimProcess::baseUrl() const
{
    return "https://127.0.0.1:" + std::to_string(m_port);
}

std::string GatewaySimProcess::caFile()
{
    return kDataDir + "ca.pem";
}

std::string GatewaySimProcess::otherCaFile()
{
    return kDataDir + "other-ca.pem";
}

HttpResult GatewaySimProcess::get(const std::string& target, long timeoutMs) const
{
    return httpsRequest(baseUrl() + target, caFile(), "GET", {}, {}, timeoutMs);
}

HttpResult GatewaySimProcess::post(const std::string& target, const std::string& body,
                                   const std::vector<std::string>& headers, long timeoutMs) const
{
    return httpsRequest(baseUrl() + target, caFile(), "POST", body, headers, timeoutMs);
}

std::string GatewaySimProcess::admin(const std::string& command,
                                     const std::map<std::string, std::string>& params,
                                     const std::string& body) const
{
    // Parameters follow std::map key order, the first after '?' and the rest after '&':
    // {{"credit","5"},{"blocked","0"}} gives "/admin/account?blocked=0&credit=5".
    std::string url = baseUrl() + "/admin/" + command;
    char separator = '?';
    for (const auto& [key, value] : params) {
        url += separator + encode(key) + "=" + encode(value);
        separator = '&';
    }
    // Not as a form: the server caps form bodies at a few kilobytes.
    const HttpResult r = httpsRequest(url, caFile(), body.empty() ? "GET" : "POST", body,
                                      {"Content-Type: application/octet-stream"});
    // Both a transport failure and a non-200 status throw, carrying libcurl's error text, the
    // status and the reply body.
    if (!r.ok() || r.status != 200) {
        throw std::runtime_error("gateway-sim admin " + command + " failed: " + r.error + " " +
                                 std::to_string(r.status) + " " + r.body);
    }
    return r.body;
}

void GatewaySimProcess::reset() const
{
    admin("reset");
}

void GatewaySimProcess::setAccount(const std::string& login, const std::string& password,
                                   const std::string& credit, bool blocked) const
{
    admin("account", {{"login", login},
                      {"password", password},
                      {"credit", credit},
                      {"blocked", blocked ? "1" : "0"}});
}

void GatewaySimProcess::setCredit(const std::string& credit) const
{
    admin("account", {{"credit", credit}});
}

void GatewaySimProcess::setBlocked(bool blocked) const
{
    admin("account", {{"blocked", blocked ? "1" : "0"}});
}

void GatewaySimProcess::setPrices(const std::string& cz, const std::string& sk,
                                  const std::string& other) const
{
    admin("prices", {{"cz", cz}, {"sk", sk}, {"other", other}});
}

void GatewaySimProcess::setOptions(const std::map<std::string, std::string>& options) const
{
    admin("options", options);
}

std::string GatewaySimProcess::credit() const
{
    return str(parseJson(admin("state")).object(), "credit");
}

std::string GatewaySimProcess::enqueueIncoming(
    const std::string& text, const std::map<std::string, std::string>& extra) const
{
    // A copy of extra, so the text argument overrides any "text" entry in it.
    auto params = extra;
    params["text"] = text;
    return str(parseJson(admin("incoming", params)).object(), "id");
}

std::string GatewaySimProcess::enqueueAnswer(const std::string& inReplyTo, const std::string& text,
                                             const std::map<std::string, std::string>& extra) const
{
    auto params = extra;
    // Goes through the incoming command with in_reply_to added, which overrides an in_reply_to
    // entry in extra.
    params["in_reply_to"] = inReplyTo;
    return enqueueIncoming(text, params);
}

void GatewaySimProcess::setDeliverySequence(const std::string& sequence,
                                            const std::string& messageId,
                                            const std::string& timestamp) const
{
    std::map<std::string, std::string> params = {{"seq", sequence}};
    // Empty messageId or timestamp is left out of the query rather than sent empty.
    if (!messageId.empty()) {
        params["id"] = messageId;
    }
    if (!timestamp.empty()) {
        params["timestamp"] = timestamp;
    }
    admin("delivery", params);
}

void GatewaySimProcess::injectFault(const std::string& endpoint, const SimFault& fault) const
{
    std::map<std::string, std::string> params = {
        {"endpoint", endpoint}, {"kind", fault.kind}, {"times", std::to_string(fault.times)}};
    // set skips empty strings and number skips zero or negative values, so SimFault's defaults
    // send nothing for those fields.
    const auto set = [&](const char* key, const std::string& value) {
        if (!value.empty()) {
            params[key] = value;
        }
    };
    const auto number = [&](const char* key, long long value) {
        if (value > 0) {
            params[key] = std::to_string(value);
        }
    };
    set("id", fault.id);
    set("message", fault.message);
    set("location", fault.location);
    number("delay_ms", fault.delayMs);
    number("http", fault.http);
    number("size", static_cast<long long>(fault.size));
    number("ms", fault.ms);
    // cut is sent from 0 upward, since cutting after zero body bytes is a meaningful fault; its
    // default of -1 sends nothing.
    if (fault.cut >= 0) {
        params["cut"] = std::to_string(fault.cut);
    }
    // The body travels as the POST body, so that it arrives byte for byte.
    admin("fault", params, fault.body);
}

void GatewaySimProcess::clearFault(const std::string& endpoint) const
{
    admin("fault", {{"endpoint", endpoint}, {"kind", "none"}});
}

void GatewaySimProcess::clearFaults() const
{
    admin("clear-faults");
}

void GatewaySimProcess::setUpdate(const std::string& version, const std::string& description,
                                  const std::string& files, const std::string& sha256) const
{
    admin(
        "update",
        {{"version", version}, {"description", description}, {"files", files}, {"sha256", sha256}});
}

void GatewaySimProcess::setUpdateFile(const std::string& name, const std::string& content) const
{
    // An empty content cannot travel as the body, because admin would then send a GET without it,
    // so it goes as an empty "text" parameter.
    if (content.empty()) {
        admin("update-file", {{"name", name}, {"text", ""}});
    } else {
        admin("update-file", {{"name", name}}, content);
    }
}

std::vector<SimSentMessage> GatewaySimProcess::sentMessages() const
{
    std::vector<SimSentMessage> out;
    // Each element of the "sent" array fills SimSentMessage in its field order; a missing
    // report_queries reads as 0 and a missing confirmed as false.
    for (const auto& v : parseJson(admin("sent")).array()) {
        const QJsonObject o = v.toObject();
        out.push_back(SimSentMessage{str(o, "id"), str(o, "recipient"), str(o, "text"),
                                     str(o, "price"), str(o, "send_at"), str(o, "login"),
                                     str(o, "password"), str(o, "affiliate"), bytes(o, "query_b64"),
                                     bytes(o, "body_b64"), o.value("report_queries").toInt(),
                                     o.value("confirmed").toBool()});
    }
    return out;
}

std::vector<SimRequest> GatewaySimProcess::requests() const
{
    std::vector<SimRequest> out;
    // Each element of the "requests" array fills SimRequest in its field order, with query and
    // body base64-decoded.
    for (const auto& v : parseJson(admin("requests")).array()) {
        const QJsonObject o = v.toObject();
        out.push_back(SimRequest{str(o, "endpoint"), str(o, "method"), str(o, "path"),
                                 bytes(o, "query_b64"), str(o, "login"), str(o, "password"),
                                 str(o, "accept"), str(o, "content_type"), bytes(o, "body_b64")});
    }
    return out;
}

SimConfirmations GatewaySimProcess::confirmations() const
{
    const QJsonObject o = parseJson(admin("confirmations")).object();
    // Missing counts read as 0 and missing id arrays as empty vectors.
    return SimConfirmations{o.value("delivery_report").toInt(), o.value("incoming_message").toInt(),
                            strings(o, "delivery_report_ids"), strings(o, "incoming_message_ids")};
}

}  // namespace zuvelo::test
