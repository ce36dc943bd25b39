/*
 * Turns admin request parameters into a Fault and keeps the planned faults per endpoint for the
 * gateway simulator. fromParams checks the kind against a name table and each number against a
 * range, and throws std::invalid_argument on the first bad value. FaultTable maps endpoint names
 * to faults. take looks up the endpoint, falls back to the "any" entry, and counts the fault it
 * found down, erasing it when the count reaches zero.
 */
#include "FaultTable.h"

#include <stdexcept>
#include <utility>

namespace zuvelo::sim {

namespace {

// The admin name of each kind. fromParams compares the kind parameter against these exactly, so
// letter case matters.
const std::pair<const char*, Fault::Kind> kKinds[] = {
    {"delay", Fault::Kind::Delay},       {"status", Fault::Kind::Status},
    {"body", Fault::Kind::Body},         {"malformed", Fault::Kind::Malformed},
    {"empty", Fault::Kind::Empty},       {"http", Fault::Kind::Http},
    {"huge", Fault::Kind::Huge},         {"nonutf8", Fault::Kind::NonUtf8},
    {"hang", Fault::Kind::Hang},         {"drop", Fault::Kind::Drop},
    {"redirect", Fault::Kind::Redirect}, {"unsized", Fault::Kind::Unsized},
    {"chunked", Fault::Kind::Chunked},   {"stall", Fault::Kind::Stall},
};

// Returns fallback when the key is absent; otherwise the whole value must be a decimal number in
// 0..max. For example, "12ms" stops parsing after 2 of its 4 characters and throws, an empty value
// makes stoll throw and also ends in the throw, and "-1" is below zero.
long long number(const Params& params, const char* key, long long fallback, long long max)
{
    const auto it = params.find(key);
    if (it == params.end()) {
        return fallback;
    }
    size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(it->second, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != it->second.size() || value < 0 || value > max) {
        throw std::invalid_argument(std::string("bad number for ") + key + ": " + it->second);
    }
    return value;
}

}  // namespace

// Kinds that reply through the normal handler, and so change simulator state, return true; kinds
// that build their own reply return false.
bool Fault::touchesState() const
{
    switch (kind) {
        case Kind::Delay:
        case Kind::Huge:
        case Kind::NonUtf8:
        case Kind::Drop:
        case Kind::Unsized:
        case Kind::Chunked:
        case Kind::Stall:
            return true;
        default:
            return false;
    }
}

Fault Fault::fromParams(const Params& params, const std::string& adminBody)
{
    Fault fault;
    const auto kind = params.find("kind");
    if (kind == params.end()) {
        throw std::invalid_argument("kind is missing");
    }
    bool known = false;
    for (const auto& [name, value] : kKinds) {
        if (kind->second == name) {
            fault.kind = value;
            known = true;
        }
    }
    if (!known) {
        throw std::invalid_argument("unknown fault kind: " + kind->second);
    }
    constexpr long long kHour = 3'600'000;
    // times may be 0. take never counts such a fault down, so it stays until cleared.
    fault.remaining = static_cast<int>(number(params, "times", 1, 1'000'000));
    fault.delayMs = static_cast<int>(number(params, "delay_ms", 0, kHour));
    fault.httpStatus = static_cast<int>(number(params, "http", 500, 599));
    fault.size = static_cast<std::size_t>(number(params, "size", 5 * 1024 * 1024, 256 << 20));
    fault.holdMs = static_cast<int>(number(params, "ms", 30000, kHour));
    // cut falls back to -1, but a given value must be 0 or more, so a negative cut only ever comes
    // from leaving it out.
    fault.cut = number(params, "cut", -1, 256 << 20);
    // number already caps http at 599; this adds the lower bound, so http=42 throws.
    if (fault.httpStatus < 100) {
        throw std::invalid_argument("http status below 100");
    }
    if (const auto it = params.find("id"); it != params.end()) {
        fault.statusId = it->second;
    }
    if (const auto it = params.find("message"); it != params.end()) {
        fault.statusMessage = it->second;
    }
    if (const auto it = params.find("location"); it != params.end()) {
        fault.location = it->second;
    }
    // A redirect needs a 3xx status, so the default 500 or any other non-3xx value becomes 307,
    // while http=301 is kept.
    if (fault.kind == Kind::Redirect && (fault.httpStatus < 300 || fault.httpStatus > 399)) {
        fault.httpStatus = 307;
    }
    if (const auto it = params.find("content_type"); it != params.end()) {
        fault.contentType = it->second;
    }
    // text takes precedence over the raw admin body, so a Body fault can be set from the query
    // alone.
    const auto text = params.find("text");
    fault.body = text != params.end() ? text->second : adminBody;
    return fault;
}

void FaultTable::set(const std::string& endpoint, const Fault& fault)
{
    // Replaces any fault already set for the endpoint, count included.
    m_faults[endpoint] = fault;
}

void FaultTable::clear(const std::string& endpoint)
{
    m_faults.erase(endpoint);
}

void FaultTable::clearAll()
{
    m_faults.clear();
}

std::optional<Fault> FaultTable::take(const std::string& endpoint)
{
    // An endpoint's own fault takes precedence; "any" is only consulted when the endpoint has
    // none.
    auto it = m_faults.find(endpoint);
    if (it == m_faults.end()) {
        it = m_faults.find("any");
    }
    if (it == m_faults.end()) {
        return std::nullopt;
    }
    // The copy is taken before the count drops, so the caller sees remaining as it was. With
    // remaining 2, the first take leaves 1 and the second erases the entry; with 0, nothing
    // changes.
    Fault fault = it->second;
    if (it->second.remaining > 0 && --it->second.remaining == 0) {
        m_faults.erase(it);
    }
    return fault;
}

}  // namespace zuvelo::sim
