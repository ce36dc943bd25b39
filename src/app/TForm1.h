#pragma once

#include "app/CommandLine.h"
#include "app/FormOptions.h"
#include "app/SettingsBinder.h"
#include "store/HistoryDatabase.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"
#include "util/ThreadSlots.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <memory>

class QLabel;
class QTimer;

namespace Ui {
class TForm1;
}

namespace zuvelo {

class ComposeTab;
struct KindOptions;
class Dialogs;
class GatewayWork;
class HistoryCommands;
class HistoryGrids;
class HistoryViews;
class SqlConsole;
class UpdateCommands;
class PopupMenus;
class ProgressOwner;
class RecipientFileCommands;
class RecipientList;
class RecipientSources;
class WindowContext;

// The main window: every control of the program, the start-up stages and the shutdown. It
// builds the components that own the behaviour and wires them; its handlers are single calls.
class TForm1 final : public QMainWindow
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Run,            // start-up went through; show the window unless started hidden
        EndProgram,     // leave at once, nothing written
        CloseNormally,  // close the window through the normal shutdown
    };

    explicit TForm1(FormOptions options, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up stages, in their fixed order.
    Outcome FormCreate();
    // The normal shutdown; runs once, whoever closes the window.
    void FormClose();

    bool startsHidden() const { return m_commandLine.invisible; }
    // The shutdown has ended and told the program to end.
    bool closed() const { return m_closed; }
    // Workers, a send or an interactive action still running.
    bool workRunning() const;
    // Shown at the end of the start-up: not when started hidden, unless the start-up stopped.
    bool showsAtStart() const { return !m_commandLine.invisible || m_startupStopped; }
    bool loginPrompt() const { return m_loginPrompt; }
    bool backgroundwork() const;
    void setBackgroundwork(bool on);
    ThreadSlots& threadSlots() { return m_threads; }
    SettingsStore& settingsStore() { return m_store; }
    const FormOptions& options() const { return m_options; }
    HistoryDatabase& history() { return m_history; }
    const OpenResult& database() const { return m_database; }
    WindowContext& context() { return *m_context; }
    ComposeTab& compose() { return *m_compose; }
    GatewayWork& gatewayWork() { return *m_gatewayWork; }
    RecipientList& recipients() { return *m_recipients; }
    RecipientFileCommands& recipientFiles() { return *m_recipientFiles; }
    RecipientSources& recipientSources() { return *m_recipientSources; }
    HistoryGrids& grids() { return *m_grids; }
    HistoryViews& views() { return *m_views; }
    HistoryCommands& commands() { return *m_commands; }
    SqlConsole& console() { return *m_console; }

public slots:
    void branajvgbExit();
    void deliverytimerTimer();
    void trayOptionReleased();

    // Handlers whose behaviour the messaging, history, recipients, store and update
    // subsystems provide.
    void smstsShow();
    void phoneleExit();
    void namecbExit();
    void smsmemoKeyUp();
    void poslatbClick();
    void aktkreditsbClick();
    void seznamlbMouseUp();
    void acceschbMouseUp();
    void mssqlchbMouseUp();
    void colorMarkerReleased(QObject* marker);
    void incomingaExecute();
    void overeniverzeaExecute();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildStatusBar();
    void buildTimersAndTray();
    void buildComponents();
    void connectHandlers();
    void fillLanguages();
    void applyLanguage();
    void applyTrayOption();
    void onFocusChanged(QWidget* old, QWidget* now);
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void showKindOptions(const KindOptions& options);
    void showPassword();
    void showSqlTab();

    // Start-up stages that other subsystems fill.
    OpenOutcome openHistoryDatabase();
    void recoverJournal();
    void applyCommandLine();

    // Ends the program once the work has ended, or at the end of the grace.
    void endWhenIdle();
    // The settings and the grids' layout, written once per shutdown.
    void saveAtClose();
    static constexpr int kCloseCheck = 20;  // ms between two looks at the running work

    FormOptions m_options;
    std::unique_ptr<Ui::TForm1> m_ui;
    QLabel* m_panels[2] = {nullptr, nullptr};
    QTimer* m_deliverytimer = nullptr;
    QTimer* m_incomingtimer = nullptr;
    QSystemTrayIcon* m_trayicon = nullptr;
    std::unique_ptr<PopupMenus> m_menus;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs* m_dialogs = nullptr;

    CommandLine m_commandLine;
    bool m_loginPrompt = false;
    bool m_startupStopped = false;
    SettingsFile m_settingsFile;
    SettingsStore m_store;
    SettingsBinder m_binder;
    // The grids' models are children of the window and so outlive the database.
    HistoryDatabase m_history;
    OpenResult m_database;
    std::unique_ptr<WindowContext> m_context;
    std::unique_ptr<HistoryGrids> m_grids;
    std::unique_ptr<ProgressOwner> m_progress;
    std::unique_ptr<RecipientList> m_recipients;
    std::unique_ptr<RecipientFileCommands> m_recipientFiles;
    std::unique_ptr<RecipientSources> m_recipientSources;
    std::unique_ptr<ComposeTab> m_compose;
    std::unique_ptr<GatewayWork> m_gatewayWork;
    std::unique_ptr<HistoryViews> m_views;
    std::unique_ptr<HistoryCommands> m_commands;
    std::unique_ptr<SqlConsole> m_console;
    std::unique_ptr<UpdateCommands> m_update;
    QElapsedTimer m_closeClock;  // since the shutdown began
    bool m_closed = false;       // the program was told to end
    bool m_savedAtClose = false;
    // Destroyed first: a worker still running is let go before anything it may point at.
    ThreadSlots m_threads;
};

}  // namespace zuvelo
