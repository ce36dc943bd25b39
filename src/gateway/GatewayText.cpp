/*
 * Decodes HTML character references in gateway replies and sorts a decoded reply by its shape.
 * decodeHtmlReferences scans once, left to right, replacing the five named references and decimal
 * numeric ones and copying every other character unchanged. classifyReply only looks for
 * substrings and never parses.
 */
#include "gateway/GatewayText.h"

#include <array>

namespace zuvelo {
namespace {

struct NamedReference
{
    QLatin1StringView name;
    QChar character;
};

// Names are matched case-sensitively at each '&', and the output is never scanned again, so
// "&amp;lt;" becomes "&lt;" and not "<".
constexpr std::array<NamedReference, 5> kNamed = {{
    {QLatin1StringView("&amp;"), QLatin1Char('&')},
    {QLatin1StringView("&apos;"), QLatin1Char('\'')},
    {QLatin1StringView("&gt;"), QLatin1Char('>')},
    {QLatin1StringView("&lt;"), QLatin1Char('<')},
    {QLatin1StringView("&quot;"), QLatin1Char('"')},
}};

constexpr char32_t kLastCodePoint = 0x10FFFF;

// Length of a "&#N;" reference at `at` and its code, or 0 when there is none.
qsizetype numericReference(const QString& text, qsizetype at, char32_t& code)
{
    if (!QStringView(text).mid(at).startsWith(QLatin1StringView("&#"))) {
        return 0;
    }
    qsizetype end = at + 2;
    char32_t value = 0;
    // Only ASCII digits count, so "&#x41;" and non-Latin digits stay as written. Checking the
    // limit after each digit stops the value from overflowing: "&#1114112;" (0x110000) returns 0.
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 0x80) {
        value = value * 10 + static_cast<char32_t>(text.at(end).unicode() - u'0');
        if (value > kLastCodePoint) {
            return 0;
        }
        ++end;
    }
    if (end == at + 2 || end >= text.size() || text.at(end) != QLatin1Char(';')) {
        return 0;
    }
    code = value;
    // The length runs from '&' through ';', so "&#233;" gives 6 with code 233.
    return end + 1 - at;
}

}  // namespace

QString decodeHtmlReferences(const QString& text)
{
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out.append(c);
            ++i;
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        bool named = false;
        for (const NamedReference& ref : kNamed) {
            if (rest.startsWith(ref.name)) {
                out.append(ref.character);
                i += ref.name.size();
                named = true;
                break;
            }
        }
        if (named) {
            continue;
        }
        char32_t code = 0;
        if (const qsizetype length = numericReference(text, i, code); length > 0) {
            // Code points above 0xFFFF need two UTF-16 units: "&#128512;" appends a high and a low
            // surrogate.
            if (QChar::requiresSurrogates(code)) {
                out.append(QChar(QChar::highSurrogate(code)));
                out.append(QChar(QChar::lowSurrogate(code)));
            } else {
                out.append(QChar(static_cast<char16_t>(code)));
            }
            i += length;
            continue;
        }
        // An '&' that starts no recognised reference is copied as it is.
        out.append(c);
        ++i;
    }
    return out;
}

ReplyShape classifyReply(const QString& decodedReply)
{
    // "messages" is tested first, so a reply containing both words counts as data.
    if (decodedReply.contains(QLatin1StringView("messages"), Qt::CaseSensitive)) {
        return ReplyShape::Data;
    }
    if (decodedReply.contains(QLatin1StringView("status"), Qt::CaseSensitive)) {
        return ReplyShape::Status;
    }
    return ReplyShape::Other;
}

}  // namespace zuvelo
