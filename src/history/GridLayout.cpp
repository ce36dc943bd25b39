/*
 * Keeps one grid's column order, widths and hidden flags, and converts them to and from the layout
 * file's "place,width" entries. The constructor starts from the designed table. The setters change
 * the state in memory by field name and ignore unknown fields. read reorders the columns by their
 * stored places, and write replaces the whole section with the current state. Column::design
 * points into the static design tables, so copies of a Column stay valid.
 */
#include "history/GridLayout.h"

#include "util/LayoutFile.h"

#include <algorithm>

namespace zuvelo {
namespace {

// The same value as GridColumn::kDefaultWidth, so write puts defaultWidth in place of a width
// never set, and a stored -1 then always means hidden.
constexpr int kHiddenWidth = -1;

struct Entry
{
    int place;
    int width;
};

// "place,width" as two decimal integers; nothing for anything else.
std::optional<Entry> parseEntry(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool placeOk = false;
    bool widthOk = false;
    const int place = parts[0].trimmed().toInt(&placeOk);
    const int width = parts[1].trimmed().toInt(&widthOk);
    // "3, 80" is accepted after trimming; "3,-2", "-1,80" and "3,80,1" are refused. No upper bound
    // is put on place.
    if (!placeOk || !widthOk || place < 0 || width < kHiddenWidth) {
        return std::nullopt;
    }
    return Entry{place, width};
}

}  // namespace

GridLayout::GridLayout(HistoryGrid grid) : m_grid(grid)
{
    for (const GridColumn& column : gridColumns(grid)) {
        m_columns.push_back(Column{&column, column.width, false});
    }
}

QString GridLayout::section() const
{
    return QStringLiteral("Form1\\TForm1") + gridName(m_grid);
}

QString GridLayout::key(const GridColumn& column) const
{
    return gridName(m_grid) + QLatin1Char('.') + QLatin1String(column.field);
}

const GridLayout::Column* GridLayout::find(const QString& field) const
{
    for (const Column& column : m_columns) {
        if (field == QLatin1String(column.design->field)) {
            return &column;
        }
    }
    return nullptr;
}

GridLayout::Column* GridLayout::findColumn(const QString& field)
{
    return const_cast<Column*>(std::as_const(*this).find(field));
}

int GridLayout::visibleCount() const
{
    return static_cast<int>(std::count_if(m_columns.begin(), m_columns.end(),
                                          [](const Column& column) { return !column.hidden; }));
}

void GridLayout::setWidth(const QString& field, int width)
{
    if (Column* column = findColumn(field)) {
        column->width = width;
    }
}

void GridLayout::setHidden(const QString& field, bool hidden)
{
    if (Column* column = findColumn(field)) {
        column->hidden = hidden;
    }
}

void GridLayout::setOrder(const QStringList& fields)
{
    // An unnamed field ranks as fields.size(), after every named one. Example: columns name,
    // phone, sms with fields ["sms"] become sms, name, phone.
    std::stable_sort(
        m_columns.begin(), m_columns.end(), [&fields](const Column& a, const Column& b) {
            auto rank = [&fields](const Column& column) {
                const qsizetype index = fields.indexOf(QLatin1String(column.design->field));
                return index < 0 ? fields.size() : index;
            };
            return rank(a) < rank(b);
        });
}

void GridLayout::read(const LayoutFile& file)
{
    const QString name = section();
    std::vector<std::pair<int, Column>> placed;
    for (size_t index = 0; index < m_columns.size(); ++index) {
        Column column = m_columns[index];
        // Without a readable entry, a column keeps its current index as its place.
        int place = static_cast<int>(index);
        const std::optional<QString> text = file.value(name, key(*column.design));
        if (const std::optional<Entry> entry = text ? parseEntry(*text) : std::nullopt) {
            place = entry->place;
            // Hiding keeps the previous width, so showing the column again restores it.
            column.hidden = entry->width == kHiddenWidth;
            if (!column.hidden) {
                column.width = entry->width;
            }
        }
        placed.emplace_back(place, column);
    }
    // Places need not be contiguous or unique: places 0, 5, 2 sort as 0, 2, 5, and equal places
    // keep the current order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t index = 0; index < placed.size(); ++index) {
        m_columns[index] = placed[index].second;
    }
}

void GridLayout::write(LayoutFile& file, int defaultWidth) const
{
    const QString name = section();
    // Erasing first drops keys that no current column writes.
    file.eraseSection(name);
    for (size_t place = 0; place < m_columns.size(); ++place) {
        const Column& column = m_columns[place];
        const int width = column.hidden                               ? kHiddenWidth
                          : column.width == GridColumn::kDefaultWidth ? defaultWidth
                                                                      : column.width;
        file.setValue(name, key(*column.design), QStringLiteral("%1,%2").arg(place).arg(width));
    }
}

}  // namespace zuvelo
