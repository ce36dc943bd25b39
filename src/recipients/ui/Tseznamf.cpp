/*
 * A modal picker that shows the rows of a database statement in a sortable, multi-select,
 * read-only table whose right-click menu carries the pidat1 action. open fills the PickerRows
 * model through historytables::readRows and refuses results over kMostRows. selectedRecords turns
 * the selection back into records in ascending row order. On each show the layout file is reread:
 * the window placement is restored the first time only, and each field's column place and width
 * every time. On hide both are written back. A click on a column title flips the sort flag, which
 * the caller owns, and sorts on that column.
 */
#include "recipients/ui/Tseznamf.h"

#include "recipients/PickerRows.h"
#include "store/HistoryTables.h"
#include "util/LayoutFile.h"
#include "util/WindowPlacement.h"
#include "widgets/FormPlacement.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zuvelo {
namespace {

// The starting size, used until a stored placement is applied.
constexpr QSize kClientArea(342, 537);
const QLatin1StringView kFormSection("seznamf");
const QLatin1StringView kGridSection("seznamf\\Tseznamf");
// Each field's stored entry is keyed by this prefix followed by the field name.
const QLatin1StringView kKeyPrefix("seznamq");
constexpr int kRowHeight = 17;
// Upper bound in pixels for any column, applied both to the header and to restored widths.
constexpr int kWidestColumn = 160;

}  // namespace

Tseznamf::Tseznamf(bool& sortAscending, QWidget* parent)
    : QDialog(parent),
      m_sortAscending(sortAscending),
      m_seznamq(new PickerRows(this)),
      m_grid(new QTableView(this)),
      m_pidat1(new QAction(QStringLiteral("přidat"), this))
{
    setObjectName(QStringLiteral("seznamf"));
    setWindowTitle(QStringLiteral("příjemci"));
    setModal(true);
    resize(kClientArea);
    m_seznamq->setObjectName(QStringLiteral("seznamq"));
    m_pidat1->setObjectName(QStringLiteral("pidat1"));
    m_grid->setObjectName(QStringLiteral("seznamjvdbgrid"));
    m_grid->setModel(m_seznamq);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are only picked, never edited.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setFixedHeight(kRowHeight);
    m_grid->horizontalHeader()->setMaximumSectionSize(kWidestColumn);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu, the right-click menu lists exactly the actions added to the grid,
    // here pidat1.
    m_grid->addAction(m_pidat1);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tseznamf::seznamjvdbgridTitleClick);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

bool Tseznamf::open(const QSqlDatabase& db, const QString& statement)
{
    m_seznamq->clear();
    // The statement's own order until a title is clicked.
    historytables::RowSet rows = historytables::readRows(db, statement, kMostRows);
    // overLimit leaves the grid emptied by the clear above.
    if (rows.overLimit) {
        return false;
    }
    m_seznamq->setRows(std::move(rows));
    return true;
}

QList<QSqlRecord> Tseznamf::selectedRecords() const
{
    // Ranges, not one index a row: select-all over a large register stays cheap.
    QList<int> rows;
    for (const QItemSelectionRange& range : m_grid->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.append(row);
        }
    }
    // Sorting and then removing duplicates merges overlapping ranges: ranges 2–4 and 3–5 give rows
    // 2, 3, 4, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QSqlRecord> records;
    records.reserve(rows.size());
    for (const int row : rows) {
        records.append(m_seznamq->record(row));
    }
    return records;
}

void Tseznamf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The file is loaded again on every show, so its current contents are used each time.
    readLayout();
}

void Tseznamf::hideEvent(QHideEvent* event)
{
    storeLayout();
    QDialog::hideEvent(event);
}

void Tseznamf::readLayout()
{
    LayoutFile file(LayoutFile::defaultPath());
    file.load();
    // m_placed limits the stored placement to the first show of this dialog object; later shows
    // keep where the user left it.
    if (!m_placed) {
        m_placed = true;
        if (const std::optional<WindowPlacement> placement =
                WindowPlacement::read(file, kFormSection)) {
            FormPlacement::apply(*this, *placement);
        }
    }
    // Only the place and the width come back; the visible flag is written, not read.
    QHeaderView* header = m_grid->horizontalHeader();
    // Widths are kept in average character widths; the max(1, …) keeps a zero width from being
    // used as a divisor.
    const int character = std::max(1, m_grid->fontMetrics().averageCharWidth());
    QList<std::pair<int, int>> places;  // place, column
    const QSqlRecord& fields = m_seznamq->fields();
    for (int column = 0; column < fields.count(); ++column) {
        const QString field = fields.fieldName(column);
        const std::optional<QString> entry = file.value(kGridSection, kKeyPrefix + field);
        const QStringList parts = entry ? entry->split(QLatin1Char(',')) : QStringList();
        bool placeOk = false;
        bool widthOk = false;
        // An entry reads "place,width,visible"; a missing entry or part fails to parse and is
        // skipped. Example: "2,12,1" with 7-pixel characters puts the column at place 2 and makes
        // it 84 pixels wide.
        const int place = parts.value(0).toInt(&placeOk);
        const int width = parts.value(1).toInt(&widthOk);
        if (widthOk && width > 0) {
            // A stored 30 characters at 7 pixels gives 210, which is cut to 160.
            header->resizeSection(column, std::min(width * character, kWidestColumn));
        }
        if (placeOk) {
            places.append({place, column});
        }
    }
    // Moves go in ascending place order, so when places run 0, 1, 2, …, each move leaves the
    // places already set below it untouched.
    std::sort(places.begin(), places.end());
    for (const auto& [place, column] : places) {
        // A place beyond the current columns goes to the last column.
        const int to = std::clamp(place, 0, header->count() - 1);
        // visualIndex is looked up on each pass because earlier moves shift it.
        header->moveSection(header->visualIndex(column), to);
    }
}

void Tseznamf::storeLayout()
{
    LayoutFile file(LayoutFile::defaultPath());
    file.load();
    FormPlacement::capture(*this).write(file, kFormSection);
    // The section is erased before writing, so fields of another statement that this one lacks do
    // not linger.
    file.eraseSection(kGridSection);
    QHeaderView* header = m_grid->horizontalHeader();
    const int character = std::max(1, m_grid->fontMetrics().averageCharWidth());
    const QSqlRecord& fields = m_seznamq->fields();
    for (int column = 0; column < fields.count(); ++column) {
        // Example: visual place 1 and a 100-pixel column at 7-pixel characters give "1,14,1", the
        // width cut down by integer division.
        file.setValue(kGridSection, kKeyPrefix + fields.fieldName(column),
                      QStringLiteral("%1,%2,%3")
                          .arg(header->visualIndex(column))
                          .arg(header->sectionSize(column) / character)
                          .arg(header->isSectionHidden(column) ? 0 : 1));
    }
    file.save();  // a folder that cannot be written keeps the layout of this run only
}

void Tseznamf::seznamjvdbgridTitleClick(int column)
{
    // The flag flips before sorting, so starting from false the first click sorts ascending.
    // Because the flag is shared, the next click sorts descending even on another column or in a
    // later opening.
    m_sortAscending = !m_sortAscending;
    m_seznamq->sort(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace zuvelo
