#pragma once

#include "store/HistoryTables.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace zuvelo {

class RecipientList;
class Tseznamf;
class WindowContext;

// The actions that open the picker on a source, and the window the picker belongs to.
struct RecipientSourceControls
{
    QAction* history = nullptr;          // zhistorie1
    QAction* customersPhone = nullptr;   // jmnoatelefon1
    QAction* customersMobile = nullptr;  // jmnoamobil1
    QAction* orders = nullptr;           // zezakazek
    QMenu* customers = nullptr;          // zadresare, the submenu of the two customer sources
    QWidget* window = nullptr;
};

// The recipient sources: the picker filled from the history or the host's customers and
// orders, and the rows the user picks added to the recipient list.
class RecipientSources final : public QObject
{
    Q_OBJECT

public:
    RecipientSources(WindowContext& context, const RecipientSourceControls& controls,
                     RecipientList& list, QObject* parent = nullptr);
    ~RecipientSources() override;

    Tseznamf& seznamf() { return *m_seznamf; }

    // The picker filled from the source and shown modally; a statement that fails shows the
    // general error box and no picker.
    void showSource(historytables::RecipientSource source);
    // "přidat": the selected rows as checked items (unchecked without a valid number), those
    // already in the list skipped.
    void pidat1Click();
    // The host's customers and orders are offered only with a history that holds the host's
    // tables.
    void setHostSourcesEnabled(bool enabled);

private:
    WindowContext& m_context;
    RecipientList& m_list;
    bool m_sortAscending = false;  // the first title click of a run sorts ascending
    Tseznamf* m_seznamf;
    QAction* m_orders;
    QMenu* m_customers;
};

}  // namespace zuvelo
