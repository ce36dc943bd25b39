/*
 * Static tables of the two history grids' designed columns: the database field, the Czech title,
 * the width in pixels and the value kind, in their designed display order. GridLayout keeps
 * pointers into these tables.
 */
#include "history/GridColumns.h"

namespace zuvelo {
namespace {

using K = ValueKind;
constexpr int kDefault = GridColumn::kDefaultWidth;

constexpr GridColumn kOutgoing[] = {
    {"name", "jméno", 65, K::Text},
    {"phone", "telefonní číslo", 65, K::Text},
    {"sms", "zpráva", 65, K::Text},
    {"sent", "odesláno", 65, K::DateTime},
    {"delivered", "doručeno", 65, K::DateTime},
    {"description", "popis", 65, K::Text},
    {"price", "cena", 65, K::Decimal},
    {"credit", "kredit", 65, K::Decimal},
    {"messageid", "id zprávy z brány", 65, K::Text},
    {"status", "", kDefault, K::Integer},
    {"answer", "odpověď", kDefault, K::Text},
};

constexpr GridColumn kIncoming[] = {
    {"recipient", "příjemce", 109, K::Text}, {"sender", "odesilatel", 109, K::Text},
    {"sms", "zpráva", 109, K::Text},         {"sent_at", "odesláno", 109, K::DateTime},
    {"typ", "typ zprávy", 109, K::Text},     {"messageid", "id zprávy z brány", 108, K::Text},
};

}  // namespace

QString GridColumn::titleText() const
{
    // An empty title, as "status" has, shows the field name instead.
    return *title != '\0' ? QString::fromUtf8(title) : QString::fromLatin1(field);
}

std::span<const GridColumn> gridColumns(HistoryGrid grid)
{
    if (grid == HistoryGrid::Outgoing) {
        return kOutgoing;
    }
    // Any grid other than Outgoing gets the incoming columns.
    return kIncoming;
}

QString gridName(HistoryGrid grid)
{
    return grid == HistoryGrid::Outgoing ? QStringLiteral("outgoinggrid")
                                         : QStringLiteral("incominggrid");
}

}  // namespace zuvelo
