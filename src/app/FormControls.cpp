/*
 * Builds each component's control set from the generated form by designated initializers. Fields
 * listed out of declaration order or missing from a struct fail to compile. The same widget can
 * appear in several sets.
 */
#include "app/FormControls.h"

#include "ui_TForm1.h"

namespace zuvelo {

ComposeControls composeControls(const Ui::TForm1& ui)
{
    // The bulk box and the tray-hint box also appear in other sets, so those components read and
    // react to the same widgets.
    return {.phone = ui.phonele,
            .name = ui.namecb,
            .text = ui.smsmemo,
            .send = ui.poslatb,
            .stop = ui.prerusitb,
            .itemPrice = ui.precena1,
            .priceSent = ui.pricesentvl,
            .estimatedPrice = ui.prepricevl,
            .creditAfter = ui.precreditvl,
            .characters = ui.pocetznakuvl,
            .messages = ui.pocetzpravvl,
            .recipients = ui.pocetprijemcuvl,
            .bulk = ui.hromadnesmschb,
            .quitAfter = ui.ukoncitchb,
            .clearAfter = ui.vymazatpolechb,
            .offerNames = ui.nabizetprijemcechb,
            .noTrayHints = ui.disabletrayhintschb};
}

GatewayControls gatewayControls(const Ui::TForm1& ui, QTimer* deliveryTimer, QTimer* incomingTimer)
{
    // The two timers are not form widgets; the caller creates them and passes them in with the
    // form's labels and actions.
    return {.deliveryTimer = deliveryTimer,
            .incomingTimer = incomingTimer,
            .credit = ui.creditvl,
            .price = ui.pricevl,
            .priceSk = ui.priceskvl,
            .priceOther = ui.priceothervl,
            .delivery = ui.deliverychb,
            .incoming = ui.incomingchb,
            .creditButton = ui.aktkreditsb,
            .incomingCheck = ui.incominga,
            .deliveryCheck = ui.deliveryreporta,
            .dump = ui.jakekoliva,
            .mssql = ui.mssqlchb,
            .noTrayHints = ui.disabletrayhintschb,
            .outgoingGrid = ui.outgoinggrid};
}

HistoryCommandControls historyCommandControls(const Ui::TForm1& ui)
{
    return {.exportOutgoing = ui.exportcsv1,
            .exportIncoming = ui.exportcsv2,
            .totalPrice = ui.cenavechzprv1,
            .copyAsNew = ui.kopiejakonov1,
            .reply = ui.odpovdt1,
            .deleteRow = ui.odstranitzznam1};
}

HistoryViewControls historyViewControls(const Ui::TForm1& ui)
{
    return {.outgoingMessage = ui.zobrazitzprvu1,
            .incomingMessage = ui.zobrazitzprvu2,
            .conversation = ui.zobrazkonverzacimi};
}

SqlConsoleControls sqlConsoleControls(const Ui::TForm1& ui)
{
    // The SQL line, the output memo and the run button.
    return {.statement = ui.sqlle, .output = ui.sqlmemo, .run = ui.sqlb};
}

RecipientListControls recipientListControls(const Ui::TForm1& ui)
{
    // The list widget here is the same one that ComposeTab wraps as its recipient list.
    return {.list = ui.seznamlb,
            .group = ui.dalsiprijemcijvgb,
            .add = ui.pridatb,
            .bulk = ui.hromadnesmschb,
            .removeSelected = ui.odstranitprijemcemi,
            .removeAll = ui.odstranitvsechnyprijemcemi,
            .checkAll = ui.oznacitvsechnymi,
            .uncheckAll = ui.zrusitoznacenimi};
}

RecipientFileControls recipientFileControls(const Ui::TForm1& ui, QWidget* window)
{
    // The window pointer is passed through unchanged next to the four file actions.
    return {.save = ui.uloitseznampjemc1,
            .load = ui.nastseznampjemc1,
            .exportText = ui.exportcsv3,
            .importText = ui.importcsv1,
            .window = window};
}

RecipientSourceControls recipientSourceControls(const Ui::TForm1& ui, QMenu* customers,
                                                QWidget* window)
{
    // The customers menu is built outside the form and passed in with the source actions.
    return {.history = ui.zhistorie1,
            .customersPhone = ui.jmnoatelefon1,
            .customersMobile = ui.jmnoamobil1,
            .orders = ui.zezakazek,
            .customers = customers,
            .window = window};
}

UpdateControls updateControls(const Ui::TForm1& ui, QWidget* window)
{
    // The about page and the tab widget are included together with the version label and the check
    // action.
    return {.window = window,
            .version = ui.verzevl,
            .check = ui.overeniverzea,
            .checkButton = ui.overitab,
            .tabs = ui.pc1,
            .aboutPage = ui.oprogramuts};
}

}  // namespace zuvelo
