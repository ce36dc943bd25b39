#pragma once

#include "gateway/SendRequest.h"
#include "messaging/PriceEstimate.h"

#include <QObject>
#include <optional>
#include <utility>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace zuvelo {

class RecipientList;
class ValueLabel;
class WindowContext;

// The "sms" tab: composing, the recount of characters, messages and price, and the send
// workflow, single and bulk.
class ComposeTab final : public QObject
{
    Q_OBJECT

public:
    // window: the form that holds the tab's controls under their object names.
    ComposeTab(WindowContext& context, QWidget& window, RecipientList& recipients,
               QObject* parent = nullptr);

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
    void precena1Click();

signals:
    // A message was stored in "outgoing".
    void outgoingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SendScope;

    // One message through the gateway, its credit and price shown.
    SendOutcome sendOne(const QString& name, const QString& phone, const QString& text);
    void setInputsEnabled(bool enabled);
    void showLabels(const std::optional<QString>& credit, const std::optional<QString>& price);
    void reportError(const QString& text);
    void limitMessageLength();
    // The text as it is sent and stored: trimmed, line breaks as CR LF.
    QString messageText() const;
    void onFocusChanged(QWidget* old, QWidget* now);

    WindowContext& m_context;
    QWidget* m_window;
    RecipientList& m_recipients;
    QLineEdit* m_phonele;
    QComboBox* m_namecb;
    QPlainTextEdit* m_smsmemo;
    QAbstractButton* m_poslatb;
    QAbstractButton* m_prerusitb;
    QProgressBar* m_pb1;
    ValueLabel* m_pricevl;
    ValueLabel* m_priceskvl;
    ValueLabel* m_priceothervl;
    ValueLabel* m_creditvl;
    ValueLabel* m_pricesentvl;
    ValueLabel* m_prepricevl;
    ValueLabel* m_precreditvl;
    ValueLabel* m_pocetznakuvl;
    ValueLabel* m_pocetzpravvl;
    ValueLabel* m_pocetprijemcuvl;
    QCheckBox* m_hromadnesmschb;
    QCheckBox* m_ukoncitchb;
    QCheckBox* m_vymazatpolechb;
    QCheckBox* m_nabizetprijemcechb;
    QCheckBox* m_disabletrayhintschb;
    bool m_sending = false;
    bool m_stopsending = false;
    // The checked entries' classes, kept while the list does not change.
    CheckedClasses m_checked;
    std::optional<quint64> m_checkedRevision;
    int m_lastLength = 0;
    std::pair<int, int> m_lastChange{0, 0};  // position and characters added
};

}  // namespace zuvelo
