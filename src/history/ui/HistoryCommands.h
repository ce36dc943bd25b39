#pragma once

#include "history/GridColumns.h"

#include <QObject>

class QAction;

namespace zuvelo {

class HistoryGrids;
class WindowContext;

// The menu actions of the history commands.
struct HistoryCommandControls
{
    QAction* exportOutgoing = nullptr;  // exportcsv1
    QAction* exportIncoming = nullptr;  // exportcsv2
    QAction* totalPrice = nullptr;      // cenavechzprv1
    QAction* copyAsNew = nullptr;       // kopiejakonov1
    QAction* reply = nullptr;           // odpovdt1
    QAction* deleteRow = nullptr;       // odstranitzznam1
};

// The commands of the grids' pop-up menus that act on the history: export, the total price,
// copy as new, reply, and the hidden delete.
class HistoryCommands final : public QObject
{
    Q_OBJECT

public:
    HistoryCommands(WindowContext& context, const HistoryCommandControls& controls,
                    HistoryGrids& grids, QObject* parent = nullptr);

    // "export csv" of a grid: every row of its statement, in its order, into the chosen file.
    void exportcsv(HistoryGrid grid);
    void cenavechzprv1Click();
    void kopiejakonov1Click();
    void odpovdt1Click();
    void odstranitzznam1Click();

signals:
    // A new message to write from a row: its fields filled and the "sms" tab shown.
    void composeWanted(const QString& phone, const QString& name, const QString& sms);

private:
    WindowContext& m_context;
    HistoryGrids& m_grids;
};

}  // namespace zuvelo
