/*
 * Drives the compose tab: it wires the send, stop and price controls and cuts typed text at the
 * message limit. It recounts the price labels when a key is released in the text, when the focus
 * leaves the number or name after a history lookup, and when the recipient list asks. A press of
 * send checks the input, takes the progress bar and creates a SendScope, which disables the inputs
 * and background work. It also creates a BulkSend whose signals drive the bar and labels.
 * sendFinished ends both, then reports, clears or closes as the options say.
 */
#include "messaging/ui/ComposeTab.h"

#include "app/context/WindowContext.h"
#include "gateway/SendRequest.h"
#include "messaging/PriceEstimate.h"
#include "messaging/ui/BulkSend.h"
#include "recipients/RecipientItem.h"
#include "recipients/ui/RecipientList.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "util/Regional.h"
#include "util/Trim.h"
#include "widgets/Dialogs.h"
#include "widgets/ProgressOwner.h"
#include "widgets/ValueLabel.h"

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

// 459 is three segments of 153: smssegments gives 3 for 459 characters and 4 for 460.
constexpr int kMessageLength = 459;

// The edit keeps a line break as LF; the gateway, the history and the count take CR LF.
QString withCrLf(QString text)
{
    // Collapsing CR LF first keeps the second replace from turning it into CR CR LF: "a\r\nb\nc"
    // becomes "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

}  // namespace

// The state a send changes on the screen, put back once however the send ends.
class ComposeTab::SendScope final
{
public:
    // Marks the tab as sending and turns off inputs and background work for as long as the scope
    // lives; m_busy is built in place from the window context.
    SendScope(ComposeTab& tab, ProgressOwner::Lease bar)
        : m_tab(tab), m_busy(std::in_place, tab.m_context), m_bar(std::move(bar))
    {
        m_tab.m_sending = true;
        m_tab.setInputsEnabled(false);
        m_tab.m_context.setBackgroundwork(false);
    }
    ~SendScope() { end(); }
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;

    // Runs once, from an explicit call or from the destructor, so resetting m_scope restores the
    // screen exactly once.
    void end()
    {
        if (m_ended) {
            return;
        }
        m_ended = true;
        m_bar.reset();
        m_tab.m_ui.stop->hide();
        // A shutdown that began meanwhile keeps the background work stopped.
        m_tab.m_context.setBackgroundwork(!m_tab.m_context.closing());
        m_tab.setInputsEnabled(true);
        m_tab.m_sending = false;
        m_busy.reset();
    }

    // Valid only until end() has reset the lease.
    ProgressOwner::Lease& bar() { return *m_bar; }

private:
    ComposeTab& m_tab;
    std::optional<WindowContext::Busy> m_busy;
    std::optional<ProgressOwner::Lease> m_bar;
    bool m_ended = false;
};

ComposeTab::ComposeTab(WindowContext& context, const ComposeControls& controls,
                       RecipientList& recipients, ProgressOwner& progress, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_ui(controls),
      m_recipients(recipients),
      m_progress(progress)
{
    connect(m_ui.send, &QAbstractButton::clicked, this, &ComposeTab::poslatbClick);
    connect(m_ui.stop, &QAbstractButton::clicked, this, &ComposeTab::prerusitbClick);
    connect(m_ui.itemPrice, &QAction::triggered, this, &ComposeTab::precena1Click);
    // Keeps where the last edit happened and how many characters it added; limitMessageLength
    // reads this pair on the following textChanged and then resets it.
    connect(m_ui.text->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) {
                m_lastChange = {position, added};
            });
    connect(m_ui.text, &QPlainTextEdit::textChanged, this, &ComposeTab::limitMessageLength);
    connect(&m_recipients, &RecipientList::recountWanted, this, &ComposeTab::aktualizujpreceny);
    connect(qApp, &QApplication::focusChanged, this, &ComposeTab::onFocusChanged);
    // Released keys, as the user makes them: programmatic changes recount nothing.
    m_ui.text->installEventFilter(this);
    m_ui.phone->installEventFilter(this);
}

ComposeTab::~ComposeTab() = default;

bool ComposeTab::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, so a refused character never reaches the field.
    if (event->type() == QEvent::KeyPress && watched == m_ui.phone &&
        !phoneleAccepts(static_cast<QKeyEvent*>(event)->text())) {
        return true;  // the number field takes digits, "+", "/" and editing keys only
    }
    if (event->type() == QEvent::KeyRelease && watched == m_ui.text) {
        aktualizujpreceny();
    }
    return QObject::eventFilter(watched, event);
}

void ComposeTab::onFocusChanged(QWidget* old, QWidget* now)
{
    // Ignores focus entering or leaving the application, and moves that stay on one widget.
    if (old == nullptr || now == nullptr || old == now) {
        return;
    }
    // Leaving the number field looks up its name. Leaving the name combo counts only when focus
    // goes outside it, so moving between the combo and its own child widgets looks nothing up.
    if (old == m_ui.phone) {
        phoneleExit();
    } else if ((old == m_ui.name || m_ui.name->isAncestorOf(old)) && now != m_ui.name &&
               !m_ui.name->isAncestorOf(now)) {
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
    const QString text = m_ui.text->toPlainText();
    int length = smscharacters(text);
    const int allowed = std::max(kMessageLength, m_lastLength);
    if (length > allowed && m_ui.text->hasFocus() && m_lastChange.second > 0) {
        const int start = std::clamp(m_lastChange.first, 0, static_cast<int>(text.size()));
        int end = std::clamp(m_lastChange.first + m_lastChange.second, start,
                             static_cast<int>(text.size()));
        const int insertedEnd = end;
        // Trims the inserted range from its end backwards, a line break counting two: 458
        // characters plus a pasted "abc" at the end make 461, so "c" and "b" go and "a" stays at
        // 459.
        while (end > start && length > allowed) {
            --end;
            length -= text.at(end) == QLatin1Char('\n') ? 2 : 1;
        }
        // The blocker keeps the removal from firing textChanged and calling this again.
        const QSignalBlocker blocker(m_ui.text);
        QTextCursor cursor(m_ui.text->document());
        cursor.setPosition(end);
        cursor.setPosition(insertedEnd, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_ui.text->setTextCursor(cursor);
    }
    // Also records an over-long length set without focus, which becomes the next call's limit.
    m_lastLength = length;
    m_lastChange = {0, 0};
}

QString ComposeTab::messageText() const
{
    return withCrLf(trimControls(m_ui.text->toPlainText()));
}

// ---- recount ----------------------------------------------------------------------------

void ComposeTab::aktualizujpreceny()
{
    std::optional<PriceEstimate> estimate;
    try {
        // The checked entries are reclassified only when the list's revision has changed; the
        // empty revision forces the first count.
        if (!m_checkedRevision || *m_checkedRevision != m_recipients.revision()) {
            m_checked = classifyChecked(m_recipients.checkedPhones());
            m_checkedRevision = m_recipients.revision();
        }
        estimate = estimateForClasses(withCrLf(m_ui.text->toPlainText()), m_ui.phone->text(),
                                      m_checked, m_account);
    } catch (const Error& error) {
        reportError(error.text());  // a label that holds no number: nothing changes
        return;
    }
    // With no price list yet, the labels keep what they show.
    if (!estimate) {
        return;
    }
    m_ui.characters->setValue(QString::number(estimate->characters));
    m_ui.messages->setValue(QString::number(estimate->segments));
    m_ui.estimatedPrice->setValue(regionalNumber(estimate->price));
    m_ui.creditAfter->setValue(regionalNumber(estimate->creditAfter));
    m_ui.recipients->setValue(QString::number(estimate->recipients));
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
    // Shows two boxes: the number in quotes, then its price, which precenasms makes 0 for a number
    // it rejects or while no price list is known.
    notifier.message(QCoreApplication::applicationName(),
                     QLatin1Char('"') + phone + QLatin1Char('"'), BoxIcon::None);
    notifier.message(QCoreApplication::applicationName(),
                     regionalNumber(precenasms(phone, m_account.prices)), BoxIcon::None);
}

// ---- typing help ------------------------------------------------------------------------

bool ComposeTab::phoneleAccepts(const QString& typed)
{
    if (typed.size() != 1) {
        return typed.isEmpty();  // keys without a character (arrows) are not filtered
    }
    const char16_t c = typed.at(0).unicode();
    // Besides digits, "+" and "/", five control codes pass.
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' || c == 8 || c == 9 || c == 13 ||
           c == 27 || c == 127;
}

void ComposeTab::phoneleExit()
{
    if (!platnecislo(m_ui.phone->text())) {
        return;
    }
    const std::optional<QString> name =
        historytables::nameForPhone(m_context.database(), trimControls(m_ui.phone->text()));
    // With no history match, both fields stay as they are; an empty name leaves the name field
    // alone but still recounts.
    if (!name) {
        return;
    }
    if (!name->isEmpty()) {
        m_ui.name->setEditText(*name);
    }
    aktualizujpreceny();
}

void ComposeTab::namecbExit()
{
    if (trimControls(m_ui.name->currentText()).isEmpty()) {
        return;
    }
    const std::optional<QString> phone =
        historytables::phoneForName(m_context.database(), m_ui.name->currentText());
    if (!phone) {
        return;
    }
    if (*phone != m_ui.phone->text()) {
        m_ui.phone->setText(*phone);
    }
    // Recounts because the number, and with it the price class, may have changed.
    aktualizujpreceny();
}

void ComposeTab::smstsShow()
{
    aktualizujpreceny();
    if (!m_ui.offerNames->isChecked()) {
        return;
    }
    const std::optional<QStringList> names = historytables::knownNames(m_context.database());
    if (!names) {
        return;
    }
    const QString typed = m_ui.name->currentText();
    // clear() also empties the edit text, so the typed name is saved first and put back after the
    // refill.
    m_ui.name->clear();
    for (const QString& name : *names) {
        if (!trimControls(name).isEmpty()) {
            m_ui.name->addItem(name);
        }
    }
    m_ui.name->setEditText(typed);  // the list changes, the typed name stays
}

// ---- sending ----------------------------------------------------------------------------

void ComposeTab::setInputsEnabled(bool enabled)
{
    // One press sends once: nothing can start a second send while this one runs.
    for (QWidget* widget : {static_cast<QWidget*>(m_ui.send), static_cast<QWidget*>(m_ui.phone),
                            static_cast<QWidget*>(m_ui.name), static_cast<QWidget*>(m_ui.text)}) {
        widget->setEnabled(enabled);
    }
    m_recipients.setInputsEnabled(enabled);
}

void ComposeTab::showLabels(const std::optional<QString>& credit,
                            const std::optional<QString>& price)
{
    // A reply without credit or price leaves the earlier value shown.
    if (credit) {
        emit creditReported(*credit);
    }
    if (price) {
        m_ui.priceSent->setValue(*price);
    }
}

void ComposeTab::poslatbClick()
{
    // Refuses a second send while one runs, while the window is busy, or while the bar is lent
    // out.
    if (m_sending || m_context.busy() || m_progress.lent()) {
        return;
    }
    // Recounts first so the labels match the text about to be sent.
    aktualizujpreceny();
    m_stopsending = false;
    // The input checks end the workflow before anything else is touched.
    if (trimControls(m_ui.text->toPlainText()).isEmpty()) {
        m_context.notifier().message(dmText(Txt::ErrorCaption), dmText(Txt::NoContent),
                                     BoxIcon::Error);
        m_ui.text->setFocus();
        return;
    }
    // An invalid typed number stops the press only when no entry is checked; with checked entries,
    // the send goes ahead.
    if (m_recipients.seznamcount() == 0 && !platnecislo(trimControls(m_ui.phone->text()))) {
        m_context.notifier().message(dmText(Txt::ErrorCaption), dmText(Txt::InvalidNumber),
                                     BoxIcon::Error);
        m_ui.phone->setFocus();
        return;
    }
    std::optional<ProgressOwner::Lease> bar = m_progress.take();
    if (!bar) {
        return;  // the bar is driven by another task
    }
    // The scope lives until sendFinished resets it, which restores inputs and background work
    // however the send ended.
    m_scope = std::make_unique<SendScope>(*this, std::move(*bar));
    // Messages an earlier send could not store; what this press leaves is retried later.
    m_leftOver = !m_context.journal().records().empty();
    BulkSend::Sources sources;
    // Both sources are read at each message, so text and bulk mode edited between messages apply
    // to the next one.
    sources.text = [this] { return messageText(); };
    sources.bulk = [this] { return m_ui.bulk->isChecked(); };
    m_run = std::make_unique<BulkSend>(m_context, m_recipients, std::move(sources));
    connect(m_run.get(), &BulkSend::messageEnded, this,
            [this](const SendOutcome& outcome) { showLabels(outcome.credit, outcome.price); });
    connect(m_run.get(), &BulkSend::entriesStarted, this, [this](int count) {
        m_ui.stop->show();
        m_scope->bar().setMaximum(count);
    });
    connect(m_run.get(), &BulkSend::entryPassed, this,
            [this](int index) { m_scope->bar().setValue(index); });
    // BulkSend::finish emits finished only once, so sendFinished runs at most once per press.
    connect(m_run.get(), &BulkSend::finished, this, &ComposeTab::sendFinished);
    m_run->start(m_ui.name->currentText(), trimControls(m_ui.phone->text()));
}

void ComposeTab::sendFinished()
{
    // Ended in the middle of one of its own signals: it goes once that has returned.
    BulkSend* run = m_run.release();
    run->deleteLater();
    // What the send changed on the screen is put back first.
    m_scope.reset();
    // An error skips the success actions, the status text and the balloon.
    if (run->error()) {
        reportError(*run->error());
        emit sendEnded();
        return;
    }
    // The success actions need every message accepted and at least one sent; any failure leaves
    // the fields filled.
    if (run->failures() == 0 && run->successes() > 0) {
        if (m_ui.quitAfter->isChecked()) {
            emit closeWanted();
        }
        if (m_ui.clearAfter->isChecked()) {
            m_ui.phone->clear();
            m_ui.name->setEditText(QString());
            m_ui.text->clear();
        }
        // Journal records left by an earlier send are flushed only after a send that fully worked.
        if (m_leftOver) {
            m_context.flushJournal();
        }
        emit outgoingChanged();
    }
    m_context.notifier().statusText(0, run->result());
    if (!m_ui.noTrayHints->isChecked()) {
        m_context.notifier().balloon(QCoreApplication::applicationName(), run->result());
    }
    aktualizujpreceny();
    emit sendEnded();
}

void ComposeTab::prefill(const std::optional<QString>& phone, const std::optional<QString>& name,
                         const std::optional<QString>& text)
{
    if (phone) {
        m_ui.phone->setText(*phone);
    }
    if (name) {
        m_ui.name->setEditText(*name);
    }
    if (text) {
        QString plain = *text;
        // The host text may carry CR LF, but the edit keeps LF alone; messageText adds the CR back
        // when sending.
        m_ui.text->setPlainText(plain.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
}

QString ComposeTab::typedPhone() const
{
    return m_ui.phone->text();
}

QString ComposeTab::typedName() const
{
    return m_ui.name->currentText();
}

void ComposeTab::prerusitbClick()
{
    // The stop takes effect through BulkSend::stop once the message in flight has its outcome.
    m_stopsending = true;
    if (m_run) {
        m_run->stop();
    }
    m_ui.stop->hide();
}

}  // namespace zuvelo
