#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace zuvelo {

// Parses a gateway reply into `document` and returns its root element. The root is null when
// the text is a bare prolog (declaration, comments, processing instructions) without any
// element. Throws Error when the text is not well-formed XML; an empty text is not.
QDomElement parseReplyRoot(const QString& text, QDomDocument& document);

// The text of the first child element of that name; empty when there is none.
QString childText(const QDomNode& parent, const QString& name);

}  // namespace zuvelo
