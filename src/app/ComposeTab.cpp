/*
 * Drives the compose tab. Edits, list changes and sends call aktualizujpreceny, which turns the
 * text, the typed number, the checked recipients and the price labels into the character, message,
 * price and credit labels. Leaving the number or name field looks the other one up in the outgoing
 * history. poslatbClick checks the input, locks the inputs, stops background work, sends to the
 * typed number and then, in bulk mode, to each checked entry. After that it restores the window
 * and reports only the last result. m_sending and m_stopsending are the state shared between the
 * send, the stop button and the window.
 */
#include "app/ComposeTab.h"

#include "app/ValueLabel.h"
#include "gateway/SendRequest.h"
#include "messaging/PriceEstimate.h"
#include "recipients/RecipientItem.h"
#include "ui_TForm1.h"
#include "util/Addresses.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/Notifier.h"
#include "util/Regional.h"
#include "util/Trim.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace zuvelo {

// The recipient list works on the form's list widget, so the tab and the form show the same
// entries.
ComposeTab::ComposeTab(Ui::TForm1& ui, Notifier& notifier, Window window, QObject* parent)
    : QObject(parent),
      m_ui(ui),
      m_notifier(notifier),
      m_window(std::move(window)),
      m_recipients(ui.seznamlb)
{}

void ComposeTab::reportError(const QString& text)
{
    m_notifier.message(dmText(0), text, BoxIcon::Error);
}

// ---- recount ----------------------------------------------------------------------------

void ComposeTab::aktualizujpreceny()
{
    // The per-destination prices come from the labels that the credit check fills, so a recount
    // before any credit check uses whatever those labels hold.
    const PriceList prices{m_ui.pricevl->value(), m_ui.priceskvl->value(),
                           m_ui.priceothervl->value()};
    std::optional<PriceEstimate> estimate;
    try {
        estimate =
            zuvelo::aktualizujpreceny(m_ui.smsmemo->toPlainText(), m_ui.phonele->text(),
                                      m_recipients.checkedPhones(), prices, m_ui.creditvl->value());
    } catch (const Error& error) {
        reportError(error.text());  // a label that holds no number: nothing changes
        return;
    }
    // No estimate leaves every label at its previous value.
    if (!estimate) {
        return;
    }
    m_ui.pocetznakuvl->setValue(QString::number(estimate->characters));
    m_ui.pocetzpravvl->setValue(QString::number(estimate->segments));
    m_ui.prepricevl->setValue(regionalNumber(estimate->price));
    m_ui.precreditvl->setValue(regionalNumber(estimate->creditAfter));
    m_ui.pocetprijemcuvl->setValue(QString::number(estimate->recipients));
}

void ComposeTab::precena1Click()
{
    QListWidgetItem* item = m_ui.seznamlb->currentItem();
    if (item == nullptr) {
        reportError(QStringLiteral("No recipient is selected."));
        return;
    }
    // Two boxes follow: first the extracted number in quotes, then its price.
    const QString phone = extractphone(item->text());
    m_notifier.message(QCoreApplication::applicationName(),
                       QLatin1Char('"') + phone + QLatin1Char('"'), BoxIcon::None);
    try {
        const PriceList prices{m_ui.pricevl->value(), m_ui.priceskvl->value(),
                               m_ui.priceothervl->value()};
        m_notifier.message(QCoreApplication::applicationName(),
                           regionalNumber(precenasms(phone, prices)), BoxIcon::None);
    } catch (const Error& error) {
        reportError(error.text());
    }
}

// ---- typing help ------------------------------------------------------------------------

bool ComposeTab::phoneleAccepts(const QString& typed)
{
    // Pasted text of two or more characters is refused, and an empty string passes.
    if (typed.size() != 1) {
        return typed.isEmpty();  // keys without a character (arrows) are not filtered
    }
    const char16_t c = typed.at(0).unicode();
    // Besides digits, '+' and '/', only the five listed control codes pass.
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' || c == 8 || c == 9 || c == 13 ||
           c == 27 || c == 127;
}

void ComposeTab::phoneleExit()
{
    // An invalid number skips both the lookup and the recount.
    if (!platnecislo(m_ui.phonele->text())) {
        return;
    }
    QSqlQuery query(m_window.history());
    // Only the first returned row is used, even when several names share the number.
    query.prepare(QStringLiteral("select distinct name from outgoing where phone=:pphone"));
    query.bindValue(QStringLiteral(":pphone"), trimControls(m_ui.phonele->text()));
    // A failed query or a number with no history also leaves the labels unrecounted.
    if (!query.exec() || !query.next()) {
        return;
    }
    const QString name = query.value(0).toString();
    // A history row with an empty name keeps the name already typed.
    if (!name.isEmpty()) {
        m_ui.namecb->setEditText(name);
    }
    aktualizujpreceny();
}

void ComposeTab::namecbExit()
{
    if (trimControls(m_ui.namecb->currentText()).isEmpty()) {
        return;
    }
    QSqlQuery query(m_window.history());
    query.prepare(QStringLiteral("select distinct phone from outgoing where name=:pname"));
    // The name is bound as typed, untrimmed, so a trailing space makes it miss rows that match
    // otherwise.
    query.bindValue(QStringLiteral(":pname"), m_ui.namecb->currentText());
    if (!query.exec() || !query.next()) {
        return;
    }
    const QString phone = query.value(0).toString();
    // The field is written only when the history holds a different number.
    if (phone != m_ui.phonele->text()) {
        m_ui.phonele->setText(phone);
    }
    aktualizujpreceny();
}

void ComposeTab::smstsShow()
{
    // The recount runs even when name suggestions are switched off.
    aktualizujpreceny();
    if (!m_ui.nabizetprijemcechb->isChecked()) {
        return;
    }
    QSqlQuery query(m_window.history());
    if (!query.exec(QStringLiteral("select distinct name from outgoing"))) {
        return;
    }
    // clear() also empties the edit text, so the typed name is saved first.
    const QString typed = m_ui.namecb->currentText();
    m_ui.namecb->clear();
    while (query.next()) {
        const QString name = query.value(0).toString();
        // Names that trim to nothing are not offered.
        if (!trimControls(name).isEmpty()) {
            m_ui.namecb->addItem(name);
        }
    }
    m_ui.namecb->setEditText(typed);  // the list changes, the typed name stays
}

// ---- recipient list ---------------------------------------------------------------------

void ComposeTab::pridatbClick()
{
    if (!platnecislo(m_ui.phonele->text())) {
        return;
    }
    // Only a valid typed number is added, with the name as it stands.
    m_recipients.add(m_ui.namecb->currentText(), m_ui.phonele->text());
}

void ComposeTab::hromadnesmschbReleased()
{
    if (m_ui.hromadnesmschb->isChecked()) {
        // A fixed text, not translated.
        m_notifier.message(dmText(2),
                           QStringLiteral("pozor tato funkce je ve fázi testování, použití na "
                                          "vlastní nebezpečí, připomínky můžete psát na email ") +
                               QLatin1String(kMakerEmail),
                           BoxIcon::Warning);
    }
    // Visibility follows the box on both checking and unchecking; the warning only appears on
    // checking.
    zapnoutvypnouthromadne();
}

void ComposeTab::zapnoutvypnouthromadne()
{
    const bool bulk = m_ui.hromadnesmschb->isChecked();
    m_ui.dalsiprijemcijvgb->setVisible(bulk);
    m_ui.pridatb->setVisible(bulk);
}

void ComposeTab::removeSelected()
{
    m_recipients.removeSelected();
    // Removal changes the recipient count, so the estimate is recounted.
    aktualizujpreceny();
}

void ComposeTab::removeAll()
{
    m_recipients.removeAll();
    aktualizujpreceny();
}

// ---- sending ----------------------------------------------------------------------------

void ComposeTab::setInputsEnabled(bool enabled)
{
    // One press sends once: nothing can start a second send while this one runs.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui.poslatb), static_cast<QWidget*>(m_ui.phonele),
          static_cast<QWidget*>(m_ui.namecb), static_cast<QWidget*>(m_ui.smsmemo),
          static_cast<QWidget*>(m_ui.seznamlb), static_cast<QWidget*>(m_ui.pridatb)}) {
        widget->setEnabled(enabled);
    }
}

// A missing value leaves that label at its previous value.
void ComposeTab::showLabels(const std::optional<QString>& credit,
                            const std::optional<QString>& price)
{
    if (credit) {
        m_ui.creditvl->setValue(*credit);
    }
    if (price) {
        m_ui.pricesentvl->setValue(*price);
    }
}

bool ComposeTab::sendOne(const QString& name, const QString& phone, const QString& text,
                         QString& result)
{
    try {
        const SendOutcome outcome =
            sendsms(m_window.gateway(), m_window.history(), name, phone, text);
        // Credit and price are shown before the caller looks at the result text.
        showLabels(outcome.credit, outcome.price);
        result = outcome.result;
        return true;
    } catch (const std::exception& error) {
        // The send ends here; what it changed on the screen is put back.
        m_ui.prerusitb->hide();
        m_ui.pb1->setValue(0);
        m_window.setBackgroundwork(true);
        setInputsEnabled(true);
        m_sending = false;
        reportError(QString::fromUtf8(error.what()));
        // The caller must return at once, because the restoring and the error box are already
        // done.
        return false;
    }
}

void ComposeTab::poslatbClick()
{
    // Guards against a second send starting while the bulk loop's processEvents keeps handling
    // events.
    if (m_sending) {
        return;
    }
    // 1.
    aktualizujpreceny();
    // A stop pressed during an earlier send must not cut this one short.
    m_stopsending = false;
    // 2., 3. Input checks end the workflow before anything else is touched.
    if (trimControls(m_ui.smsmemo->toPlainText()).isEmpty()) {
        m_notifier.message(dmText(0), dmText(44), BoxIcon::Error);
        m_ui.smsmemo->setFocus();
        return;
    }
    // With entries in the list the check passes whatever the typed number holds.
    if (m_recipients.seznamcount() == 0 && !platnecislo(trimControls(m_ui.phonele->text()))) {
        m_notifier.message(dmText(0), dmText(23), BoxIcon::Error);
        m_ui.phonele->setFocus();
        return;
    }
    // 4.
    m_sending = true;
    setInputsEnabled(false);
    m_window.setBackgroundwork(false);
    int successes = 0;
    int failures = 0;
    // A send counts as a success only when its result text equals this text exactly.
    const QString sent = dmText(6);
    QString result;
    // 5. The typed number, also in bulk mode.
    if (!sendOne(m_ui.namecb->currentText(), trimControls(m_ui.phonele->text()),
                 trimControls(m_ui.smsmemo->toPlainText()), result)) {
        return;
    }
    (result == sent ? successes : failures)++;
    // 6. The checked entries.
    if (m_recipients.seznamcount() > 0 && m_ui.hromadnesmschb->isChecked()) {
        m_ui.prerusitb->show();
        m_ui.pb1->setMaximum(m_recipients.seznamcount());
        // The entry count is taken once, and the loop also stops at the top of a pass once
        // m_stopsending is set.
        const int entries = m_recipients.count();
        for (int i = 0; i < entries && !m_stopsending; ++i) {
            // The bound is checked again because processEvents runs other handlers between passes,
            // and they may shorten the list.
            if (i < m_recipients.count() && m_recipients.isChecked(i)) {
                const QString item = m_recipients.itemText(i);
                if (!sendOne(extractname(item), extractphone(item),
                             trimControls(m_ui.smsmemo->toPlainText()), result)) {
                    return;
                }
                if (result == sent) {
                    // A delivered entry is unchecked, so a repeated bulk send reaches only the
                    // entries that failed.
                    m_recipients.setChecked(i, false);
                    ++successes;
                } else {
                    m_notifier.message(dmText(2), item + QStringLiteral(": ") + result,
                                       BoxIcon::Warning);
                    ++failures;
                }
            }
            // Lets the stop button's click set m_stopsending before the next pass.
            QCoreApplication::processEvents();
            // With three entries the bar shows 0, 1, 2 and is then reset to 0.
            m_ui.pb1->setValue(i);
        }
        m_ui.pb1->setValue(0);
        m_ui.prerusitb->hide();
    }
    // 7.
    m_window.setBackgroundwork(true);
    setInputsEnabled(true);
    m_sending = false;
    // 8.
    if (failures == 0 && successes > 0) {
        if (m_ui.ukoncitchb->isChecked()) {
            // Closing comes before clearing, so with both boxes checked the fields are still
            // cleared.
            m_window.closeWindow();
        }
        if (m_ui.vymazatpolechb->isChecked()) {
            m_ui.phonele->clear();
            m_ui.namecb->setEditText(QString());
            m_ui.smsmemo->clear();
        }
        m_window.reopenOutgoing();
    }
    // 9.
    m_notifier.statusText(0, result);
    if (!m_ui.disabletrayhintschb->isChecked()) {
        m_notifier.balloon(QCoreApplication::applicationName(), result);
    }
    // 10.
    aktualizujpreceny();
}

void ComposeTab::prerusitbClick()
{
    // Only a flag: the send under way finishes, and the loop stops at its next pass.
    m_stopsending = true;
    m_ui.prerusitb->hide();
}

}  // namespace zuvelo
