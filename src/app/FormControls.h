#pragma once

#include "history/ui/HistoryCommands.h"
#include "history/ui/HistoryViews.h"
#include "history/ui/SqlConsole.h"
#include "messaging/ui/ComposeTab.h"
#include "messaging/ui/GatewayWork.h"
#include "recipients/ui/RecipientFileCommands.h"
#include "recipients/ui/RecipientList.h"
#include "recipients/ui/RecipientSources.h"
#include "update/ui/UpdateCommands.h"

class QTimer;
class QMenu;
class QWidget;

namespace Ui {
class TForm1;
}

namespace zuvelo {

// Each component's controls taken from the generated form: a control renamed or retyped in the
// form fails the build here instead of the program at its start.
ComposeControls composeControls(const Ui::TForm1& ui);
GatewayControls gatewayControls(const Ui::TForm1& ui, QTimer* deliveryTimer, QTimer* incomingTimer);
HistoryCommandControls historyCommandControls(const Ui::TForm1& ui);
HistoryViewControls historyViewControls(const Ui::TForm1& ui);
SqlConsoleControls sqlConsoleControls(const Ui::TForm1& ui);
RecipientListControls recipientListControls(const Ui::TForm1& ui);
RecipientFileControls recipientFileControls(const Ui::TForm1& ui, QWidget* window);
RecipientSourceControls recipientSourceControls(const Ui::TForm1& ui, QMenu* customers,
                                                QWidget* window);
UpdateControls updateControls(const Ui::TForm1& ui, QWidget* window);

}  // namespace zuvelo
