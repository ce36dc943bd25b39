#pragma once

#include <QDateTime>
#include <QString>

namespace zuvelo {

inline constexpr QLatin1StringView kIncomingMessageType{"incoming_message"};
inline constexpr QLatin1StringView kAnswerMessageType{"answer_message"};

// One message fetched by the incoming query.
struct Tincoming
{
    QString typ;
    QString idmessage;
    QString sms;
    QString in_reply_to;  // answers only
    QString sender;
    QString recipient;
    QString statusid;
    QString statusmessage;
    QDateTime sent_at;  // null until read
    // The message was read whole and still awaits its confirmation: a caller that asked the
    // query not to confirm confirms it (confirmincoming) once it is stored.
    bool toconfirm = false;
};

}  // namespace zuvelo
