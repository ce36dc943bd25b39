#pragma once

#include <QString>

namespace zuvelo {

// Decodes "&amp;", "&apos;", "&gt;", "&lt;", "&quot;" and "&#N;" (decimal; codes from 65536
// as a surrogate pair) in one pass from the left. Names are case-sensitive; any other
// ampersand, and a reference beyond U+10FFFF, is copied unchanged.
QString decodeHtmlReferences(const QString& text);

enum class ReplyShape
{
    Data,    // holds "messages"
    Status,  // otherwise holds "status"
    Other,
};

// Plain case-sensitive substring tests on the decoded reply.
ReplyShape classifyReply(const QString& decodedReply);

}  // namespace zuvelo
