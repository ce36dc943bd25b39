#pragma once

#include "SimText.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace zuvelo::sim {

// One planned misbehaviour of an endpoint.
struct Fault
{
    enum class Kind
    {
        Delay,      // wait, then the normal reply
        Status,     // a status reply with the given id and message, state untouched
        Body,       // the given body as it is, state untouched
        Malformed,  // XML that does not parse, state untouched
        Empty,      // HTTP 200 with an empty body, state untouched
        Http,       // the given HTTP status, state untouched
        Huge,       // the normal reply padded to `size` bytes
        NonUtf8,    // the normal reply in Windows-1250 bytes
        Hang,       // silence for `holdMs`, then the connection closes without a reply
        Drop,       // the normal reply's headers and half its body, then the connection closes
        Redirect,   // an HTTP redirect (307 unless `http` names another 3xx) to `location`
        // Transfers of the normal reply's body that end early or never say where they end; `cut`
        // bytes of the body are sent (all when negative, half for Drop and Stall).
        Unsized,  // no length and not chunked: the body ends where the connection closes
        Chunked,  // chunked; cut short, the closing chunk never comes
        Stall,    // the whole length announced, `cut` bytes, silence for `holdMs`, then a close
    };

    Kind kind = Kind::Delay;
    int remaining = 1;  // answers left; 0 means until cleared
    int delayMs = 0;    // applies before any kind
    std::string statusId;
    std::string statusMessage;
    std::string body;
    std::string location;
    std::string contentType = "text/xml; charset=UTF-8";
    int httpStatus = 500;
    std::size_t size = 5 * 1024 * 1024;
    int holdMs = 30000;
    long long cut = -1;

    bool touchesState() const;
    // From the admin parameters; the raw admin body is the body of a Body fault. Throws
    // std::invalid_argument on an unknown kind or a bad number.
    static Fault fromParams(const Params& params, const std::string& adminBody);
};

// Faults by endpoint name; "any" matches every endpoint that has none of its own.
class FaultTable
{
public:
    void set(const std::string& endpoint, const Fault& fault);
    void clear(const std::string& endpoint);
    void clearAll();
    // The fault to apply to this request, counted down.
    std::optional<Fault> take(const std::string& endpoint);

private:
    std::map<std::string, Fault> m_faults;
};

}  // namespace zuvelo::sim
