#pragma once

#include "FaultTable.h"
#include "SimConfig.h"
#include "SimText.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zuvelo::sim {

struct Reply
{
    int httpStatus = 200;
    std::string body;
    std::string contentType = "text/xml; charset=UTF-8";
};

// A gateway or update-service request as it arrived.
struct GatewayRequest
{
    std::string method;
    std::string path;
    std::string rawQuery;  // exactly as received, still percent-encoded
    std::string body;
    std::string accept;
    std::string contentType;
};

// The gateway account, its messages and queues, the update offer, and the planned faults.
// Every public member is safe to call from several server threads.
class SimState
{
public:
    explicit SimState(SimConfig config);  // throws std::invalid_argument on a bad config

    // The endpoint name of a request ("send", "report", ...), empty when there is none.
    static std::string endpointOf(const std::string& path, const Params& params);

    void record(const std::string& endpoint, const GatewayRequest& request);
    std::optional<Fault> takeFault(const std::string& endpoint);
    Reply handle(const std::string& endpoint, const GatewayRequest& request);
    Reply statusReply(const std::string& id, const std::string& message) const;
    // "/admin/<command>"; answers JSON.
    Reply admin(const std::string& command, const Params& params, const std::string& body);

private:
    struct ReportStep
    {
        bool empty = false;  // no report yet: an empty data reply
        int status = 0;
        std::string description;
    };
    struct DeliveryPlan
    {
        std::vector<ReportStep> steps;
        std::string timestamp;  // fixed delivery time; empty: the time of the query
    };
    struct Sent
    {
        std::string id, recipient, text, sendAt;
        std::int64_t price = 0;
        GatewayRequest request;
        Params params;
        std::optional<DeliveryPlan> plan;
        std::size_t queries = 0;
        bool confirmed = false;
    };
    struct Incoming
    {
        std::string type, id, text, sender, recipient, sentAt, inReplyTo;
    };
    struct Logged
    {
        std::string endpoint;
        GatewayRequest request;
        Params params;
    };

    void resetLocked();
    Reply adminLocked(const std::string& command, const Params& params, const std::string& body);
    std::string stateJson() const;
    std::string now() const;
    static DeliveryPlan parsePlan(const std::string& sequence, const std::string& timestamp);

    Reply send(const GatewayRequest& request, const Params& params);
    Reply credit() const;
    Reply report(const Params& params);
    Reply messages(bool incoming, bool outgoing, bool reports, std::size_t incomingLimit) const;
    Reply confirm(const std::string& endpoint, const Params& params);
    Reply updateInfo() const;
    Reply updateFile(const std::string& path) const;

    Sent* findSent(const std::string& id);
    std::string dataReply(const std::string& items) const;
    std::string incomingItem(const Incoming& item) const;
    std::string reportItem(const Sent& sent, const ReportStep& step) const;
    std::string amount(std::int64_t thousandths) const;

    mutable std::mutex m_mutex;
    const SimConfig m_config;
    FaultTable m_faults;

    std::string m_login, m_password;
    std::int64_t m_credit = 0, m_priceCz = 0, m_priceSk = 0, m_priceOther = 0;
    bool m_blocked = false;

    std::size_t m_batch = 1;
    bool m_decimalComma = false;
    bool m_refs = true;
    std::string m_clock;

    DeliveryPlan m_plan;
    std::vector<Sent> m_sent;
    std::unordered_map<std::string, std::size_t> m_sentIndex;  // id -> position in m_sent
    std::deque<Incoming> m_incoming;
    std::vector<Logged> m_log;
    std::vector<std::string> m_confirmedReports, m_confirmedIncoming;

    std::string m_updateVersion, m_updateDescription, m_updateFiles, m_updateSha256;
    std::vector<std::pair<std::string, std::string>> m_files;

    // Never reset, so that ids stay unique for the life of the process.
    std::uint64_t m_nextSentId = 7100000001;
    std::uint64_t m_nextIncomingId = 9100000001;
};

}  // namespace zuvelo::sim
