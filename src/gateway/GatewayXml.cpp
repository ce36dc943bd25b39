#include "gateway/GatewayXml.h"

#include "util/Error.h"

#include <QXmlStreamReader>

namespace zuvelo {
namespace {

// Whether the text holds something that is not white space, yet ends before any element.
bool isBareProlog(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return false;
    }
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            return false;
        }
    }
    return reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

}  // namespace

QDomElement parseReplyRoot(const QString& text, QDomDocument& document)
{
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
