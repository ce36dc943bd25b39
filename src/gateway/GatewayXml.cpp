/*
 * Prepares and reads gateway replies as XML. xmlReadable drops raw characters and numeric
 * references that XML 1.0 cannot carry, and keeps the valid ones as written. parseReplyRoot runs
 * it before QDomDocument parses the text. A failed parse gives a null root only for a non-blank
 * text that ends before any element; otherwise it becomes an Error carrying the parser's message,
 * line and column. childText then reads single fields from the parsed tree.
 */
#include "gateway/GatewayXml.h"

#include "util/Error.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace zuvelo {
namespace {

// Whether the text holds something that is not white space, yet ends before any element.
bool isBareProlog(const QString& text)
{
    // Blank text counts as no prolog, so an empty reply reaches the error in parseReplyRoot.
    if (text.trimmed().isEmpty()) {
        return false;
    }
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            return false;
        }
    }
    // A prolog alone makes the reader run out of input while it is still waiting for the root
    // element.
    return reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

bool xmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (hex && u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (hex && u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// The length of the numeric character reference at `at` ("&#65;", "&#x41;") and its code point;
// 0 when there is none.
qsizetype numericReference(const QString& text, qsizetype at, char32_t& code)
{
    if (at + 2 >= text.size() || text.at(at) != QLatin1Char('&') ||
        text.at(at + 1) != QLatin1Char('#')) {
        return 0;
    }
    qsizetype i = at + 2;
    const bool hex = text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X');
    if (hex) {
        ++i;
    }
    const qsizetype digits = i;
    quint64 value = 0;
    for (int digit = 0; i < text.size() && (digit = digitValue(text.at(i), hex)) >= 0; ++i) {
        // The clamp keeps a long digit run from overflowing: "&#99999999999;" stops at 0x110000,
        // which xmlCharacter rejects, so the reference is dropped.
        value = std::min<quint64>(value * (hex ? 16 : 10) + digit, 0x110000);  // past the range
    }
    // "&#;", "&#x;" and "&#65" without its semicolon are no reference; their characters are then
    // copied one by one.
    if (i == digits || i >= text.size() || text.at(i) != QLatin1Char(';')) {
        return 0;
    }
    code = static_cast<char32_t>(value);
    return i + 1 - at;
}

}  // namespace

QString xmlReadable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        char32_t code = 0;
        if (const qsizetype length = numericReference(text, i, code); length > 0) {
            // An allowed reference is copied as written, not decoded: "&#x41;" stays six
            // characters.
            if (xmlCharacter(code)) {
                out.append(QStringView(text).mid(i, length));
            }
            i += length;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(i + 1));
            i += 2;
            continue;
        }
        // A surrogate that is not paired with the next character lands here and is dropped.
        if (!c.isSurrogate() && xmlCharacter(c.unicode())) {
            out.append(c);
        }
        ++i;
    }
    return out;
}

QDomElement parseReplyRoot(const QString& raw, QDomDocument& document)
{
    const QString text = xmlReadable(raw);
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, false, &message, &line, &column)) {
        if (isBareProlog(text)) {
            document.clear();
            return {};
        }
        throw Error(QStringLiteral("The gateway's reply is not well-formed XML: %1 (line %2, "
                                   "column %3)")
                        .arg(message)
                        .arg(line)
                        .arg(column));
    }
    return document.documentElement();
}

QString childText(const QDomNode& parent, const QString& name)
{
    return parent.firstChildElement(name).text();
}

}  // namespace zuvelo
