#pragma once

#include "history/GridColumns.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zuvelo {

class LayoutFile;

// The order, widths and visibility of one history grid's designed columns, as the user left
// them, and their entries in the grid-layout file: one key a column, "place,width" with the
// place counted from 0 and width -1 for a hidden column.
class GridLayout final
{
public:
    struct Column
    {
        const GridColumn* design;
        int width;  // GridColumn::kDefaultWidth: the view's default
        bool hidden;
    };

    // As designed: every column visible, in the designed order.
    explicit GridLayout(HistoryGrid grid);

    HistoryGrid grid() const { return m_grid; }
    // "Form1\TForm1outgoinggrid" or "Form1\TForm1incominggrid".
    QString section() const;
    // "outgoinggrid.name": the key of a column.
    QString key(const GridColumn& column) const;

    // In display order.
    const std::vector<Column>& columns() const { return m_columns; }
    const Column* find(const QString& field) const;
    int visibleCount() const;

    void setWidth(const QString& field, int width);
    void setHidden(const QString& field, bool hidden);
    // fields: the designed columns' fields in their new display order; fields not named keep
    // their relative order after the named ones.
    void setOrder(const QStringList& fields);

    // A column whose key is missing or unreadable keeps its place and width; a width of -1
    // hides the column and any other width shows it; then the columns take their stored places.
    void read(const LayoutFile& file);
    // Deletes the grid's section, then writes every column. defaultWidth stands in for a width
    // that was never set.
    void write(LayoutFile& file, int defaultWidth) const;

private:
    Column* findColumn(const QString& field);

    HistoryGrid m_grid;
    std::vector<Column> m_columns;
};

}  // namespace zuvelo
