#pragma once

#include "app/RecipientList.h"
#include "gateway/GatewayClient.h"

#include <QObject>
#include <QSqlDatabase>
#include <functional>

namespace Ui {
class TForm1;
}

namespace zuvelo {

class Notifier;

// The "sms" tab: composing, the recount of characters, messages and price, the recipient list
// and the send workflow, single and bulk.
class ComposeTab final : public QObject
{
    Q_OBJECT

public:
    // What the tab needs of the window.
    struct Window
    {
        std::function<GatewayClient()> gateway;  // interactive, with the login as it is now
        std::function<QSqlDatabase()> history;
        std::function<void(bool)> setBackgroundwork;
        std::function<void()> closeWindow;
        std::function<void()> reopenOutgoing;
    };

    ComposeTab(Ui::TForm1& ui, Notifier& notifier, Window window, QObject* parent = nullptr);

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

    void pridatbClick();
    void hromadnesmschbReleased();
    void zapnoutvypnouthromadne();
    void removeSelected();
    void removeAll();

private:
    // One send; false when an error escaped it (already reported, state restored).
    bool sendOne(const QString& name, const QString& phone, const QString& text, QString& result);
    void setInputsEnabled(bool enabled);
    void showLabels(const std::optional<QString>& credit, const std::optional<QString>& price);
    void reportError(const QString& text);

    Ui::TForm1& m_ui;
    Notifier& m_notifier;
    Window m_window;
    RecipientList m_recipients;
    bool m_sending = false;
    bool m_stopsending = false;
};

}  // namespace zuvelo
