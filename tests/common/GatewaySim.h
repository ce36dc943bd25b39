#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zuvelo::test {

// The outcome of one HTTPS request made with libcurl.
struct HttpResult
{
    int curlCode = 0;  // a CURLcode; 0 when the exchange completed
    long status = 0;   // HTTP status, 0 when none arrived
    std::string body;
    std::string headers;  // the last response's header lines as they arrived
    std::string error;    // libcurl's error text
    bool ok() const { return curlCode == 0; }
};

// One request trusting only `caFile`; `headers` are "Name: value" lines.
HttpResult httpsRequest(const std::string& url, const std::string& caFile,
                        const std::string& method = "GET", const std::string& body = {},
                        const std::vector<std::string>& headers = {}, long timeoutMs = 30000);

// A message the simulator accepted, with the request exactly as it arrived.
struct SimSentMessage
{
    std::string id, recipient, text, price, sendAt;
    std::string login, password, affiliate;  // percent-decoded
    std::string query;                       // raw query string
    std::string body;                        // raw request body, byte-exact
    int reportQueries = 0;
    bool confirmed = false;
};

// Any gateway or update-service request the simulator received.
struct SimRequest
{
    std::string endpoint, method, path, query, login, password, accept, contentType, body;
};

struct SimConfirmations
{
    int deliveryReports = 0;
    int incomingMessages = 0;
    std::vector<std::string> deliveryReportIds, incomingMessageIds;
};

// A misbehaviour for injectFault; kinds: status body malformed empty http delay huge nonutf8
// hang drop redirect unsized chunked stall. Zero or empty fields keep the simulator's defaults.
struct SimFault
{
    std::string kind{};
    int times = 1;  // 0: until cleared
    int delayMs = 0;
    std::string id{};        // status
    std::string message{};   // status
    std::string body{};      // body
    int http = 0;            // http
    std::size_t size = 0;    // huge
    int ms = 0;              // hang
    std::string location{};  // redirect
    long long cut = -1;      // drop unsized chunked stall: bytes of the body sent
};

// build/bin/gateway-sim as a child process on a free port with the test certificates.
class GatewaySimProcess
{
public:
    static constexpr const char* kLogin = "zuvelo";
    static constexpr const char* kPassword = "heslo123";

    struct Options
    {
        bool otherCa = false;             // serve the certificate of the unrelated CA
        bool otherName = false;           // serve a certificate of the test CA for another name
        std::vector<std::string> args{};  // further command-line options
    };

    GatewaySimProcess();
    explicit GatewaySimProcess(Options options);  // throws std::runtime_error
    ~GatewaySimProcess();
    GatewaySimProcess(const GatewaySimProcess&) = delete;
    GatewaySimProcess& operator=(const GatewaySimProcess&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const;  // "https://127.0.0.1:<port>"
    static std::string caFile();
    static std::string otherCaFile();
    // SIGTERM, then SIGKILL if it lingers; returns the exit status (0: clean stop).
    int stop();

    // Requests to the simulator; `target` is path and query, e.g. "/apixml30/info/credit?...".
    HttpResult get(const std::string& target, long timeoutMs = 30000) const;
    HttpResult post(const std::string& target, const std::string& body,
                    const std::vector<std::string>& headers = {}, long timeoutMs = 30000) const;
    // "/admin/<command>"; returns the JSON reply, throws unless it answers 200.
    std::string admin(const std::string& command,
                      const std::map<std::string, std::string>& params = {},
                      const std::string& body = {}) const;

    void reset() const;
    void setAccount(const std::string& login, const std::string& password,
                    const std::string& credit, bool blocked = false) const;
    void setCredit(const std::string& credit) const;
    void setBlocked(bool blocked) const;
    void setPrices(const std::string& cz, const std::string& sk, const std::string& other) const;
    // batch, decimal (point|comma), non_ascii (refs|utf8), clock (YYYYMMDDhhmmss).
    void setOptions(const std::map<std::string, std::string>& options) const;
    std::string credit() const;  // the account's credit as the simulator writes it
    // Returns the message id; `extra` may set sender, recipient, sent_at, type, id.
    std::string enqueueIncoming(const std::string& text,
                                const std::map<std::string, std::string>& extra = {}) const;
    std::string enqueueAnswer(const std::string& inReplyTo, const std::string& text,
                              const std::map<std::string, std::string>& extra = {}) const;
    // "1000,33:description,1"; "empty" for no report yet. All messages, or one message id.
    void setDeliverySequence(const std::string& sequence, const std::string& messageId = {},
                             const std::string& timestamp = {}) const;
    // Endpoints: send credit report incoming dump confirm_report confirm_incoming confirm
    // sender update_info update_file any.
    void injectFault(const std::string& endpoint, const SimFault& fault) const;
    void clearFault(const std::string& endpoint) const;
    void clearFaults() const;
    void setUpdate(const std::string& version, const std::string& description,
                   const std::string& files, const std::string& sha256 = {}) const;
    void setUpdateFile(const std::string& name, const std::string& content) const;

    std::vector<SimSentMessage> sentMessages() const;
    std::vector<SimRequest> requests() const;
    SimConfirmations confirmations() const;

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_port = 0;
};

}  // namespace zuvelo::test
