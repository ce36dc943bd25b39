#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace zuvelo {

// The text without what XML 1.0 cannot carry: raw characters outside its range (controls
// other than tab, LF and CR, lone surrogates, U+FFFE and U+FFFF) and numeric references to them.
// A customer's message may hold them; one such message must not block the ones behind it.
QString xmlReadable(const QString& text);

// Parses a gateway reply, made XML-readable first, into `document` and returns its root element.
// The root is null when the text is a bare prolog (declaration, comments, processing
// instructions) without any element. Throws Error when the text is not well-formed XML; an
// empty text is not.
QDomElement parseReplyRoot(const QString& text, QDomDocument& document);

// The text of the first child element of that name; empty when there is none.
QString childText(const QDomNode& parent, const QString& name);

}  // namespace zuvelo
