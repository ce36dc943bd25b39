/*
 * Builds and runs the main window. The constructor sets up the generated form, the status bar, the
 * timers, the tray icon and the pop-up menus, then creates the window's components around one
 * WindowContext and wires their signals to each other. FormCreate is the start-up sequence, called
 * after construction, and reports whether the program runs, closes or ends. closeEvent and
 * FormClose start a shutdown that keeps polling endWhenIdle until background work stops or a grace
 * time runs out. The remaining handlers pass events on to the components.
 */
#include "app/TForm1.h"

#include "app/FormControls.h"
#include "app/PopupMenus.h"
#include "app/SettingsKeys.h"
#include "app/context/WindowContext.h"
#include "gateway/ExchangeLog.h"
#include "gateway/GatewayConfig.h"
#include "history/ui/HistoryCommands.h"
#include "history/ui/HistoryGrids.h"
#include "history/ui/HistoryViews.h"
#include "history/ui/SqlConsole.h"
#include "messaging/ui/ComposeTab.h"
#include "messaging/ui/GatewayWork.h"
#include "recipients/ui/RecipientFileCommands.h"
#include "recipients/ui/RecipientList.h"
#include "recipients/ui/RecipientSources.h"
#include "store/DatabaseKind.h"
#include "ui_TForm1.h"
#include "update/UpdateService.h"
#include "update/ui/UpdateCommands.h"
#include "util/Addresses.h"
#include "util/Clock.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/ExecutableNames.h"
#include "util/ProgramFolder.h"
#include "util/Trim.h"
#include "widgets/ColorMarker.h"
#include "widgets/LanguageApplier.h"
#include "widgets/ProgressOwner.h"
#include "widgets/ReleaseWatcher.h"
#include "widgets/WebLink.h"
#include "widgets/WidgetDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

namespace zuvelo {
namespace {

// Initial size in pixels, applied before the window is centred on the primary screen.
constexpr QSize kClientArea(749, 481);

}  // namespace

TForm1::TForm1(FormOptions options, QWidget* parent)
    : QMainWindow(parent),
      m_options(std::move(options)),
      m_ui(std::make_unique<Ui::TForm1>()),
      m_settingsFile(programFolder(), defaultsFolder()),
      m_binder(this)
{
    // setupUi must come first, because every later step reaches the controls through m_ui.
    m_ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/zuvelo.png")));
    resize(kClientArea);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moves the window so that its centre meets the centre of the screen's available area;
        // with no primary screen it stays where the system places it.
        move(screen->availableGeometry().center() - rect().center());
    }
    m_ui->Image1->setPixmap(windowIcon().pixmap(48, 48));
    m_ui->Image2->setPixmap(windowIcon().pixmap(48, 48));

    buildStatusBar();
    buildTimersAndTray();
    m_menus = std::make_unique<PopupMenus>(this);
    // Injected dialogs take precedence; otherwise the window owns a widget implementation tied to
    // the status panels and the tray icon, so buildStatusBar and buildTimersAndTray must run
    // before this.
    if (m_options.dialogs != nullptr) {
        m_dialogs = m_options.dialogs;
    } else {
        m_ownDialogs = std::make_unique<WidgetDialogs>(this, m_panels[0], m_panels[1], m_trayicon);
        m_dialogs = m_ownDialogs.get();
    }
    // The default hard exit flushes stdio and ends the process without running destructors or
    // atexit handlers; endWhenIdle uses it only when work outlives the shutdown limit.
    if (!m_options.exitProcess) {
        m_options.exitProcess = [] {
            std::fflush(nullptr);
            std::_Exit(0);
        };
    }
    if (!m_options.quit) {
        // Quitting is posted to the event loop, so the handler that asks for it returns first.
        m_options.quit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    }
    // The order matters: the components need m_menus and m_dialogs, the handlers need the
    // components, and the language list is filled last.
    buildComponents();
    connectHandlers();
    fillLanguages();
}

TForm1::~TForm1()
{
    // Deleting the controls moves the focus; nothing may reach a half-destroyed window.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

bool TForm1::backgroundwork() const
{
    // m_context exists only after buildComponents, so these two accessors cannot be used before it
    // runs.
    return m_context->backgroundwork();
}

void TForm1::setBackgroundwork(bool on)
{
    m_context->setBackgroundwork(on);
}

void TForm1::buildStatusBar()
{
    static constexpr int kWidths[2] = {350, 50};
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(m_ui->sb1);
        m_panels[i]->setTextFormat(Qt::PlainText);  // gateway and database texts as they are
        // The names come out as sb1panel0 and sb1panel1, so findChild can reach the panels.
        m_panels[i]->setObjectName(QStringLiteral("sb1panel%1").arg(i));
        m_panels[i]->setFixedWidth(kWidths[i]);
        m_ui->sb1->addWidget(m_panels[i]);
    }
}

void TForm1::buildTimersAndTray()
{
    m_deliverytimer = new QTimer(this);
    m_deliverytimer->setObjectName(QStringLiteral("deliverytimer"));
    m_deliverytimer->setInterval(m_options.intervals.delivery);
    m_incomingtimer = new QTimer(this);
    m_incomingtimer->setObjectName(QStringLiteral("incomingtimer"));
    m_incomingtimer->setInterval(m_options.intervals.incoming);

    m_trayicon = new QSystemTrayIcon(windowIcon(), this);
    m_trayicon->setObjectName(QStringLiteral("trayicon"));
    m_trayicon->setToolTip(QStringLiteral("zuvelo"));
    // The icon is shown only where a tray exists; applyTrayOption later decides by the check box.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayicon->show();
    }
}

void TForm1::buildComponents()
{
    const Clock& clock = m_options.clock != nullptr ? *m_options.clock : Clock::system();
    // The callback reads the login fields each time it is called, so an edited login takes effect
    // without rebuilding the context.
    m_context = std::make_unique<WindowContext>(*m_dialogs, m_threads, m_history, clock, [this] {
        GatewayCredentials credentials;
        credentials.login = m_ui->jmenole->text();
        credentials.password = m_ui->heslole->text();
        credentials.disableTrayHints = m_ui->disabletrayhintschb->isChecked();
        return credentials;
    });
    m_grids = std::make_unique<HistoryGrids>(*m_ui->outgoinggrid, *m_ui->incominggrid,
                                             *m_ui->barvyjvgbg, *m_dialogs);
    m_progress = std::make_unique<ProgressOwner>(*m_ui->pb1);
    const Ui::TForm1& ui = *m_ui;
    // The typed-recipient callback reads m_compose when called, and m_compose is assigned only a
    // few lines below, so nothing may call it during construction.
    m_recipients = std::make_unique<RecipientList>(*m_context, recipientListControls(ui), [this] {
        return TypedRecipient{m_compose->typedName(), m_compose->typedPhone()};
    });
    m_recipientFiles =
        std::make_unique<RecipientFileCommands>(*m_context, recipientFileControls(ui, this),
                                                *m_recipients, m_options.intervals.listProgress);
    m_recipientSources = std::make_unique<RecipientSources>(
        *m_context, recipientSourceControls(ui, m_menus->zadresare(), this), *m_recipients);
    m_compose =
        std::make_unique<ComposeTab>(*m_context, composeControls(ui), *m_recipients, *m_progress);
    m_gatewayWork = std::make_unique<GatewayWork>(
        *m_context, gatewayControls(ui, m_deliverytimer, m_incomingtimer),
        m_options.intervals.deliveryLookBack);
    m_views = std::make_unique<HistoryViews>(*m_context, historyViewControls(ui), *m_grids);
    m_commands =
        std::make_unique<HistoryCommands>(*m_context, historyCommandControls(ui), *m_grids);
    m_console = std::make_unique<SqlConsole>(*m_context, sqlConsoleControls(ui), *m_grids);
    // The update commands work on the path of the running executable unless the options name
    // another.
    m_update = std::make_unique<UpdateCommands>(*m_context, updateControls(ui, this), *m_progress,
                                                m_options.executablePath.isEmpty()
                                                    ? QCoreApplication::applicationFilePath()
                                                    : m_options.executablePath);
    connect(m_update.get(), &UpdateCommands::closeWanted, this, &QWidget::close);
    connect(m_compose.get(), &ComposeTab::closeWanted, this, &QWidget::close);
    connect(m_compose.get(), &ComposeTab::creditReported, m_gatewayWork.get(),
            &GatewayWork::showSentCredit);
    // A compose request from the history fills the compose fields and switches to the sms tab.
    connect(m_commands.get(), &HistoryCommands::composeWanted, this,
            [this](const QString& phone, const QString& name, const QString& sms) {
                m_compose->prefill(phone, name, sms);
                m_ui->pc1->setCurrentWidget(m_ui->smsts);
            });

    HistoryGrids* grids = m_grids.get();
    // The grids object is the context of these connections, so they end when it is destroyed.
    const auto reopenOutgoing = [grids] { grids->reopen(HistoryGrid::Outgoing); };
    const auto reopenIncoming = [grids] { grids->reopen(HistoryGrid::Incoming); };
    connect(m_compose.get(), &ComposeTab::outgoingChanged, grids, reopenOutgoing);
    connect(m_gatewayWork.get(), &GatewayWork::outgoingChanged, grids, reopenOutgoing);
    connect(m_gatewayWork.get(), &GatewayWork::incomingChanged, grids, reopenIncoming);
    connect(m_gatewayWork.get(), &GatewayWork::accountChanged, m_compose.get(),
            &ComposeTab::setAccount);
    connect(m_gatewayWork.get(), &GatewayWork::creditChanged, m_compose.get(),
            &ComposeTab::aktualizujpreceny);
}

void TForm1::connectHandlers()
{
    connect(m_trayicon, &QSystemTrayIcon::activated, this, &TForm1::onTrayActivated);
    for (QWidget* option : {static_cast<QWidget*>(m_ui->povolittrayikonuchb),
                            static_cast<QWidget*>(m_ui->disabletrayhintschb)}) {
        ReleaseWatcher::watch(option, ReleaseWatcher::Keys | ReleaseWatcher::MouseButtons, this,
                              [this] { trayOptionReleased(); });
    }
    // Focus is watched application-wide to notice the login group losing it; the destructor
    // removes this connection.
    connect(qApp, &QApplication::focusChanged, this, &TForm1::onFocusChanged);
    connect(m_ui->zobrazitheslomi, &QAction::triggered, this, &TForm1::showPassword);
    // activated fires only on a user's choice, so setting the combo's text from code does not
    // change the language again.
    connect(m_ui->LangCombo1, &QComboBox::activated, this, [this](int index) {
        Dm::instance().setCurrentLanguage(m_ui->LangCombo1->itemText(index));
    });
    connect(&Dm::instance(), &Dm::languageChanged, this, &TForm1::applyLanguage);

    const Ui::TForm1& ui = *m_ui;
    connect(ui.pc1, &QTabWidget::currentChanged, this, [this](int index) {
        // Only switching to the sms tab runs its show handler.
        if (m_ui->pc1->widget(index) == m_ui->smsts) {
            smstsShow();
        }
    });
    // The database options answer a mouse release only; a keyboard toggle runs nothing.
    ReleaseWatcher::watch(ui.acceschb, ReleaseWatcher::MouseButtons, this,
                          [this] { acceschbMouseUp(); });
    ReleaseWatcher::watch(ui.mssqlchb, ReleaseWatcher::MouseButtons, this,
                          [this] { mssqlchbMouseUp(); });
    for (ColorMarker* marker : ui.barvyjvgbg->findChildren<ColorMarker*>()) {
        connect(marker, &ColorMarker::released, this,
                [this, marker] { colorMarkerReleased(marker); });
    }
    connect(ui.vbrsloupc1, &QAction::triggered, this,
            [this] { m_grids->chooseColumns(HistoryGrid::Outgoing); });
    connect(ui.vbrsloupc2, &QAction::triggered, this,
            [this] { m_grids->chooseColumns(HistoryGrid::Incoming); });
    connect(ui.Button2, &QAbstractButton::clicked, ui.jakekoliva, &QAction::trigger);
    addAction(ui.zobrazitsqlts);  // Ctrl+F12 wherever the focus is in the window
    connect(ui.zobrazitsqlts, &QAction::triggered, this, &TForm1::showSqlTab);
    connect(ui.overitab, &QAbstractButton::clicked, ui.overeniverzea, &QAction::trigger);
    // The sign-up address carries kAffiliateNumber as its prov_user query parameter.
    const QString signUp = QStringLiteral("%1?prov_user=%2")
                               .arg(QLatin1String(kGatewaySignUpPage))
                               .arg(kAffiliateNumber);
    WebLink::attach(m_ui->registrovatl, signUp);
    WebLink::attach(m_ui->Image1, signUp);
    WebLink::attach(m_ui->adroprogramul, QLatin1String(kMakerWebSite));
    WebLink::attach(m_ui->Image2, QLatin1String(kMakerWebSite));
}

void TForm1::fillLanguages()
{
    // Clearing first keeps a repeated call from listing the languages twice.
    m_ui->LangCombo1->clear();
    m_ui->LangCombo1->addItems(Dm::instance().languages());
    m_ui->LangCombo1->setCurrentText(Dm::instance().currentLanguage());
}

void TForm1::applyLanguage()
{
    LanguageApplier::apply(this, Dm::instance().windowTexts(objectName()));
    // The check lets a language change that arrives before buildComponents skip the grid titles.
    if (m_grids) {
        m_grids->translateTitles(Dm::instance().windowTexts(objectName()));
    }
    // The blocker stops setCurrentText from emitting the combo's change signals while the shown
    // text follows the engine.
    const QSignalBlocker blocker(m_ui->LangCombo1);
    m_ui->LangCombo1->setCurrentText(Dm::instance().currentLanguage());
}

void TForm1::showPassword()
{
    // The password is shown as plain text in a message box.
    m_dialogs->message(QCoreApplication::applicationName(), m_ui->heslole->text(), BoxIcon::None);
}

// ---- start-up ---------------------------------------------------------------------------

TForm1::Outcome TForm1::FormCreate()
{
    // A run under the update's file name only installs the new version.
    if (m_options.executableName == kUpdateExecutable) {
        // A run under the update's name returns right after installing, before any settings are
        // read.
        m_update->runReplacement(m_options.intervals);
        return Outcome::EndProgram;
    }
    // A leftover update copy goes; if it cannot, the next start tries again.
    QFile::remove(programFolder() + kUpdateExecutable);
    m_commandLine = CommandLine::parse(m_options.arguments);
    m_loginPrompt = m_commandLine.showLogin;
    // Background work is switched on before the settings are read; FormClose switches it off
    // again.
    m_context->setBackgroundwork(true);

    m_store = m_settingsFile.read();
    if (!m_settingsFile.readFailure().isEmpty()) {
        // A read failure is reported, and start-up goes on with whatever the store holds.
        m_dialogs->message(dmText(Txt::ErrorCaption), m_settingsFile.readFailure(), BoxIcon::Error);
    }
    // The controls take their values before the gateway and update configurations are derived and
    // before applyTrayOption reads the tray check box.
    m_binder.nactiini(m_store);
    m_context->setGatewayConfig(GatewayConfig::fromSettings(m_store));
    GatewayConfig updateConfig = UpdateService::configFromSettings(m_store);
    updateConfig.stallTimeout = m_options.intervals.updateStall;
    m_update->setConfig(std::move(updateConfig));
    applyTrayOption();

    // Terms of use, until they are accepted once.
    if (m_store.value(kSetupSection, kLicenceKey, QStringLiteral("ne")) != QLatin1String("ano")) {
        if (!m_dialogs->question(dmText(Txt::TermsCaption), dmText(Txt::TermsText))) {
            return Outcome::EndProgram;
        }
        m_store.setValue(kSetupSection, kLicenceKey, QStringLiteral("ano"));
    }

    m_ui->pc1->setCurrentWidget(m_ui->smsts);
    // The sql tab starts hidden; showSqlTab reveals it.
    m_ui->pc1->setTabVisible(m_ui->pc1->indexOf(m_ui->sqlts), false);

    switch (openHistoryDatabase()) {
        case OpenOutcome::Opened:
            break;
        case OpenOutcome::EndProgram:
            return Outcome::EndProgram;
        case OpenOutcome::CloseWindow:
            return Outcome::CloseNormally;
        case OpenOutcome::StopStartup:
            // The remaining stages are skipped; the window runs as it is, and is shown even
            // when it was to start hidden, so that the user can see it and end it.
            m_startupStopped = true;
            m_grids->readLayout(*this);
            smstsShow();
            return Outcome::Run;
    }

    // The journal is flushed before polling or a credit check can start new exchanges.
    recoverJournal();
    // The credit check also requires background work to be still on.
    if (m_ui->kreditchb->isChecked() && m_context->backgroundwork()) {
        m_gatewayWork->startCreditCheck();
    }
    if (m_ui->noveverzechb->isChecked()) {
        m_update->startVersionCheck();
    }
    applyCommandLine();
    m_gatewayWork->startPolling();
    m_recipients->zapnoutvypnouthromadne();
    m_grids->readLayout(*this);
    // The sms tab is the current one from the start, so its show handler runs now.
    smstsShow();
    return Outcome::Run;
}

OpenOutcome TForm1::openHistoryDatabase()
{
    // Fresh query models go into the open request, and the grids then attach to the models the
    // history reports.
    auto* outgoing = new QSqlQueryModel(this);
    auto* incoming = new QSqlQueryModel(this);
    m_ui->outgoinggrid->setModel(outgoing);
    m_ui->incominggrid->setModel(incoming);

    OpenRequest request;
    request.acceschb = m_ui->acceschb->isChecked();
    request.mssqlchb = m_ui->mssqlchb->isChecked();
    request.showlogin = m_loginPrompt;
    request.settings = &m_store;
    request.settingsFile = &m_settingsFile;
    request.notifier = m_dialogs;
    request.loginPrompt = m_dialogs;
    request.outgoingq = outgoing;
    request.incomingq = incoming;
    m_database = m_history.open(request);
    m_context->setEffectiveconstr(m_database.effectiveconstr, m_database.options.mssqlchb);
    m_grids->attach(m_history.outgoingq(), m_history.incomingq());

    // The check boxes show the options the open settled on, which can differ from those requested.
    m_ui->acceschb->setChecked(m_database.options.acceschb);
    m_ui->mssqlchb->setChecked(m_database.options.mssqlchb);
    m_ui->databazevl->setValue(m_database.databaseName);
    m_recipientSources->setHostSourcesEnabled(m_database.hostMenusEnabled);

    return m_database.outcome;
}

void TForm1::recoverJournal()
{
    // Messages a crash or a locked history left in the journal get their rows before anything
    // else can be sent.
    if (const QString problem = m_context->journal().problem(); !problem.isEmpty()) {
        try {
            // The journal's problem is logged with the current time from the context's clock.
            appendExchangeLog(m_context->clock().now(), problem);
        } catch (const Error&) {
            // A log that cannot be written loses only this line.
        }
    }
    // The outgoing grid is reloaded only when the flush added rows.
    if (m_context->flushJournal() > 0) {
        m_grids->reopen(HistoryGrid::Outgoing);
    }
}

void TForm1::applyCommandLine()
{
    // What the command line leaves out keeps the text the settings gave.
    const auto given = [](const QString& text) {
        // An empty argument becomes nullopt; e.g. a command line giving only a phone keeps the
        // name and text read from the settings.
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    m_compose->prefill(given(m_commandLine.phone), given(m_commandLine.name),
                       given(m_commandLine.text));
    if (m_commandLine.onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
}

// ---- running ----------------------------------------------------------------------------

void TForm1::branajvgbExit()
{
    // The trimmed text is written back, so the fields hold exactly what is checked and used below.
    m_ui->jmenole->setText(trimControls(m_ui->jmenole->text()));
    m_ui->heslole->setText(trimControls(m_ui->heslole->text()));
    // The gateway hears of a login only when both fields are filled.
    if (!m_ui->jmenole->text().isEmpty() && !m_ui->heslole->text().isEmpty()) {
        m_gatewayWork->loginEntered(m_ui->kreditchb->isChecked());
    }
}

void TForm1::onFocusChanged(QWidget* old, QWidget* now)
{
    QWidget* group = m_ui->branajvgb;
    // Runs only when focus moves from inside the login group to a widget outside it; moving
    // between its own fields, or to or from no widget, does nothing.
    if (old != nullptr && now != nullptr && group->isAncestorOf(old) && !group->isAncestorOf(now)) {
        branajvgbExit();
    }
}

void TForm1::trayOptionReleased()
{
    applyTrayOption();
}

void TForm1::applyTrayOption()
{
    // The icon is visible only with the check box on and a system tray available.
    m_trayicon->setVisible(m_ui->povolittrayikonuchb->isChecked() &&
                           QSystemTrayIcon::isSystemTrayAvailable());
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Without a tray to come back from, a minimised window stays on the task bar.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_trayicon->isVisible()) {
        // The hide is posted so that the state change finishes before the window disappears into
        // the tray.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TForm1::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a double click restores the window; other activations are ignored.
    if (reason == QSystemTrayIcon::DoubleClick) {
        showNormal();
        activateWindow();
    }
}

void TForm1::showKindOptions(const KindOptions& options)
{
    m_ui->acceschb->setChecked(options.acceschb);
    m_ui->mssqlchb->setChecked(options.mssqlchb);
}

// Handlers; the components connect their own controls, these serve the program and its tests.
void TForm1::smstsShow()
{
    m_compose->smstsShow();
}

void TForm1::phoneleExit()
{
    m_compose->phoneleExit();
}

void TForm1::namecbExit()
{
    m_compose->namecbExit();
}

void TForm1::smsmemoKeyUp()
{
    // A key-up in the memo and a mouse-up in the list both recompute the price.
    m_compose->aktualizujpreceny();
}

void TForm1::poslatbClick()
{
    m_compose->poslatbClick();
}

void TForm1::aktkreditsbClick()
{
    m_gatewayWork->aktkreditsbClick();
}

void TForm1::seznamlbMouseUp()
{
    m_compose->aktualizujpreceny();
}

void TForm1::deliverytimerTimer()
{
    m_gatewayWork->deliverytimerTimer();
}

void TForm1::acceschbMouseUp()
{
    // The free function of the same name works out the database options from the new check state,
    // and the window only shows what it returns.
    showKindOptions(zuvelo::acceschbMouseUp(m_ui->acceschb->isChecked(), *m_dialogs));
}

void TForm1::mssqlchbMouseUp()
{
    showKindOptions(
        zuvelo::mssqlchbMouseUp(m_ui->mssqlchb->isChecked(), programFolder(), *m_dialogs));
}

void TForm1::colorMarkerReleased(QObject* marker)
{
    m_grids->colorMarkerReleased(marker);
}

void TForm1::incomingaExecute()
{
    m_gatewayWork->incomingaExecute();
}

void TForm1::showSqlTab()
{
    // Shown once, it stays until the program ends.
    m_ui->pc1->setTabVisible(m_ui->pc1->indexOf(m_ui->sqlts), true);
    m_ui->pc1->setCurrentWidget(m_ui->sqlts);
}

void TForm1::overeniverzeaExecute()
{
    m_update->overeniverzeaExecute();
}

// ---- shutdown ---------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* event)
{
    // The close is always accepted; the window is hidden, and the program ends later through
    // endWhenIdle.
    event->accept();
    FormClose();
}

void TForm1::FormClose()
{
    // A second close, from the window or a signal, does nothing while the first shutdown runs.
    if (m_context->closing()) {
        return;
    }
    m_context->setClosing();
    m_context->setBackgroundwork(false);
    m_gatewayWork->stopPolling();
    hide();
    // The shutdown limit in endWhenIdle is measured from this moment.
    m_closeClock.start();
    endWhenIdle();
}

void TForm1::saveAtClose()
{
    // Settings are written once per shutdown, however often endWhenIdle calls this.
    if (m_savedAtClose) {
        return;
    }
    m_savedAtClose = true;
    try {
        m_binder.ulozini(m_store);
        m_settingsFile.write(m_store);
    } catch (const Error& error) {
        m_dialogs->message(dmText(Txt::ErrorCaption), error.text(), BoxIcon::Error);
    }
    // The store is emptied once written, so nothing after this reuses its values.
    m_store.clear();
    m_grids->storeLayout(*this);  // a folder that cannot be written was reported just above
}

bool TForm1::workRunning() const
{
    // Any worker thread, context job, busy context or send in progress keeps the shutdown waiting.
    return m_threads.anyRunning() || m_context->jobsRunning() || m_context->busy() ||
           m_compose->sending();
}

void TForm1::endWhenIdle()
{
    // The event loop keeps running meanwhile: a send ends its message in flight and stores it,
    // a worker in a blocking hand-over finishes.
    if (!m_compose->sending()) {
        // After the send: the fields it clears on success are not kept for the next start.
        saveAtClose();
    }
    if (!workRunning()) {
        m_closed = true;
        // With no work left, the event loop ends through the quit option.
        m_options.quit();
        return;
    }
    const std::chrono::milliseconds limit =
        m_options.intervals.shutdownGrace + m_options.intervals.shutdownTail;
    // E.g. with a grace of 5000 ms and a tail of 1000 ms, the process is ended by exitProcess once
    // 6000 ms have passed since FormClose.
    if (m_closeClock.elapsed() >= limit.count()) {
        // Work that outlived the grace is cut off: the process ends around it.
        saveAtClose();
        m_closed = true;
        m_options.exitProcess();
        return;
    }
    // The next check comes after kCloseCheck, with the event loop running in between.
    QTimer::singleShot(kCloseCheck, this, &TForm1::endWhenIdle);
}

}  // namespace zuvelo
