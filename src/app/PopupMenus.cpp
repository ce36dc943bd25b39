/*
 * Builds the context menus of the outgoing and incoming grids, the recipient list and the password
 * field from actions the form already owns, found by object name. It then makes each of the four
 * widgets open its menu at the click position. A missing action or widget throws std::logic_error
 * from the constructor. Menus made before the throw stay children of the form.
 */
#include "app/PopupMenus.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace zuvelo {

PopupMenus::PopupMenus(QWidget* form) : m_form(form)
{
    // Each menu is parented to the form, so the form owns and deletes it.
    auto menu = [form](const char* name) {
        auto* m = new QMenu(form);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    m_odesloanopopup = menu("odesloanopopup");
    m_odesloanopopup->addAction(action("zobrazitzprvu1"));
    m_odesloanopopup->addAction(action("zobrazkonverzacimi"));
    m_odesloanopopup->addAction(action("ovitdoruenku1"));
    m_odesloanopopup->addAction(action("odstranitzznam1"));
    m_odesloanopopup->addAction(action("kopiejakonov1"));
    m_odesloanopopup->addAction(action("exportcsv1"));
    m_odesloanopopup->addAction(action("cenavechzprv1"));
    m_odesloanopopup->addSeparator();
    m_odesloanopopup->addAction(action("vbrsloupc1"));

    // The menu item carries a longer caption than the action it runs, so it is an action of
    // its own that follows the real one's state and passes the trigger on.
    QAction* deliveryreporta = action("deliveryreporta");
    QAction* deliveryItem = action("ovitdoruenku1");
    // Run once to copy the current state, then on every change of deliveryreporta.
    auto followState = [deliveryreporta, deliveryItem] {
        deliveryItem->setEnabled(deliveryreporta->isEnabled());
    };
    followState();
    QObject::connect(deliveryreporta, &QAction::changed, deliveryItem, followState);
    // A trigger of the menu item runs deliveryreporta's own handlers.
    QObject::connect(deliveryItem, &QAction::triggered, deliveryreporta,
                     [deliveryreporta] { deliveryreporta->trigger(); });

    m_prijatopopup = menu("prijatopopup");
    m_prijatopopup->addAction(action("zobrazitzprvu2"));
    m_prijatopopup->addAction(action("incominga"));
    m_prijatopopup->addAction(action("odpovdt1"));
    m_prijatopopup->addSeparator();
    m_prijatopopup->addAction(action("exportcsv2"));
    m_prijatopopup->addAction(action("vbrsloupc2"));

    m_seznampopup = menu("seznampopup");
    m_pridatprijemcemi =
        subMenu(m_seznampopup, "pridatprijemcemi", QStringLiteral("přidat příjemce"));
    m_pridatprijemcemi->addAction(action("zhistorie1"));
    // The submenu sits between zhistorie1 and zezakazek, because items appear in the order they
    // are added.
    m_zadresare = subMenu(m_pridatprijemcemi, "zadresare", QStringLiteral("z zdresáře Varnok"));
    m_zadresare->addAction(action("jmnoatelefon1"));
    m_zadresare->addAction(action("jmnoamobil1"));
    m_pridatprijemcemi->addAction(action("zezakazek"));
    m_seznampopup->addAction(action("odstranitprijemcemi"));
    m_seznampopup->addAction(action("odstranitvsechnyprijemcemi"));
    m_seznampopup->addAction(action("oznacitvsechnymi"));
    m_seznampopup->addAction(action("zrusitoznacenimi"));
    m_seznampopup->addAction(action("uloitseznampjemc1"));
    m_seznampopup->addAction(action("nastseznampjemc1"));
    m_seznampopup->addAction(action("exportcsv3"));
    m_seznampopup->addAction(action("importcsv1"));
    m_seznampopup->addAction(action("precena1"));

    m_heslopopup = menu("heslopopup");
    m_heslopopup->addAction(action("zobrazitheslomi"));

    attach("outgoinggrid", m_odesloanopopup);
    attach("incominggrid", m_prijatopopup);
    attach("seznamlb", m_seznampopup);
    attach("heslole", m_heslopopup);
}

QAction* PopupMenus::action(const char* name) const
{
    // findChild searches all descendants of the form, not only direct children.
    auto* found = m_form->findChild<QAction*>(QString::fromLatin1(name));
    if (found == nullptr) {
        // A form without one of its menu actions is a build mistake, not a run-time condition.
        throw std::logic_error(std::string("missing menu action ") + name);
    }
    return found;
}

QMenu* PopupMenus::subMenu(QMenu* host, const char* name, const QString& title) const
{
    // The submenu is parented to its host menu and is deleted with it.
    auto* sub = new QMenu(title, host);
    sub->setObjectName(QString::fromLatin1(name));
    host->addMenu(sub);
    return sub;
}

void PopupMenus::attach(const char* widgetName, QMenu* menu) const
{
    auto* widget = m_form->findChild<QWidget*>(QString::fromLatin1(widgetName));
    if (widget == nullptr) {
        throw std::logic_error(std::string("missing widget ") + widgetName);
    }
    // Without this policy the widget would not emit customContextMenuRequested.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report the position in their viewport's coordinates.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    // Mapping from the viewport puts the menu at the click, not offset by the area's frame or
    // headers.
    QWidget* origin = area != nullptr ? area->viewport() : widget;
    // The connection uses the menu as its context object, so it ends when the menu is deleted;
    // exec blocks until the menu closes.
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [menu, origin](const QPoint& pos) { menu->exec(origin->mapToGlobal(pos)); });
}

}  // namespace zuvelo
