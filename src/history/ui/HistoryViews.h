#pragma once

#include "history/GridColumns.h"

#include <QObject>

class QAction;

namespace zuvelo {

class HistoryGrids;
class WindowContext;

// The menu actions of the views.
struct HistoryViewControls
{
    QAction* outgoingMessage = nullptr;  // zobrazitzprvu1
    QAction* incomingMessage = nullptr;  // zobrazitzprvu2
    QAction* conversation = nullptr;     // zobrazkonverzacimi
};

// The read-only views of the grids' rows: a message's text in a box, a row's record and a
// number's conversation as text files opened in the desktop's text viewer.
class HistoryViews final : public QObject
{
    Q_OBJECT

public:
    HistoryViews(WindowContext& context, const HistoryViewControls& controls, HistoryGrids& grids,
                 QObject* parent = nullptr);

    // "zobrazit zpráva" of a grid.
    void zobrazitzpravu(HistoryGrid grid);
    // A double click on a grid's row: its record view.
    void zobrazvnotepadu(HistoryGrid grid);
    // "zobraz konverzaci": the conversation with the number of the outgoing row.
    void zobrazkonverzacimiClick();
    void zobrazkonverzaci(const QString& number);

private:
    // Written into the temporary folder under the moment's name and opened, when not empty.
    void openViewFile(const QStringList& lines);

    WindowContext& m_context;
    HistoryGrids& m_grids;
};

}  // namespace zuvelo
