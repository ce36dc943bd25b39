#pragma once

#include "gateway/SendRequest.h"
#include "messaging/PriceEstimate.h"

#include <QObject>
#include <memory>
#include <optional>
#include <utility>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace zuvelo {

class BulkSend;
class ProgressOwner;
class RecipientList;
class ValueLabel;
class WindowContext;

// The controls of the "sms" tab that the compose tab writes, and those it only reads.
struct ComposeControls
{
    QLineEdit* phone = nullptr;            // phonele
    QComboBox* name = nullptr;             // namecb
    QPlainTextEdit* text = nullptr;        // smsmemo
    QAbstractButton* send = nullptr;       // poslatb
    QAbstractButton* stop = nullptr;       // prerusitb
    QAction* itemPrice = nullptr;          // precena1
    ValueLabel* priceSent = nullptr;       // pricesentvl
    ValueLabel* estimatedPrice = nullptr;  // prepricevl
    ValueLabel* creditAfter = nullptr;     // precreditvl
    ValueLabel* characters = nullptr;      // pocetznakuvl
    ValueLabel* messages = nullptr;        // pocetzpravvl
    ValueLabel* recipients = nullptr;      // pocetprijemcuvl
    // Options of the settings.
    const QCheckBox* bulk = nullptr;         // hromadnesmschb
    const QCheckBox* quitAfter = nullptr;    // ukoncitchb
    const QCheckBox* clearAfter = nullptr;   // vymazatpolechb
    const QCheckBox* offerNames = nullptr;   // nabizetprijemcechb
    const QCheckBox* noTrayHints = nullptr;  // disabletrayhintschb
};

// The "sms" tab: composing, the recount of characters, messages and price, and the send
// workflow, single and bulk.
class ComposeTab final : public QObject
{
    Q_OBJECT

public:
    // progress: the bar a bulk send takes for its length.
    ComposeTab(WindowContext& context, const ComposeControls& controls, RecipientList& recipients,
               ProgressOwner& progress, QObject* parent = nullptr);
    ~ComposeTab() override;

    RecipientList& recipients() { return m_recipients; }
    bool sending() const { return m_sending; }
    bool stopsending() const { return m_stopsending; }

    void poslatbClick();
    void prerusitbClick();
    // True when the typed character is accepted into the number field.
    static bool phoneleAccepts(const QString& typed);
    void phoneleExit();
    void namecbExit();
    void smstsShow();
    void aktualizujpreceny();
    // The credit and price list as the gateway work last stated them; the estimate uses these.
    void setAccount(const Account& account) { m_account = account; }
    void precena1Click();
    // The fields filled for a new message from elsewhere: the command line, the history's copy
    // and reply.
    // A field given as nothing keeps what it holds.
    void prefill(const std::optional<QString>& phone, const std::optional<QString>& name,
                 const std::optional<QString>& text);
    // The recipient as typed, for the recipient list's "add".
    QString typedPhone() const;
    QString typedName() const;

signals:
    // A message was stored in "outgoing".
    void outgoingChanged();
    // The gateway reported the credit left after a send.
    void creditReported(const QString& credit);
    // A fully successful send with the option to end the program.
    void closeWanted();
    // A send has ended and the tab takes input again.
    void sendEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SendScope;

    void sendFinished();
    void setInputsEnabled(bool enabled);
    void showLabels(const std::optional<QString>& credit, const std::optional<QString>& price);
    void reportError(const QString& text);
    void limitMessageLength();
    // The text as it is sent and stored: trimmed, line breaks as CR LF.
    QString messageText() const;
    void onFocusChanged(QWidget* old, QWidget* now);

    WindowContext& m_context;
    ComposeControls m_ui;
    RecipientList& m_recipients;
    ProgressOwner& m_progress;
    bool m_sending = false;
    bool m_stopsending = false;
    // The send under way and what it changed on the screen.
    std::unique_ptr<SendScope> m_scope;
    std::unique_ptr<BulkSend> m_run;
    bool m_leftOver = false;
    // The checked entries' classes, kept while the list does not change.
    Account m_account;
    CheckedClasses m_checked;
    std::optional<quint64> m_checkedRevision;
    int m_lastLength = 0;
    std::pair<int, int> m_lastChange{0, 0};  // position and characters added
};

}  // namespace zuvelo
