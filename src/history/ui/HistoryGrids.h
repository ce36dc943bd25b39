#pragma once

#include "history/GridColumns.h"
#include "history/GridLayout.h"
#include "history/RowColors.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlRecord>
#include <array>
#include <memory>
#include <optional>

class QSqlQueryModel;
class QTableView;
class QWidget;

namespace zuvelo {

class Dialogs;
class HistoryGridModel;
class StandingQuery;

// The two history grids of the main window: what they show and in which colours, sorting by a
// click on a column title, the column chooser, the highlight colours picked on the settings tab,
// and the layout kept in smsgrids.ini. The window's handlers call it; it owns no widget.
class HistoryGrids final : public QObject
{
    Q_OBJECT

public:
    // colorMarkers: the parent of the six colour markers, each a child named after its
    // settings key with a QColor property "color"; the grids follow their colours.
    HistoryGrids(QTableView& outgoinggrid, QTableView& incominggrid, const QObject& colorMarkers,
                 Dialogs& dialogs, QObject* parent = nullptr);
    ~HistoryGrids() override;

    // After the history database opened its standing queries; either may be nullptr.
    void attach(StandingQuery* outgoingq, StandingQuery* incomingq);

    // When the window is first shown: its placement, then each grid's columns.
    void readLayout(QWidget& window);
    // When the window is asked to close; false when the file could not be written.
    bool storeLayout(QWidget& window);

    // "výběr sloupců" of the grid's pop-up menu.
    void chooseColumns(HistoryGrid grid);
    // A mouse button released over one of the six colour markers.
    void colorMarkerReleased(QObject* marker);
    // Column titles from the window's language texts ("outgoinggrid.name.title").
    void translateTitles(const QHash<QString, QString>& windowTexts);

    // A click on a column title: the query sorted on that column, the direction toggled.
    void titleClick(HistoryGrid grid, int section);
    // The query run again after a change of its table; the user keeps the current row. Returns
    // that row, -1 when there is none.
    int reopen(HistoryGrid grid);
    // The query run again after the user's own change; the grid keeps its sort and stands on
    // its first row.
    void reopenAtFirstRow(HistoryGrid grid);

    // The row the grid stands on (the first when none was chosen); nothing when it is empty.
    std::optional<QSqlRecord> currentRecord(HistoryGrid grid) const;
    // The statement the grid shows, with the order of its last title click.
    QString statement(HistoryGrid grid) const;
    QTableView* view(HistoryGrid grid) const;

    // The colour of the row outgoinggrid stands on.
    int getbarvazpravy() const;
    const RowColors& colors() const { return m_colors; }
    const GridLayout& layout(HistoryGrid grid) const;
    HistoryGridModel* model(HistoryGrid grid) const;

public slots:
    // The markers' colours read again and the grids repainted.
    void readColors();

private:
    struct Grid;

    Grid& at(HistoryGrid grid) const;
    void prepareView(Grid& grid);
    void applyLayout(Grid& grid);
    void takeWidths(Grid& grid);
    void takeOrder(Grid& grid);
    void writeGridSection(Grid& grid);
    void followMarkers();

    const QObject& m_colorMarkers;
    Dialogs& m_dialogs;
    RowColors m_colors;
    std::array<std::unique_ptr<Grid>, 2> m_grids;
    QPointer<QWidget> m_window;
    bool m_stored = false;
};

}  // namespace zuvelo
