/*
 * Implements the simulator's text helpers: decoding query strings, converting between UTF-8 bytes
 * and code points, the two XML escapings of replies and the reverse of the client's own escaping,
 * the Windows-1250 rewrite of letter references, JSON quoting, base64 through OpenSSL, fixed-point
 * amounts in thousandths and the gateway's time stamp. Both escapings run on the code points that
 * decodeUtf8 returns and rebuild bytes with appendUtf8, so invalid input leaves as U+FFFD and
 * never as raw bytes. The functions are free and keep no state beyond function-local constant
 * tables.
 */
#include "SimText.h"

#include <openssl/evp.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace zuvelo::sim {

namespace {

// Value of one hex digit in either case, or -1, so that a caller can test both digits of a pair
// before decoding either.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Czech and Slovak letters in Windows-1250, the code page of a gateway that skips references.
struct Cp1250Letter
{
    // The Unicode code point that a "&#N;" reference in a reply names.
    char32_t code;
    // The single byte that replaces that reference in the rewritten reply.
    unsigned char byte;
};
// refsToCp1250 walks this table in order and replaces every reference to each listed code point;
// references to letters not listed here stay as they are.
constexpr Cp1250Letter kCp1250[] = {
    {U'á', 0xE1}, {U'č', 0xE8}, {U'ď', 0xEF}, {U'é', 0xE9}, {U'ě', 0xEC}, {U'í', 0xED},
    {U'ň', 0xF2}, {U'ó', 0xF3}, {U'ř', 0xF8}, {U'š', 0x9A}, {U'ť', 0x9D}, {U'ú', 0xFA},
    {U'ů', 0xF9}, {U'ý', 0xFD}, {U'ž', 0x9E}, {U'Á', 0xC1}, {U'Č', 0xC8}, {U'Ď', 0xCF},
    {U'É', 0xC9}, {U'Ě', 0xCC}, {U'Í', 0xCD}, {U'Ň', 0xD2}, {U'Ó', 0xD3}, {U'Ř', 0xD8},
    {U'Š', 0x8A}, {U'Ť', 0x8D}, {U'Ú', 0xDA}, {U'Ů', 0xD9}, {U'Ý', 0xDD}, {U'Ž', 0x8E},
    {U'ä', 0xE4}, {U'ľ', 0xBE}, {U'ĺ', 0xE5}, {U'ô', 0xF4}, {U'ŕ', 0xE0}, {U'Ä', 0xC4},
    {U'Ľ', 0xBC}, {U'Ĺ', 0xC5}, {U'Ô', 0xD4}, {U'Ŕ', 0xC0},
};

// The characters XML 1.0 accepts: tab, LF, CR and everything from space upward except U+FFFE and
// U+FFFF. Surrogates never arrive here, because decodeUtf8 has already turned them into U+FFFD.
bool xmlAllowed(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// Shared by both escapings: `markup` holds the text for & < > " ' and CR (which an XML
// parser would otherwise fold into a line feed).
std::string escape(std::string_view s, bool refs, const char* const markup[6])
{
    std::string out;
    out.reserve(s.size());
    // Works on code points, so a multi-byte letter becomes one reference and any invalid byte has
    // already become U+FFFD.
    for (char32_t c : decodeUtf8(s)) {
        if (!xmlAllowed(c)) {
            c = 0xFFFD;  // XML cannot carry it at all
        }
        switch (c) {
            case '&':
                out += markup[0];
                break;
            case '<':
                out += markup[1];
                break;
            case '>':
                out += markup[2];
                break;
            case '"':
                out += markup[3];
                break;
            case '\'':
                out += markup[4];
                break;
            case '\r':
                out += markup[5];
                break;
            default:
                // Only with refs does non-ASCII become a decimal reference: č (U+010D, 269) is
                // written as "&#269;". Without refs the code point is re-encoded as UTF-8, which
                // also carries U+FFFD out as its three bytes.
                if (c >= 0x80 && refs) {
                    out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
                } else {
                    appendUtf8(out, c);
                }
        }
    }
    return out;
}

}  // namespace

// A '%' is decoded only when two valid hex digits follow it; otherwise it is copied as is, so
// "%zz" stays "%zz" and a trailing "%4" stays "%4".
std::string percentDecode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            // The decoded byte can be any value, NUL included, and each byte is appended on its
            // own: "%C3%BD" gives the two UTF-8 bytes of ý.
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits on '&' first and decodes the key and the value only afterwards, so an encoded "%26" or
// "%3D" stays inside its value. A pair without '=' gets an empty value, and the empty pairs left
// by "&&" are skipped.
Params parseQuery(std::string_view query)
{
    Params params;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        const size_t eq = pair.find('=');
        const std::string key = percentDecode(pair.substr(0, eq));
        const std::string value =
            eq == std::string_view::npos ? std::string{} : percentDecode(pair.substr(eq + 1));
        // emplace leaves a key that is already present untouched, which is what makes the first
        // occurrence win.
        params.emplace(key, value);
    }
    return params;
}

// The lead byte gives the number of continuation bytes and the payload bits. Any failure emits one
// U+FFFD and moves on by a single byte, so a valid sequence that follows still decodes.
std::u32string decodeUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, minimum = 0x10000;
        } else {
            out += 0xFFFD;
            ++i;
            continue;
        }
        // The whole sequence has to fit before its continuation bytes are read; a lone 0xC3 at the
        // end of the input fails here.
        bool valid = i + extra < s.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            valid = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, which is below the minimum 0x80), values
        // beyond U+10FFFF and UTF-16 surrogates.
        if (!valid || (extra > 0 && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)))) {
            out += 0xFFFD;
            ++i;
            continue;
        }
        out += c;
        i += 1 + extra;
    }
    return out;
}

// The byte count follows from the range: one byte below 0x80, two below 0x800, three below
// 0x10000, otherwise four. ý (0xFD) becomes C3 BD.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string xmlText(std::string_view s, bool refs)
{
    static const char* const markup[6] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#13;"};
    return escape(s, refs, markup);
}

// '&' becomes "&amp;amp;", the client's HTML decoding turns that into "&amp;", and the XML parser
// then reads it as '&'.
std::string dataText(std::string_view s, bool refs)
{
    // The quote and apostrophe need only one level: decoded, they are plain text in XML.
    static const char* const markup[6] = {"&amp;amp;", "&amp;lt;", "&amp;gt;",
                                          "&quot;",    "&apos;",   "&amp;#13;"};
    return escape(s, refs, markup);
}

// Looks for a '&' that is closed by a ';' within ten characters, then tries the five named
// entities and decimal or hex references. Anything else, including a reference to 0 or to a value
// above U+10FFFF, is copied literally one character at a time.
std::string xmlUnescape(std::string_view s)
{
    static const std::pair<std::string_view, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
        // The ten-character limit keeps a stray '&' from pairing with a ';' far later in the text.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i++];
            continue;
        }
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        bool done = false;
        for (const auto& [entity, ch] : named) {
            if (name == entity) {
                out += ch;
                done = true;
            }
        }
        if (!done && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // strtoul has to consume every digit ("12a" fails), and the value has to be a nonzero
            // code point no greater than U+10FFFF.
            if (!digits.empty() && *end == '\0' && code > 0 && code <= 0x10FFFF) {
                appendUtf8(out, static_cast<char32_t>(code));
                done = true;
            }
        }
        if (done) {
            i = semi + 1;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Runs on a reply that is already escaped: each listed letter's decimal reference, such as
// "&#269;", shrinks to one byte. Other references, such as those for emoji, remain in the text.
std::string refsToCp1250(std::string_view reply)
{
    std::string out(reply);
    for (const auto& letter : kCp1250) {
        const std::string ref =
            "&#" + std::to_string(static_cast<std::uint32_t>(letter.code)) + ";";
        // The search resumes at pos + 1, just past the single byte it wrote, which cannot begin a
        // reference.
        for (size_t pos = out.find(ref); pos != std::string::npos; pos = out.find(ref, pos + 1)) {
            out.replace(pos, ref.size(), 1, static_cast<char>(letter.byte));
        }
    }
    return out;
}

std::string jsonString(std::string_view s)
{
    std::string out = "\"";
    for (char32_t c : decodeUtf8(s)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            appendUtf8(out, c);
        }
    }
    return out + "\"";
}

std::string base64(std::string_view bytes)
{
    // EVP_EncodeBlock writes 4 bytes for every 3 input bytes, rounded up, plus a terminating NUL,
    // so 10 input bytes need 16 + 1.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    // The returned count excludes the NUL, so it becomes the string's exact length.
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

// Accepts an optional '-', then digits with at most one '.' or ',' and up to three decimals, and
// scales the result to thousandths. For "1,25" the whole part is 1 and the fraction 25 is padded
// to 250, which gives 1250.
std::int64_t parseAmount(std::string_view s)
{
    const std::string text(s);
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool digits = false;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (!separator) {
                // Checked before the multiply, so whole stays near 10^13 at most and whole * 1000
                // fits comfortably in int64.
                if (whole > 1'000'000'000'000) {
                    throw std::invalid_argument("amount out of range: " + text);
                }
                whole = whole * 10 + (c - '0');
            } else if (fractionDigits < 3) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            } else {
                throw std::invalid_argument("more than three decimals: " + text);
            }
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            throw std::invalid_argument("not an amount: " + text);
        }
    }
    // A lone "-" or "." has no digits and is rejected; ".5" (500) and "5." (5000) are accepted.
    if (!digits) {
        throw std::invalid_argument("not an amount: " + text);
    }
    // Pads the fraction to three digits: "0.9" reads the one digit 9, which becomes 900.
    while (fractionDigits++ < 3) {
        fraction *= 10;
    }
    const std::int64_t value = whole * 1000 + fraction;
    return negative ? -value : value;
}

// Negates through uint64 so that even the most negative value gets its magnitude. Three decimals
// are printed and the last is dropped only when it is zero, so 1100 gives "1.10", 100000 gives
// "100.00" and 1105 stays "1.105".
std::string formatAmount(std::int64_t thousandths, char separator)
{
    const bool negative = thousandths < 0;
    const std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(thousandths)
                                     : static_cast<std::uint64_t>(thousandths);
    char fraction[4];
    std::snprintf(fraction, sizeof fraction, "%03u", static_cast<unsigned>(v % 1000));
    std::string decimals(fraction);
    if (decimals.back() == '0') {
        decimals.pop_back();  // two decimals at least, three only when needed
    }
    return (negative ? "-" : "") + std::to_string(v / 1000) + separator + decimals;
}

// Converts to local time with localtime_r and formats it as YYYYMMDDhhmmss; the 14 digits and the
// NUL fit the 16-byte buffer.
std::string gatewayTimestamp(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &local);
    return buf;
}

}  // namespace zuvelo::sim
