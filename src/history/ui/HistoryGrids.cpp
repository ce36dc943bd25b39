/*
 * Drives the two history table views, outgoing and incoming. Each Grid bundles a view, its
 * standing query, the query's model, the HistoryGridModel proxy over it, and the user's GridLayout
 * of column order, widths and visibility. The constructor prepares both views and follows the
 * colour markers. attach then puts a proxy on each query, while readLayout and storeLayout move
 * the window placement and both layouts between the views and the layout file. Header signals feed
 * the user's resizes and moves back into the layout, except while applying marks changes the code
 * makes itself.
 */
#include "history/ui/HistoryGrids.h"

#include "history/SortStatement.h"
#include "history/ui/HistoryGridModel.h"
#include "history/ui/HistoryRowDelegate.h"
#include "store/SqlErrorText.h"
#include "store/StandingQuery.h"
#include "util/Dm.h"
#include "util/LayoutFile.h"
#include "util/WindowPlacement.h"
#include "widgets/ColumnChooserDialog.h"
#include "widgets/Dialogs.h"
#include "widgets/FormPlacement.h"
#include "widgets/WindowsColor.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMap>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

namespace zuvelo {
namespace {

// The fixed height, in pixels, of every row and of the title row.
constexpr int kRowHeight = 17;
// The row header only marks the current row.
constexpr int kIndicatorWidth = 12;
// The layout file section that holds the window placement.
const QLatin1StringView kFormSection("Form1");
// The outgoing grid has always warned in these words, outside the message catalogue.
const char* const kOutgoingRefusal = "alespoň 1 cloupec musí být viditelný";

// From Qt 6.5 the overload taking Qt::Disambiguated is used; both return the statement the model
// last ran.
QString currentStatement(const QSqlQueryModel& model)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return model.query(Qt::Disambiguated).lastQuery();
#else
    return model.query().lastQuery();
#endif
}

}  // namespace

struct HistoryGrids::Grid
{
    // The view is held through a QPointer, so it reads null once the table is destroyed, and every
    // use checks for that.
    Grid(HistoryGrid which, QTableView& table) : which(which), view(&table), layout(which) {}

    HistoryGrid which;
    QPointer<QTableView> view;
    // Not owned; set by attach, and stays null when attach was given none.
    StandingQuery* query = nullptr;
    QPointer<QSqlQueryModel> source;
    QPointer<HistoryGridModel> model;
    GridLayout layout;
    QHash<QString, QString> titles;
    // Set while the grid itself changes the header, whose signals then tell nothing of the
    // user's wishes.
    bool applying = false;
    // The horizontal scroll position, kept across a reset of the query.
    int horizontalScroll = 0;
};

HistoryGrids::HistoryGrids(QTableView& outgoinggrid, QTableView& incominggrid,
                           const QObject& colorMarkers, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_colorMarkers(colorMarkers), m_dialogs(dialogs)
{
    // Index 0 is always the outgoing grid and index 1 the incoming one; at relies on this.
    m_grids[0] = std::make_unique<Grid>(HistoryGrid::Outgoing, outgoinggrid);
    m_grids[1] = std::make_unique<Grid>(HistoryGrid::Incoming, incominggrid);
    for (const auto& grid : m_grids) {
        prepareView(*grid);
    }
    // followMarkers picks up later colour changes, and readColors takes the markers' colours as
    // they stand now.
    followMarkers();
    readColors();
}

HistoryGrids::~HistoryGrids()
{
    // A window destroyed without being asked to close still keeps its layout.
    if (m_window && !m_stored) {
        // storeLayout sets m_stored, so the layout is written once: either on close or here.
        storeLayout(*m_window);
    }
}

HistoryGrids::Grid& HistoryGrids::at(HistoryGrid grid) const
{
    return *m_grids[grid == HistoryGrid::Outgoing ? 0 : 1];
}

const GridLayout& HistoryGrids::layout(HistoryGrid grid) const
{
    return at(grid).layout;
}

HistoryGridModel* HistoryGrids::model(HistoryGrid grid) const
{
    return at(grid).model;
}

void HistoryGrids::prepareView(Grid& grid)
{
    QTableView& view = *grid.view;
    // The delegate is parented to the view and is destroyed with it.
    view.setItemDelegate(new HistoryRowDelegate(&view));
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSortingEnabled(false);
    view.setWordWrap(false);
    QHeaderView* rows = view.verticalHeader();
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setFixedWidth(kIndicatorWidth);
    QHeaderView* titles = view.horizontalHeader();
    titles->setFixedHeight(kRowHeight);
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(true);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);

    const HistoryGrid which = grid.which;
    connect(titles, &QHeaderView::sectionClicked, this,
            [this, which](int section) { titleClick(which, section); });
    // The captured Grid lives in a unique_ptr for this object's lifetime. Only designed columns
    // are remembered, and a size of 0, as when a section is hidden, is never stored as a width.
    connect(titles, &QHeaderView::sectionResized, this, [&grid](int section, int, int size) {
        if (grid.applying || size <= 0 || !grid.model) {
            return;
        }
        if (const GridColumn* design = grid.model->design(section)) {
            grid.layout.setWidth(QLatin1String(design->field), size);
        }
    });
    // After any move, the whole visual order is read again into the layout.
    connect(titles, &QHeaderView::sectionMoved, this, [this, &grid] {
        if (!grid.applying) {
            takeOrder(grid);
        }
    });
}

void HistoryGrids::attach(StandingQuery* outgoingq, StandingQuery* incomingq)
{
    for (const auto& each : m_grids) {
        Grid& grid = *each;
        grid.query = grid.which == HistoryGrid::Outgoing ? outgoingq : incomingq;
        if (grid.query == nullptr || grid.query->model() == nullptr || !grid.view) {
            continue;
        }
        grid.source = grid.query->model();
        // The proxy is created only on the first attach. Later calls point the same proxy at the
        // new source without connecting the reset handlers a second time.
        const bool created = !grid.model;
        if (created) {
            // Owned here: it reads this object's colours at every paint.
            grid.model = new HistoryGridModel(grid.which, m_colors, this);
            grid.model->setTitles(grid.titles);
        }
        grid.model->setSourceModel(grid.source);
        grid.view->setModel(grid.model);
        if (created) {
            // A reset of the query rebuilds the header from scratch; the user's layout goes
            // back on after it. Connected after the view, so that the header is rebuilt first.
            connect(grid.model, &QAbstractItemModel::modelAboutToBeReset, this, [&grid] {
                // applying stays set throughout the reset, so the header signals it causes are not
                // taken as user changes; applyLayout in the modelReset handler clears it. The
                // position is saved only when there were columns, so a reset from an empty model
                // keeps the earlier value.
                grid.applying = true;
                if (grid.view && grid.model->columnCount() > 0) {
                    grid.horizontalScroll = grid.view->horizontalScrollBar()->value();
                }
            });
            connect(grid.model, &QAbstractItemModel::modelReset, this, [this, &grid] {
                applyLayout(grid);
                if (grid.view) {
                    grid.view->horizontalScrollBar()->setValue(grid.horizontalScroll);
                }
            });
        }
        // Applied now for the columns the source already has.
        applyLayout(grid);
    }
    // Rereads the marker colours and repaints both viewports.
    readColors();
}

void HistoryGrids::applyLayout(Grid& grid)
{
    // Clears applying even when nothing can be applied, so a reset never leaves the flag set.
    if (!grid.model || !grid.view) {
        grid.applying = false;
        return;
    }
    grid.applying = true;
    QHeaderView* header = grid.view->horizontalHeader();
    const int count = grid.model->columnCount();
    // Columns with no design are hidden; designed ones get their state from the layout below.
    for (int section = 0; section < count; ++section) {
        if (grid.model->design(section) == nullptr) {
            header->setSectionHidden(section, true);
        }
    }
    // visual counts only the layout columns the query actually has, so they pack from the left in
    // layout order. For example, when the second layout column is absent, the third moves to
    // visual index 1.
    int visual = 0;
    for (const GridLayout::Column& column : grid.layout.columns()) {
        const int section = grid.model->section(QLatin1String(column.design->field));
        if (section < 0) {
            continue;
        }
        // kDefaultWidth means the column has no width of its own, so the header's default size is
        // used.
        header->resizeSection(section, column.width == GridColumn::kDefaultWidth
                                           ? header->defaultSectionSize()
                                           : column.width);
        header->setSectionHidden(section, column.hidden);
        if (const int from = header->visualIndex(section); from != visual) {
            header->moveSection(from, visual);
        }
        ++visual;
    }
    grid.applying = false;
}

void HistoryGrids::takeWidths(Grid& grid)
{
    if (!grid.model || !grid.view) {
        return;
    }
    const QHeaderView* header = grid.view->horizontalHeader();
    // Hidden sections are skipped so that a hidden column keeps its last visible width instead of
    // 0.
    for (const GridLayout::Column& column : grid.layout.columns()) {
        const int section = grid.model->section(QLatin1String(column.design->field));
        if (section >= 0 && !header->isSectionHidden(section)) {
            grid.layout.setWidth(QLatin1String(column.design->field), header->sectionSize(section));
        }
    }
}

void HistoryGrids::takeOrder(Grid& grid)
{
    if (!grid.model || !grid.view) {
        return;
    }
    const QHeaderView* header = grid.view->horizontalHeader();
    // QMap keeps its keys sorted, so values() lists the fields left to right; layout columns the
    // query lacks are left out.
    QMap<int, QString> byVisual;
    for (const GridLayout::Column& column : grid.layout.columns()) {
        const QString field = QLatin1String(column.design->field);
        if (const int section = grid.model->section(field); section >= 0) {
            byVisual.insert(header->visualIndex(section), field);
        }
    }
    grid.layout.setOrder(byVisual.values());
}

void HistoryGrids::writeGridSection(Grid& grid)
{
    // Rereads the file and rewrites only this grid's part, so the other sections and the window
    // placement survive.
    LayoutFile file(LayoutFile::defaultPath());
    file.load();
    grid.layout.write(file, grid.view ? grid.view->horizontalHeader()->defaultSectionSize()
                                      : GridColumn::kDefaultWidth);
    file.save();
}

void HistoryGrids::readLayout(QWidget& window)
{
    m_window = &window;
    LayoutFile file(LayoutFile::defaultPath());
    file.load();
    // The placement is applied only when the file holds one.
    if (const std::optional<WindowPlacement> placement =
            WindowPlacement::read(file, kFormSection)) {
        FormPlacement::apply(window, *placement);
    }
    for (const auto& grid : m_grids) {
        grid->layout.read(file);
        applyLayout(*grid);
    }
}

bool HistoryGrids::storeLayout(QWidget& window)
{
    // Marked before writing, so the destructor does not write again, even when the save fails.
    m_stored = true;
    LayoutFile file(LayoutFile::defaultPath());
    file.load();
    FormPlacement::capture(window).write(file, kFormSection);
    for (const auto& grid : m_grids) {
        takeWidths(*grid);
        grid->layout.write(file, grid->view ? grid->view->horizontalHeader()->defaultSectionSize()
                                            : GridColumn::kDefaultWidth);
    }
    // Returns whether the file was committed.
    return file.save();
}

void HistoryGrids::chooseColumns(HistoryGrid which)
{
    Grid& grid = at(which);
    if (!grid.view) {
        return;
    }
    // Taken first, so that applyLayout after the dialog restores the widths shown now.
    takeWidths(grid);
    QList<ColumnChooserDialog::Choice> choices;
    QStringList fields;
    for (const GridLayout::Column& column : grid.layout.columns()) {
        const QString field = QLatin1String(column.design->field);
        const QString title = grid.titles.value(field);
        // The same rule as HistoryGridModel::title: a non-empty translation if there is one,
        // otherwise the designed title.
        choices.append({title.isEmpty() ? column.design->titleText() : title, !column.hidden});
        fields.append(field);
    }
    const QString refusal = which == HistoryGrid::Outgoing ? QString::fromUtf8(kOutgoingRefusal)
                                                           : dmText(Txt::OneColumnVisible);
    ColumnChooserDialog dialog(dmText(Txt::ChooseColumns), choices, refusal, m_dialogs,
                               grid.view->window());
    if (!m_dialogs.runColumnChooser(dialog)) {
        return;
    }
    // Dialog rows match fields by index, because both lists were built in the same walk over the
    // layout.
    for (int row = 0; row < fields.size(); ++row) {
        grid.layout.setHidden(fields[row], !dialog.isChecked(row));
    }
    applyLayout(grid);
    // The choice goes to the file at once, not only when the window closes.
    writeGridSection(grid);
}

void HistoryGrids::titleClick(HistoryGrid which, int section)
{
    Grid& grid = at(which);
    if (grid.query == nullptr || !grid.source || !grid.model) {
        return;
    }
    // Empty for a section past the query's columns, and such a click does nothing.
    const QString field = grid.model->field(section);
    if (field.isEmpty()) {
        return;
    }
    const QString statement = titleClickStatement(currentStatement(*grid.source), field);
    // The old statement goes first, so that the new one sees the table as it is now.
    grid.source->clear();
    grid.source->setQuery(statement, grid.query->database());
    if (grid.source->lastError().isValid()) {
        // As the general error report shows it; the grid stays empty until the next opening.
        m_dialogs.message(QCoreApplication::applicationName(),
                          sqlErrorText(grid.source->lastError()), BoxIcon::Error);
        return;
    }
    if (grid.view) {
        grid.view->scrollToTop();
        const QHeaderView* header = grid.view->horizontalHeader();
        if (grid.model->rowCount() > 0) {
            // The current cell goes to the first row, in the column shown leftmost.
            grid.view->setCurrentIndex(grid.model->index(0, header->logicalIndex(0)));
        }
    }
}

int HistoryGrids::reopen(HistoryGrid which)
{
    Grid& grid = at(which);
    if (grid.query == nullptr || !grid.view) {
        return -1;
    }
    const QModelIndex current = grid.view->currentIndex();
    // Without a current cell, the column shown leftmost is used.
    const int column =
        current.isValid() ? current.column() : grid.view->horizontalHeader()->logicalIndex(0);
    // reopenkeepposition receives the old row, or -1 for none, and returns the row to go to; a
    // negative result leaves the cursor alone and is passed to the caller unchanged.
    const int row = grid.query->reopenkeepposition(current.isValid() ? current.row() : -1);
    if (row >= 0 && grid.model) {
        grid.view->setCurrentIndex(grid.model->index(row, column));
    }
    return row;
}

void HistoryGrids::reopenAtFirstRow(HistoryGrid which)
{
    // Reopened first, then moved to row 0 when the query has rows; the column is kept, or becomes
    // 0 when there is no current cell (-1).
    reopen(which);
    Grid& grid = at(which);
    if (grid.view && grid.model && grid.model->rowCount() > 0) {
        grid.view->setCurrentIndex(
            grid.model->index(0, std::max(0, grid.view->currentIndex().column())));
    }
}

std::optional<QSqlRecord> HistoryGrids::currentRecord(HistoryGrid which) const
{
    const Grid& grid = at(which);
    if (!grid.source || grid.source->rowCount() == 0) {
        return std::nullopt;
    }
    const int row = grid.view ? grid.view->currentIndex().row() : -1;
    // No current cell (-1), or a row past the end, is clamped into range, so a non-empty grid
    // always yields a record; for example, -1 reads row 0.
    return grid.source->record(std::clamp(row, 0, grid.source->rowCount() - 1));
}

QString HistoryGrids::statement(HistoryGrid which) const
{
    const Grid& grid = at(which);
    return grid.source ? currentStatement(*grid.source) : QString();
}

QTableView* HistoryGrids::view(HistoryGrid which) const
{
    return at(which).view;
}

int HistoryGrids::getbarvazpravy() const
{
    const Grid& grid = at(HistoryGrid::Outgoing);
    if (!grid.source) {
        return kWhite;
    }
    const int row = grid.view ? grid.view->currentIndex().row() : -1;
    // The qualified name calls the free function rather than this member.
    return zuvelo::getbarvazpravy(*grid.source, row, m_colors);
}

void HistoryGrids::colorMarkerReleased(QObject* marker)
{
    // Only markers whose objectName is one of RowColors::keys are handled.
    if (marker == nullptr || m_colors.slot(marker->objectName()) == nullptr) {
        return;
    }
    const QColor initial = marker->property("color").value<QColor>();
    QWidget* parent = marker->isWidgetType() ? static_cast<QWidget*>(marker)->window() : nullptr;
    if (const std::optional<QColor> chosen = m_dialogs.pickColor(initial, parent)) {
        marker->setProperty("color", *chosen);
        // Covers markers whose colour property has no notify signal that followMarkers could have
        // connected.
        readColors();
    }
}

void HistoryGrids::readColors()
{
    for (const QString& key : RowColors::keys()) {
        const QObject* marker = m_colorMarkers.findChild<QObject*>(key);
        const QColor color =
            marker != nullptr ? marker->property("color").value<QColor>() : QColor();
        // An invalid colour, from a missing marker or property, leaves the stored value, which is
        // the default until one is read.
        if (color.isValid()) {
            *m_colors.slot(key) = toWindowsColor(color);
        }
    }
    for (const auto& grid : m_grids) {
        if (grid->view) {
            // Repaints, so the proxies read the backgrounds again.
            grid->view->viewport()->update();
        }
    }
}

void HistoryGrids::followMarkers()
{
    // Connects by meta-method, because each marker's notify signal is known only at run time.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("readColors()"));
    for (const QString& key : RowColors::keys()) {
        QObject* marker = m_colorMarkers.findChild<QObject*>(key);
        if (marker == nullptr) {
            continue;
        }
        const int index = marker->metaObject()->indexOfProperty("color");
        if (index < 0) {
            continue;
        }
        const QMetaProperty property = marker->metaObject()->property(index);
        if (property.hasNotifySignal()) {
            connect(marker, property.notifySignal(), this, slot);
        }
    }
}

void HistoryGrids::translateTitles(const QHash<QString, QString>& windowTexts)
{
    for (const auto& each : m_grids) {
        Grid& grid = *each;
        grid.titles.clear();
        for (const GridColumn& column : gridColumns(grid.which)) {
            // The key has the form "<grid name>.<field>.title"; for the field "sms" it is gridName
            // followed by ".sms.title".
            const QString key = gridName(grid.which) + QLatin1Char('.') +
                                QLatin1String(column.field) + QLatin1StringView(".title");
            if (const auto it = windowTexts.constFind(key); it != windowTexts.constEnd()) {
                grid.titles.insert(QLatin1String(column.field), *it);
            }
        }
        // A grid not yet attached has no model; attach gives these titles to the proxy when it
        // creates one.
        if (grid.model) {
            grid.model->setTitles(grid.titles);
        }
    }
}

}  // namespace zuvelo
