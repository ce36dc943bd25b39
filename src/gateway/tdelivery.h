#pragma once

#include <QDateTime>
#include <QString>

namespace zuvelo {

// The delivery report of one sent message.
struct tdelivery
{
    QString typ;
    QString idmessage;
    QString description;
    QString statusid;
    QString statusmessage;         // the text the callers show
    QDateTime delivery_timestamp;  // null until read
    qint32 status = 1000;
};

}  // namespace zuvelo
