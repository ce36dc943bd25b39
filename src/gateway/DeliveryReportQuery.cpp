/*
 * Fetches one sent message's delivery report, stores it in the history tables and can confirm it
 * to the gateway. getdeliveryreport checks connectivity and that the id is known locally, then
 * runs the exchange and logs the reply. It then splits on the reply's shape: a data reply goes to
 * handleReport, and anything else goes to the client's shared status handling. Each failure point
 * puts its own gatewayerror literal plus the error's text into statusmessage through failAt, so
 * the caller can tell which step failed.
 */
#include "gateway/DeliveryReportQuery.h"

#include "gateway/GatewayClient.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayText.h"
#include "gateway/GatewayValues.h"
#include "gateway/GatewayXml.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/Error.h"

namespace zuvelo {
namespace {

namespace err = gatewayerror;

// These split the status into three branches: below 32 writes the report with its delivery time,
// 33 to 63 writes a pending state, and 32 itself or 64 and up writes the report with an empty
// date-time.
constexpr int kFirstUndelivered = 32;
constexpr int kFirstFinalUndelivered = 64;

// Rows of "outgoing" with the id; -1 when they cannot be counted.
int outgoingRows(const QSqlDatabase& db, const QString& idmessage)
{
    try {
        // A throwing count becomes -1 rather than propagating, so callers can tell "cannot count"
        // apart from zero rows.
        return historytables::countOutgoing(db, idmessage);
    } catch (const Error&) {
        return -1;
    }
}

// A failure point: the error box of an interactive call and the literal with the detail.
void failAt(const GatewayClient& client, tdelivery& report, QLatin1StringView literal,
            const Error& e)
{
    client.errorBox(e.text());
    // The literal is joined with no separator, e.g. "error (4): " followed by the error's text.
    report.statusmessage = literal + e.text();
}

int wholeNumber(const QString& text)
{
    bool ok = false;
    // Empty or non-numeric text such as "" or "12a" fails toInt and throws; inside handleReport
    // this lands on failure point 7.
    const int value = text.toInt(&ok);
    if (!ok) {
        throw Error(QStringLiteral("\"%1\" is not a valid integer value.").arg(text));
    }
    return value;
}

// The report in the data reply: read, written, confirmed. Failure point 7 encloses it all
// except the write and confirmation failures, which have points of their own.
void handleReport(const GatewayClient& client, const QSqlDatabase& db, const QString& idmessage,
                  bool confirm, const QString& decodedReply, tdelivery& report)
{
    QDomDocument document;
    const QDomElement root = parseReplyRoot(decodedReply, document);
    // A null root also yields a null first child, so a document without an element ends as error
    // (2) too.
    const QDomNode item = root.firstChild();
    if (item.isNull()) {
        report.statusmessage = err::kReportNoChild2;
        return;
    }
    report.typ = childText(item, QStringLiteral("type"));
    report.idmessage = childText(item, QStringLiteral("id"));
    report.description = childText(item, QStringLiteral("description"));
    report.status = wholeNumber(childText(item, QStringLiteral("status")));
    report.statusmessage = dmText(Txt::GatewayMessage) + report.description;
    report.delivery_timestamp = caszbrany(childText(item, QStringLiteral("delivery_timestamp")));

    const int status = report.status;
    if (status < kFirstUndelivered) {
        // Only an existing row gets the delivery time; a failed count (-1) skips the write, yet
        // the report is still confirmed.
        if (outgoingRows(db, idmessage) >= 1) {
            try {
                historytables::writeReport(db, idmessage, report.delivery_timestamp,
                                           report.description, status);
            } catch (const Error& e) {
                failAt(client, report, err::kDeliveredWrite3, e);
                return;  // not confirmed
            }
        }
        if (confirm) {
            try {
                const GatewayClient::Reply reply =
                    client.exchange(GatewayEndpoint::ConfirmDeliveryReport, idmessage);
                client.log(reply.decoded);
            } catch (const Error& e) {
                // A failed confirmation keeps the fields already read and only replaces
                // statusmessage.
                failAt(client, report, err::kReportConfirm4, e);
            }
        }
    } else if (status > kFirstUndelivered && status < kFirstFinalUndelivered) {
        try {
            historytables::writePending(db, idmessage, report.description, status);
        } catch (const Error& e) {
            failAt(client, report, err::kPendingWrite5, e);
        }
    } else {
        try {
            historytables::writeReport(db, idmessage, QDateTime(), report.description, status);
        } catch (const Error& e) {
            failAt(client, report, err::kUndeliveredWrite6, e);
        }
    }
}

}  // namespace

tdelivery getdeliveryreport(const GatewayClient& client, const QSqlDatabase& db,
                            const QString& idmessage, bool confirm)
{
    tdelivery report;
    if (!client.connectivityStep()) {
        report.statusmessage = err::kOffline0 + dmText(Txt::NoConnection);
        return report;
    }
    // A count that fails (-1) does not stop the query.
    if (outgoingRows(db, idmessage) == 0) {
        client.errorBox(dmText(Txt::UnknownReportId));
        report.statusmessage = dmText(Txt::UnknownReportId);
        return report;
    }

    GatewayClient::Reply reply;
    try {
        reply = client.exchange(GatewayEndpoint::DeliveryReport, idmessage);
    } catch (const Error& e) {
        failAt(client, report, err::kReportExchange1, e);
        return report;
    }
    client.log(reply.decoded);

    // Any occurrence of "messages" in the decoded text marks a data reply; see classifyReply.
    if (classifyReply(reply.decoded) == ReplyShape::Data) {
        try {
            handleReport(client, db, idmessage, confirm, reply.decoded, report);
        } catch (const Error& e) {
            failAt(client, report, err::kReportData7, e);
        }
        return report;
    }
    // Everything else is a status reply, an empty body included; one that is not well-formed
    // reaches the caller.
    if (const auto status = client.handleStatusReply(reply.text)) {
        report.statusid = status->id;
        report.statusmessage = status->message;
    } else {
        report.statusmessage = err::kReportNoRoot8;
    }
    return report;
}

}  // namespace zuvelo
