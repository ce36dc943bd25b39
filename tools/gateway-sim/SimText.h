#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Text helpers of the gateway simulator: query decoding, the gateway's XML escaping, JSON for
// the admin replies, amounts and time stamps.
namespace zuvelo::sim {

using Params = std::map<std::string, std::string>;

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Percent-decodes a query component; "+" is a space, as the gateway's web server reads it.
std::string percentDecode(std::string_view s);
// Splits a raw query string; the first occurrence of a key wins.
Params parseQuery(std::string_view query);

// Code points of UTF-8 text; every invalid byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view s);
void appendUtf8(std::string& out, char32_t c);

// Escaped for XML that the client parses as it comes (status and credit replies, update
// document). With refs, every non-ASCII character is written as "&#N;".
std::string xmlText(std::string_view s, bool refs);
// Escaped for data replies, which the client HTML-decodes before parsing: markup characters
// are escaped twice so that one decoding leaves valid XML.
std::string dataText(std::string_view s, bool refs);
// Reverses the escaping a client applies to the send request's text.
std::string xmlUnescape(std::string_view s);
// Rewrites the "&#N;" references of Czech and Slovak letters as Windows-1250 bytes.
std::string refsToCp1250(std::string_view reply);

std::string jsonString(std::string_view s);  // quoted; invalid UTF-8 becomes U+FFFD
std::string base64(std::string_view bytes);

// Amounts in thousandths; "152.5" and "152,5" both read as 152500. Throws on bad text.
std::int64_t parseAmount(std::string_view s);
std::string formatAmount(std::int64_t thousandths, char separator = '.');

// The gateway's 14-digit local time stamp.
std::string gatewayTimestamp(std::chrono::system_clock::time_point when);

}  // namespace zuvelo::sim
