/*
 * Connects four source actions to one shared picker dialog and copies the rows picked there into
 * the recipient list. showSource runs the source's statement through the picker and refuses
 * results over Tseznamf::kMostRows or reports database errors; otherwise it shows the picker
 * modally. The picker's pidat1 action calls pidat1Click, which appends each picked row not already
 * listed and then asks for one recount. The sort flag handed to the picker lives in this object,
 * so the direction carries across openings.
 */
#include "recipients/ui/RecipientSources.h"

#include "app/context/WindowContext.h"
#include "recipients/RecipientItem.h"
#include "recipients/ui/RecipientList.h"
#include "recipients/ui/Tseznamf.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QWidget>

namespace zuvelo {

using historytables::RecipientSource;

RecipientSources::RecipientSources(WindowContext& context, const RecipientSourceControls& controls,
                                   RecipientList& list, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_list(list),
      m_seznamf(new Tseznamf(m_sortAscending, controls.window)),
      m_orders(controls.orders),
      m_customers(controls.customers)
{
    const std::pair<QAction*, RecipientSource> sources[] = {
        {controls.history, RecipientSource::History},
        {controls.customersPhone, RecipientSource::CustomersPhone},
        {controls.customersMobile, RecipientSource::CustomersMobile},
        {controls.orders, RecipientSource::Orders},
    };
    for (const auto& [action, source] : sources) {
        // source is captured by value, so each action opens its own source.
        connect(action, &QAction::triggered, this, [this, source] { showSource(source); });
    }
    connect(m_seznamf->pidat1(), &QAction::triggered, this, &RecipientSources::pidat1Click);
}

RecipientSources::~RecipientSources() = default;

void RecipientSources::setHostSourcesEnabled(bool enabled)
{
    m_customers->setEnabled(enabled);
    m_orders->setEnabled(enabled);
}

void RecipientSources::showSource(RecipientSource source)
{
    try {
        // open empties the picker first, so a refused or failing statement leaves no old rows
        // behind.
        if (!m_seznamf->open(m_context.database(),
                             historytables::recipientSourceStatement(source))) {
            m_context.notifier().message(
                dmText(Txt::ErrorCaption),
                dmText(Txt::PickerTooManyRows).arg(QLocale().toString(Tseznamf::kMostRows)),
                BoxIcon::Warning);
            return;
        }
    } catch (const Error& error) {
        // An Error from the statement goes to generalError, and no picker is shown.
        m_context.generalError(error.text());
        return;
    }
    m_context.dialogs().runModal(*m_seznamf);
}

void RecipientSources::pidat1Click()
{
    QStringList present;
    // The texts already present; each text added below joins them, so a row picked twice is still
    // added once.
    for (const ListItem& item : m_list.items()) {
        present.append(item.text);
    }
    for (const QSqlRecord& row : m_seznamf->selectedRecords()) {
        const QString phone =
            withoutNumberSeparators(row.value(QStringLiteral("phone")).toString());
        const QString text = makerecipientitem(row.value(QStringLiteral("name")).toString(), phone);
        // Texts that differ only in letter case count as already present.
        if (present.contains(text, Qt::CaseInsensitive)) {
            continue;
        }
        // Rows whose number platnecislo rejects are still added, but unchecked.
        m_list.appendItem(text, platnecislo(phone));
        present.append(text);
    }
    // One recount after the whole batch rather than one per item.
    emit m_list.recountWanted();
}

}  // namespace zuvelo
