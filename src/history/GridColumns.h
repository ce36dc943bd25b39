#pragma once

#include <QString>
#include <span>

namespace zuvelo {

// How a column's values are shown.
enum class ValueKind
{
    Text,
    DateTime,
    Decimal,
    Integer,
};

// One designed column of a history grid. Columns of the table that are not designed are not
// shown.
struct GridColumn
{
    const char* field;
    // The Czech title; empty: the field name is shown.
    const char* title;
    // Pixels; kDefaultWidth: the view's default section size.
    int width;
    ValueKind kind;

    static constexpr int kDefaultWidth = -1;

    QString titleText() const;
};

enum class HistoryGrid
{
    Outgoing,
    Incoming,
};

// The designed columns in their designed order.
std::span<const GridColumn> gridColumns(HistoryGrid grid);
// "outgoinggrid" or "incominggrid": the grid's object name and the prefix of its layout keys.
QString gridName(HistoryGrid grid);

}  // namespace zuvelo
