#include "messaging/ui/ComposeTab.h"

#include "gateway/SendRequest.h"
#include "messaging/PriceEstimate.h"
#include "recipients/RecipientItem.h"
#include "recipients/ui/RecipientList.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "util/Regional.h"
#include "util/Trim.h"
#include "widgets/Dialogs.h"
#include "widgets/NamedChild.h"
#include "widgets/ValueLabel.h"
#include "widgets/WindowContext.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>
#include <algorithm>

namespace zuvelo {
namespace {

constexpr int kMessageLength = 459;

// The edit keeps a line break as LF; the gateway, the history and the count take CR LF.
QString withCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

}  // namespace

// The state a send changes on the screen, put back once however the send ends.
class ComposeTab::SendScope final
{
public:
    explicit SendScope(ComposeTab& tab) : m_tab(tab), m_busy(std::in_place, tab.m_context)
    {
        m_tab.m_sending = true;
        m_tab.setInputsEnabled(false);
        m_tab.m_context.setBackgroundwork(false);
    }
    ~SendScope() { end(); }
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;

    void end()
    {
        if (m_ended) {
            return;
        }
        m_ended = true;
        m_tab.m_pb1->setValue(0);
        m_tab.m_prerusitb->hide();
        // A shutdown that began meanwhile keeps the background work stopped.
        m_tab.m_context.setBackgroundwork(!m_tab.m_context.closing());
        m_tab.setInputsEnabled(true);
        m_tab.m_sending = false;
        m_busy.reset();
    }

private:
    ComposeTab& m_tab;
    std::optional<WindowContext::Busy> m_busy;
    bool m_ended = false;
};

ComposeTab::ComposeTab(WindowContext& context, QWidget& window, RecipientList& recipients,
                       QObject* parent)
    : QObject(parent),
      m_context(context),
      m_window(&window),
      m_recipients(recipients),
      m_phonele(namedChild<QLineEdit>(window, "phonele")),
      m_namecb(namedChild<QComboBox>(window, "namecb")),
      m_smsmemo(namedChild<QPlainTextEdit>(window, "smsmemo")),
      m_poslatb(namedChild<QAbstractButton>(window, "poslatb")),
      m_prerusitb(namedChild<QAbstractButton>(window, "prerusitb")),
      m_pb1(namedChild<QProgressBar>(window, "pb1")),
      m_pricevl(namedChild<ValueLabel>(window, "pricevl")),
      m_priceskvl(namedChild<ValueLabel>(window, "priceskvl")),
      m_priceothervl(namedChild<ValueLabel>(window, "priceothervl")),
      m_creditvl(namedChild<ValueLabel>(window, "creditvl")),
      m_pricesentvl(namedChild<ValueLabel>(window, "pricesentvl")),
      m_prepricevl(namedChild<ValueLabel>(window, "prepricevl")),
      m_precreditvl(namedChild<ValueLabel>(window, "precreditvl")),
      m_pocetznakuvl(namedChild<ValueLabel>(window, "pocetznakuvl")),
      m_pocetzpravvl(namedChild<ValueLabel>(window, "pocetzpravvl")),
      m_pocetprijemcuvl(namedChild<ValueLabel>(window, "pocetprijemcuvl")),
      m_hromadnesmschb(namedChild<QCheckBox>(window, "hromadnesmschb")),
      m_ukoncitchb(namedChild<QCheckBox>(window, "ukoncitchb")),
      m_vymazatpolechb(namedChild<QCheckBox>(window, "vymazatpolechb")),
      m_nabizetprijemcechb(namedChild<QCheckBox>(window, "nabizetprijemcechb")),
      m_disabletrayhintschb(namedChild<QCheckBox>(window, "disabletrayhintschb"))
{
    connect(m_poslatb, &QAbstractButton::clicked, this, &ComposeTab::poslatbClick);
    connect(m_prerusitb, &QAbstractButton::clicked, this, &ComposeTab::prerusitbClick);
    connect(namedChild<QAction>(window, "precena1"), &QAction::triggered, this,
            &ComposeTab::precena1Click);
    connect(m_smsmemo->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) {
                m_lastChange = {position, added};
            });
    connect(m_smsmemo, &QPlainTextEdit::textChanged, this, &ComposeTab::limitMessageLength);
    connect(&m_recipients, &RecipientList::recountWanted, this, &ComposeTab::aktualizujpreceny);
    connect(qApp, &QApplication::focusChanged, this, &ComposeTab::onFocusChanged);
    // Released keys, as the user makes them: programmatic changes recount nothing.
    m_smsmemo->installEventFilter(this);
    m_phonele->installEventFilter(this);
}

bool ComposeTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_phonele &&
        !phoneleAccepts(static_cast<QKeyEvent*>(event)->text())) {
        return true;  // the number field takes digits, "+", "/" and editing keys only
    }
    if (event->type() == QEvent::KeyRelease && watched == m_smsmemo) {
        aktualizujpreceny();
    }
    return QObject::eventFilter(watched, event);
}

void ComposeTab::onFocusChanged(QWidget* old, QWidget* now)
{
    if (old == nullptr || now == nullptr || old == now) {
        return;
    }
    if (old == m_phonele) {
        phoneleExit();
    } else if ((old == m_namecb || m_namecb->isAncestorOf(old)) && now != m_namecb &&
               !m_namecb->isAncestorOf(now)) {
        namecbExit();
    }
}

void ComposeTab::reportError(const QString& text)
{
    m_context.notifier().message(dmText(Txt::ErrorCaption), text, BoxIcon::Error);
}

void ComposeTab::limitMessageLength()
{
    // A typing limit: what the user types or pastes (with the focus in the edit) stops at 459
    // characters, a line break counting two; a longer text from the host or the settings stays
    // whole, and typing into it cannot make it longer.
    const QString text = m_smsmemo->toPlainText();
    int length = smscharacters(text);
    const int allowed = std::max(kMessageLength, m_lastLength);
    if (length > allowed && m_smsmemo->hasFocus() && m_lastChange.second > 0) {
        const int start = std::clamp(m_lastChange.first, 0, static_cast<int>(text.size()));
        int end = std::clamp(m_lastChange.first + m_lastChange.second, start,
                             static_cast<int>(text.size()));
        const int insertedEnd = end;
        while (end > start && length > allowed) {
            --end;
            length -= text.at(end) == QLatin1Char('\n') ? 2 : 1;
        }
        const QSignalBlocker blocker(m_smsmemo);
        QTextCursor cursor(m_smsmemo->document());
        cursor.setPosition(end);
        cursor.setPosition(insertedEnd, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_smsmemo->setTextCursor(cursor);
    }
    m_lastLength = length;
    m_lastChange = {0, 0};
}

QString ComposeTab::messageText() const
{
    return withCrLf(trimControls(m_smsmemo->toPlainText()));
}

// ---- recount ----------------------------------------------------------------------------

void ComposeTab::aktualizujpreceny()
{
    const PriceList prices{m_pricevl->value(), m_priceskvl->value(), m_priceothervl->value()};
    std::optional<PriceEstimate> estimate;
    try {
        if (!m_checkedRevision || *m_checkedRevision != m_recipients.revision()) {
            m_checked = classifyChecked(m_recipients.checkedPhones());
            m_checkedRevision = m_recipients.revision();
        }
        estimate = estimateForClasses(withCrLf(m_smsmemo->toPlainText()), m_phonele->text(),
                                      m_checked, prices, m_creditvl->value());
    } catch (const Error& error) {
        reportError(error.text());  // a label that holds no number: nothing changes
        return;
    }
    if (!estimate) {
        return;
    }
    m_pocetznakuvl->setValue(QString::number(estimate->characters));
    m_pocetzpravvl->setValue(QString::number(estimate->segments));
    m_prepricevl->setValue(regionalNumber(estimate->price));
    m_precreditvl->setValue(regionalNumber(estimate->creditAfter));
    m_pocetprijemcuvl->setValue(QString::number(estimate->recipients));
}

void ComposeTab::precena1Click()
{
    const std::optional<QString> item = m_recipients.currentItemText();
    if (!item) {
        reportError(dmText(Txt::NoRecipientSelected));
        return;
    }
    const QString phone = extractphone(*item);
    Notifier& notifier = m_context.notifier();
    notifier.message(QCoreApplication::applicationName(),
                     QLatin1Char('"') + phone + QLatin1Char('"'), BoxIcon::None);
    try {
        const PriceList prices{m_pricevl->value(), m_priceskvl->value(), m_priceothervl->value()};
        notifier.message(QCoreApplication::applicationName(),
                         regionalNumber(precenasms(phone, prices)), BoxIcon::None);
    } catch (const Error& error) {
        reportError(error.text());
    }
}

// ---- typing help ------------------------------------------------------------------------

bool ComposeTab::phoneleAccepts(const QString& typed)
{
    if (typed.size() != 1) {
        return typed.isEmpty();  // keys without a character (arrows) are not filtered
    }
    const char16_t c = typed.at(0).unicode();
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' || c == 8 || c == 9 || c == 13 ||
           c == 27 || c == 127;
}

void ComposeTab::phoneleExit()
{
    if (!platnecislo(m_phonele->text())) {
        return;
    }
    const std::optional<QString> name =
        historytables::nameForPhone(m_context.database(), trimControls(m_phonele->text()));
    if (!name) {
        return;
    }
    if (!name->isEmpty()) {
        m_namecb->setEditText(*name);
    }
    aktualizujpreceny();
}

void ComposeTab::namecbExit()
{
    if (trimControls(m_namecb->currentText()).isEmpty()) {
        return;
    }
    const std::optional<QString> phone =
        historytables::phoneForName(m_context.database(), m_namecb->currentText());
    if (!phone) {
        return;
    }
    if (*phone != m_phonele->text()) {
        m_phonele->setText(*phone);
    }
    aktualizujpreceny();
}

void ComposeTab::smstsShow()
{
    aktualizujpreceny();
    if (!m_nabizetprijemcechb->isChecked()) {
        return;
    }
    const std::optional<QStringList> names = historytables::knownNames(m_context.database());
    if (!names) {
        return;
    }
    const QString typed = m_namecb->currentText();
    m_namecb->clear();
    for (const QString& name : *names) {
        if (!trimControls(name).isEmpty()) {
            m_namecb->addItem(name);
        }
    }
    m_namecb->setEditText(typed);  // the list changes, the typed name stays
}

// ---- sending ----------------------------------------------------------------------------

void ComposeTab::setInputsEnabled(bool enabled)
{
    // One press sends once: nothing can start a second send while this one runs.
    for (QWidget* widget : {static_cast<QWidget*>(m_poslatb), static_cast<QWidget*>(m_phonele),
                            static_cast<QWidget*>(m_namecb), static_cast<QWidget*>(m_smsmemo)}) {
        widget->setEnabled(enabled);
    }
    m_recipients.setInputsEnabled(enabled);
}

void ComposeTab::showLabels(const std::optional<QString>& credit,
                            const std::optional<QString>& price)
{
    if (credit) {
        m_creditvl->setValue(*credit);
    }
    if (price) {
        m_pricesentvl->setValue(*price);
    }
}

SendOutcome ComposeTab::sendOne(const QString& name, const QString& phone, const QString& text)
{
    SendOutcome outcome = sendsms(m_context.gateway(true), m_context.database(), name, phone, text,
                                  &m_context.journal());
    showLabels(outcome.credit, outcome.price);
    return outcome;
}

void ComposeTab::poslatbClick()
{
    if (m_sending || m_context.busy()) {
        return;
    }
    aktualizujpreceny();
    m_stopsending = false;
    // The input checks end the workflow before anything else is touched.
    if (trimControls(m_smsmemo->toPlainText()).isEmpty()) {
        m_context.notifier().message(dmText(Txt::ErrorCaption), dmText(Txt::NoContent),
                                     BoxIcon::Error);
        m_smsmemo->setFocus();
        return;
    }
    if (m_recipients.seznamcount() == 0 && !platnecislo(trimControls(m_phonele->text()))) {
        m_context.notifier().message(dmText(Txt::ErrorCaption), dmText(Txt::InvalidNumber),
                                     BoxIcon::Error);
        m_phonele->setFocus();
        return;
    }
    SendScope scope(*this);
    // Messages an earlier send could not store; what this press leaves is retried later.
    const bool leftOver = !m_context.journal().records().empty();
    int successes = 0;
    int failures = 0;
    QString result;  // the last message's, for the status bar and the balloon
    try {
        // The typed number, also in bulk mode.
        SendOutcome outcome =
            sendOne(m_namecb->currentText(), trimControls(m_phonele->text()), messageText());
        (outcome.accepted() ? successes : failures)++;
        result = outcome.result;
        // Then the checked entries.
        // Closing the window stops the send after the message in flight, like the stop button.
        const auto goOn = [this] { return !m_stopsending && !m_context.closing(); };
        if (m_recipients.seznamcount() > 0 && m_hromadnesmschb->isChecked() && goOn()) {
            m_prerusitb->show();
            m_pb1->setMaximum(m_recipients.seznamcount());
            const int entries = m_recipients.count();
            for (int i = 0; i < entries && goOn(); ++i) {
                if (i < m_recipients.count() && m_recipients.isChecked(i)) {
                    const QString item = m_recipients.itemText(i);
                    outcome = sendOne(extractname(item), extractphone(item), messageText());
                    result = outcome.result;
                    if (outcome.accepted()) {
                        m_recipients.setChecked(i, false);
                        ++successes;
                    } else {
                        m_context.notifier().message(dmText(Txt::WarningCaption),
                                                     item + QStringLiteral(": ") + result,
                                                     BoxIcon::Warning);
                        ++failures;
                    }
                }
                QCoreApplication::processEvents();
                m_pb1->setValue(i);
            }
        }
    } catch (const std::exception& error) {
        // The send ends here; what it changed on the screen is put back first.
        scope.end();
        reportError(QString::fromUtf8(error.what()));
        return;
    }
    scope.end();
    if (failures == 0 && successes > 0) {
        if (m_ukoncitchb->isChecked()) {
            m_window->close();
        }
        if (m_vymazatpolechb->isChecked()) {
            m_phonele->clear();
            m_namecb->setEditText(QString());
            m_smsmemo->clear();
        }
        if (leftOver) {
            m_context.flushJournal();
        }
        emit outgoingChanged();
    }
    m_context.notifier().statusText(0, result);
    if (!m_disabletrayhintschb->isChecked()) {
        m_context.notifier().balloon(QCoreApplication::applicationName(), result);
    }
    aktualizujpreceny();
}

void ComposeTab::prerusitbClick()
{
    m_stopsending = true;
    m_prerusitb->hide();
}

}  // namespace zuvelo
