/*
 * Turns history rows into plain text lines. It builds two things: a labelled record view from two
 * fixed tables that pair a catalogue label with a field, and a conversation listing. The listing
 * walks the sent messages to a number and, for each one, the replies stored against its message
 * id. Every value goes through text, so it reads the way the grids format it.
 */
#include "history/HistoryViewText.h"

#include "history/CellText.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/PhoneNumber.h"

namespace zuvelo {
namespace {

struct Line
{
    Txt label;
    const char* field;
};

// The order here is the order of the record view's lines, and each field named must be a column of
// an outgoing row.
constexpr Line kOutgoingLines[] = {
    {Txt::MessageLabel, "messageid"}, {Txt::NameLabel, "name"},
    {Txt::PhoneLabel, "phone"},       {Txt::TextLabel, "sms"},
    {Txt::SentLabel, "sent"},         {Txt::DeliveredLabel, "delivered"},
    {Txt::StatusLabel, "status"},     {Txt::DescriptionLabel, "description"},
    {Txt::PriceLabel, "price"},       {Txt::CreditLabel, "credit"},
    {Txt::Answer, "answer"},
};

constexpr Line kIncomingLines[] = {
    {Txt::MessageLabel, "messageid"}, {Txt::SenderLabel, "sender"}, {Txt::PhoneLabel, "recipient"},
    {Txt::TextLabel, "sms"},          {Txt::SentLabel, "sent_at"},  {Txt::TypeLabel, "typ"},
};

// Reads the field by name and formats it with the kind that kindOfField derives from the name and
// the value. A field the row lacks yields an invalid QVariant, which is still handed to the
// formatter.
QString text(const QSqlRecord& row, const char* field)
{
    const QString name = QLatin1String(field);
    const QVariant value = row.value(name);
    return fieldText(kindOfField(name, value), value);
}

}  // namespace

QStringList recordViewLines(HistoryGrid grid, const QSqlRecord& row)
{
    QStringList lines;
    // A generic lambda, so that one body serves both arrays, whose element counts differ (eleven
    // and six).
    const auto add = [&](const auto& table) {
        for (const Line& line : table) {
            lines.append(dmText(line.label) + QStringLiteral(": ") + text(row, line.field));
        }
    };
    if (grid == HistoryGrid::Outgoing) {
        add(kOutgoingLines);
    } else {
        add(kIncomingLines);
    }
    return lines;
}

QString conversationNumber(const QString& phone)
{
    return nationalTail(withoutNumberSeparators(phone.trimmed()));
}

QStringList conversationLines(const QSqlDatabase& db, const QString& number)
{
    QStringList lines;
    for (const QSqlRecord& sent : historytables::conversation(db, number)) {
        lines.append(text(sent, "sent") + QStringLiteral("--> ") + text(sent, "sms"));
        const std::vector<QSqlRecord> replies =
            historytables::repliesTo(db, sent.value(QStringLiteral("messageid")).toString());
        for (const QSqlRecord& reply : replies) {
            lines.append(text(reply, "sender") + QLatin1Char(';') + text(reply, "sent_at") +
                         QStringLiteral("<-- ") + text(reply, "sms"));
        }
        // A sent message with no stored reply rows still gets a reply line, built from the row's
        // own name and answer columns. When at least one reply exists, the answer column is not
        // shown at all.
        if (replies.empty()) {
            lines.append(text(sent, "name") + QStringLiteral("<-- ") + text(sent, "answer"));
        }
    }
    return lines;
}

}  // namespace zuvelo
