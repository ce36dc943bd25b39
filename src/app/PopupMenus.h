#pragma once

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace zuvelo {

// The context menus of the main window: the history grids, the recipient list and the password
// edit. The menus are children of the form and are built from the form's own actions, so that
// handlers and the language files reach every item by its object name.
class PopupMenus final
{
public:
    explicit PopupMenus(QWidget* form);

    QMenu* odesloanopopup() const { return m_odesloanopopup; }
    QMenu* prijatopopup() const { return m_prijatopopup; }
    QMenu* seznampopup() const { return m_seznampopup; }
    QMenu* heslopopup() const { return m_heslopopup; }

    // Sub-menus of seznampopup.
    QMenu* pridatprijemcemi() const { return m_pridatprijemcemi; }
    QMenu* zadresare() const { return m_zadresare; }

private:
    QAction* action(const char* name) const;
    QMenu* subMenu(QMenu* host, const char* name, const QString& title) const;
    void attach(const char* widgetName, QMenu* menu) const;

    QWidget* m_form;
    QMenu* m_odesloanopopup = nullptr;
    QMenu* m_prijatopopup = nullptr;
    QMenu* m_seznampopup = nullptr;
    QMenu* m_heslopopup = nullptr;
    QMenu* m_pridatprijemcemi = nullptr;
    QMenu* m_zadresare = nullptr;
};

}  // namespace zuvelo
