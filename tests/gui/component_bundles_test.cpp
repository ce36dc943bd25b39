// Each of the window's components built from a bundle of plain widgets, without the main window:
// the controls reach a component only through its bundle, so any set of widgets drives it.

#include "app/context/WindowContext.h"
#include "common/ScriptedDialogs.h"
#include "common/TestClock.h"
#include "common/TestFolder.h"
#include "history/ui/HistoryCommands.h"
#include "history/ui/HistoryGrids.h"
#include "history/ui/HistoryViews.h"
#include "history/ui/SqlConsole.h"
#include "messaging/ui/ComposeTab.h"
#include "messaging/ui/GatewayWork.h"
#include "recipients/ui/RecipientFileCommands.h"
#include "recipients/ui/RecipientList.h"
#include "recipients/ui/RecipientSources.h"
#include "store/HistoryDatabase.h"
#include "update/ui/UpdateCommands.h"
#include "util/Dm.h"
#include "util/NetState.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"
#include "util/ThreadSlots.h"
#include "util/VersionText.h"
#include "widgets/ProgressOwner.h"
#include "widgets/ValueLabel.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <functional>

using namespace zuvelo;

namespace {

// What every component is built on: a history with one sent and one received message, the
// grids over it, the context, and a plain widget as the only window. Offline throughout.
struct Bench
{
    // Opens the history offline, writes the two rows the cases read back, then points the grids at
    // the history's queries and reopens both grids so they hold those rows before any component is
    // built.
    Bench()
    {
        // Every send or update check made on the bench finds the program offline; the destructor
        // hands this back with std::nullopt so later tests see the normal state.
        setOnlineOverride(false);
        OpenRequest request;
        request.settings = &settings;
        request.settingsFile = &settingsFile;
        request.notifier = &dialogs;
        // Both query models are children of the window, so they are deleted with the window and
        // not with the history.
        request.outgoingq = new QSqlQueryModel(&window);
        request.incomingq = new QSqlQueryModel(&window);
        outgoing.setModel(request.outgoingq);
        incoming.setModel(request.incomingq);
        // EXPECT rather than ASSERT, since an ASSERT cannot leave a constructor; a failed open is
        // reported and the case still runs.
        EXPECT_EQ(history.open(request).outcome, OpenOutcome::Opened);
        QSqlQuery query(history.database());
        // This row's phone, name and text are what the HistoryCommands and SqlConsole cases expect
        // to get back.
        EXPECT_TRUE(
            query.exec("insert into outgoing(name,phone,sms) "
                       "values('Jan Novák','601234567','Oprava hotová')"));
        // The incoming text "Díky" is what the HistoryViews case expects in its box.
        EXPECT_TRUE(query.exec("insert into incoming(sender,sms) values('+420601234567','Díky')"));
        // The grids are attached first, and only then reopened, so each reopen works on the
        // attached queries.
        grids.attach(history.outgoingq(), history.incomingq());
        grids.reopen(HistoryGrid::Outgoing);
        grids.reopen(HistoryGrid::Incoming);
    }
    // Clears the offline override set in the constructor.
    ~Bench() { setOnlineOverride(std::nullopt); }

    template <typename T>
    T* make()
    {
        // Giving each widget the window as parent lets a case build widgets without deleting them;
        // they all go with the bench.
        return new T(&window);  // owned by the window
    }
    QAction* action() { return new QAction(&window); }

    RecipientListControls listControls()
    {
        // The list widget, container, button, checkbox and four actions are given in the order of
        // the RecipientListControls fields.
        return {make<QListWidget>(),
                make<QWidget>(),
                make<QPushButton>(),
                make<QCheckBox>(),
                action(),
                action(),
                action(),
                action()};
    }

    QStringList boxTexts() const
    {
        // Collects the text of each box the scripted dialogs showed, in the order they were shown.
        QStringList texts;
        for (const auto& box : dialogs.boxes) {
            texts.append(box.text);
        }
        return texts;
    }

    // Members are built in declaration order and destroyed in reverse. The folder must come before
    // settingsFile, which takes its path.
    test::TestFolder folder;
    Dm dm{QDir(ZUVELO_SOURCE_DIR).filePath("lng")};
    test::ScriptedDialogs dialogs;
    test::TestClock clock;
    ThreadSlots threads;
    SettingsStore settings;
    SettingsFile settingsFile{folder.path()};
    // The grids' models are the window's children and outlive the history.
    QWidget window;
    QTableView outgoing{&window};
    QTableView incoming{&window};
    QObject colorMarkers;
    // The history is declared after the window, so it is destroyed first, while the grid models
    // still exist.
    HistoryDatabase history;
    // The grids take the views, colorMarkers and dialogs declared above, so these must stay before
    // it.
    HistoryGrids grids{outgoing, incoming, colorMarkers, dialogs};
    WindowContext context{dialogs, threads, history, clock, [] { return GatewayCredentials{}; }};
    QProgressBar bar{&window};
    // Every ProgressOwner lease refers to this one bar, which the ProgressBar test reads directly.
    ProgressOwner progress{bar};
};

ComposeControls composeControls(Bench& bench)
{
    // Seventeen widgets and one action, all owned by the window, in the order of the
    // ComposeControls fields.
    return {bench.make<QLineEdit>(),   bench.make<QComboBox>(),   bench.make<QPlainTextEdit>(),
            bench.make<QPushButton>(), bench.make<QPushButton>(), bench.action(),
            bench.make<ValueLabel>(),  bench.make<ValueLabel>(),  bench.make<ValueLabel>(),
            bench.make<ValueLabel>(),  bench.make<ValueLabel>(),  bench.make<ValueLabel>(),
            bench.make<QCheckBox>(),   bench.make<QCheckBox>(),   bench.make<QCheckBox>(),
            bench.make<QCheckBox>(),   bench.make<QCheckBox>()};
}

struct Case
{
    // Used as the gtest name of the case, so it must contain only letters, digits and underscores.
    const char* component;
    std::function<void(Bench&)> run;
};

const Case kCases[] = {
    {"ComposeTab",
     [](Bench& bench) {
         // An empty message is refused by the send button with the catalogue's text.
         RecipientList list(bench.context, bench.listControls(), [] { return TypedRecipient{}; });
         // Only the phone is filled in, so the empty text is what the send refuses.
         const ComposeControls controls = composeControls(bench);
         ComposeTab compose(bench.context, controls, list, bench.progress);
         controls.phone->setText("601234567");
         controls.send->click();
         // Exactly one box, and no other box, means the send stopped at the content check.
         EXPECT_EQ(bench.boxTexts(), QStringList{dmText(Txt::NoContent)});
     }},
    {"GatewayWork",
     [](Bench& bench) {
         // Polling starts the timers whose option is on.
         auto* delivery = bench.make<QCheckBox>();
         auto* incoming = bench.make<QCheckBox>();
         // The two timers come first in the bundle; the two checkboxes are kept so the case can
         // choose which option is on.
         GatewayControls controls{new QTimer(&bench.window),
                                  new QTimer(&bench.window),
                                  bench.make<ValueLabel>(),
                                  bench.make<ValueLabel>(),
                                  bench.make<ValueLabel>(),
                                  bench.make<ValueLabel>(),
                                  delivery,
                                  incoming,
                                  bench.make<QPushButton>(),
                                  bench.action(),
                                  bench.action(),
                                  bench.action(),
                                  bench.make<QCheckBox>(),
                                  bench.make<QCheckBox>(),
                                  bench.make<QTableView>()};
         GatewayWork work(bench.context, controls, std::chrono::hours(1));
         // Only the incoming option is on, so polling starts only the incoming timer, as the next
         // three checks show.
         incoming->setChecked(true);
         work.startPolling();
         EXPECT_FALSE(controls.deliveryTimer->isActive());
         EXPECT_TRUE(controls.incomingTimer->isActive());
         work.stopPolling();
         EXPECT_FALSE(controls.incomingTimer->isActive());
     }},
    {"HistoryCommands",
     [](Bench& bench) {
         // "kopie jako nová" hands the row's fields on as a new message.
         const HistoryCommandControls controls{bench.action(), bench.action(), bench.action(),
                                               bench.action(), bench.action(), bench.action()};
         HistoryCommands commands(bench.context, controls, bench.grids);
         QStringList wanted;
         // The slot gets phone, name and text in that order; the check below compares them with
         // the Bench's outgoing row.
         QObject::connect(&commands, &HistoryCommands::composeWanted,
                          [&](const QString& phone, const QString& name, const QString& sms) {
                              wanted << phone << name << sms;
                          });
         controls.copyAsNew->trigger();
         EXPECT_EQ(wanted, (QStringList{"601234567", "Jan Novák", "Oprava hotová"}));
     }},
    {"HistoryViews",
     [](Bench& bench) {
         // "zobrazit zprávu" of the incoming grid shows the message's text.
         const HistoryViewControls controls{bench.action(), bench.action(), bench.action()};
         HistoryViews views(bench.context, controls, bench.grids);
         // The incoming grid holds one row, so its text is the only box.
         controls.incomingMessage->trigger();
         EXPECT_EQ(bench.boxTexts(), QStringList{"Díky"});
     }},
    {"SqlConsole",
     [](Bench& bench) {
         // The typed query's rows are listed as value lines.
         auto* statement = bench.make<QLineEdit>();
         auto* run = bench.make<QPushButton>();
         const SqlConsoleControls controls{statement, bench.make<QPlainTextEdit>(), run};
         SqlConsole console(bench.context, controls, bench.grids);
         statement->setText("select phone, name from outgoing");
         run->click();
         // One row, and each value is followed by ";", so the two columns give "601234567;Jan
         // Novák;".
         EXPECT_EQ(controls.output->toPlainText(), "601234567;Jan Novák;");
     }},
    {"RecipientList",
     [](Bench& bench) {
         // "přidat do seznamu" adds the typed recipient, checked.
         const RecipientListControls controls = bench.listControls();
         // The typed recipient comes from this callback, not from any field, so "Eva" and her
         // number are added.
         RecipientList list(bench.context, controls, [] {
             return TypedRecipient{"Eva", "777000111"};
         });
         controls.add->click();
         ASSERT_EQ(controls.list->count(), 1);
         EXPECT_EQ(controls.list->item(0)->text(), "Eva = 777000111");
         EXPECT_EQ(controls.list->item(0)->checkState(), Qt::Checked);
     }},
    {"RecipientFileCommands",
     [](Bench& bench) {
         // Saving a list asks for a list file's name.
         RecipientList list(bench.context, bench.listControls(), [] { return TypedRecipient{}; });
         list.add("Eva", "777000111");
         const RecipientFileControls controls{bench.action(), bench.action(), bench.action(),
                                              bench.action(), &bench.window};
         RecipientFileCommands files(bench.context, controls, list);
         // Saving asks for a name through the scripted dialogs, which record the request rather
         // than showing a dialog.
         controls.save->trigger();
         ASSERT_EQ(bench.dialogs.fileRequests.size(), 1);
         EXPECT_EQ(bench.dialogs.fileRequests[0].defaultSuffix, "sez");
     }},
    {"RecipientSources",
     [](Bench& bench) {
         // "z historie" shows the picker over the sent messages.
         RecipientList list(bench.context, bench.listControls(), [] { return TypedRecipient{}; });
         const RecipientSourceControls controls{bench.action(), bench.action(),      bench.action(),
                                                bench.action(), bench.make<QMenu>(), &bench.window};
         RecipientSources sources(bench.context, controls, list);
         controls.history->trigger();
         EXPECT_EQ(bench.dialogs.modals, 1);
         // The picker is counted as one modal and shows no message box, so the sent messages were
         // found.
         EXPECT_TRUE(bench.boxTexts().isEmpty());
     }},
    {"UpdateCommands",
     [](Bench& bench) {
         // Showing the about page writes the running version into its label.
         auto* tabs = bench.make<QTabWidget>();
         // The first tab added becomes the current one, so choosing the about tab later really
         // changes the current page.
         tabs->addTab(new QWidget, "sms");
         auto* about = new QWidget;
         tabs->addTab(about, "o programu");
         const UpdateControls controls{&bench.window,  bench.make<ValueLabel>(),
                                       bench.action(), bench.make<QPushButton>(),
                                       tabs,           about};
         UpdateCommands update(bench.context, controls, bench.progress, QString());
         // The label is set to "?" first, so the check shows that switching to the about tab wrote
         // the version.
         controls.version->setValue("?");
         tabs->setCurrentWidget(about);
         EXPECT_EQ(controls.version->value(), ownVersion());
     }},
};

class ComponentBundle : public testing::TestWithParam<Case>
{};

TEST_P(ComponentBundle, DrivesItsOwnWidgets)
{
    // Each case gets a new Bench, so no rows, boxes or widgets carry over from one case to the
    // next.
    Bench bench;
    GetParam().run(bench);
}

INSTANTIATE_TEST_SUITE_P(Components, ComponentBundle, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // The name of each instantiated test is the case's component name.
                             return std::string(info.param.component);
                         });

// The progress bar is lent to one task at a time, and comes back empty.
TEST(ProgressBar, OneTaskAtATime)
{
    QProgressBar bar;
    ProgressOwner owner(bar);
    // take() gives a lease only while no other lease is alive; the lease drives the bar.
    std::optional<ProgressOwner::Lease> first = owner.take();
    ASSERT_TRUE(first);
    first->setMaximum(10);
    first->setValue(4);
    EXPECT_FALSE(owner.take());
    EXPECT_EQ(bar.value(), 4);
    // Ending the lease resets the bar to 0 and frees the owner for the next take().
    first.reset();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_TRUE(owner.take());
}

// While one task drives the bar, neither a send nor an update check starts.
TEST(ProgressBar, ASendAndAnUpdateNeverShareIt)
{
    Bench bench;
    RecipientList list(bench.context, bench.listControls(), [] { return TypedRecipient{}; });
    const ComposeControls composeUi = composeControls(bench);
    ComposeTab compose(bench.context, composeUi, list, bench.progress);
    auto* tabs = bench.make<QTabWidget>();
    const UpdateControls updateUi{&bench.window,  bench.make<ValueLabel>(),
                                  bench.action(), bench.make<QPushButton>(),
                                  tabs,           bench.make<QWidget>()};
    UpdateCommands update(bench.context, updateUi, bench.progress, QString());
    GatewayConfig nowhere;
    nowhere.baseUrl = QStringLiteral("https://127.0.0.1:1");
    // The base URL is a local address on port 1, so an update check would have nowhere to go.
    update.setConfig(nowhere);

    // This lease holds the bar at 5 of 10, standing in for another task.
    std::optional<ProgressOwner::Lease> other = bench.progress.take();
    ASSERT_TRUE(other);
    other->setMaximum(10);
    other->setValue(5);
    composeUi.phone->setText("601234567");
    composeUi.text->setPlainText("Ahoj");
    // A full message is entered, so any refusal comes from the bar being taken and not from the
    // input checks.
    composeUi.send->click();
    updateUi.check->trigger();
    // Either would have shown a box (offline, nowhere to ask); the other task's bar is untouched.
    EXPECT_TRUE(bench.boxTexts().isEmpty());
    // Refused silently: no box, no send running, and the other lease's value of 5 is still on the
    // bar.
    EXPECT_FALSE(compose.sending());
    EXPECT_EQ(bench.bar.value(), 5);

    // Once the lease ends, the same press starts the send.
    other.reset();
    composeUi.send->click();
    // Waits at most 5000 rounds of up to 5 ms each for the send to end, so a hang fails the test
    // instead of blocking it.
    for (int i = 0; i < 5000 && compose.sending(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Being offline, the send ends with a box, which shows it ran; its own lease then leaves the
    // bar at 0.
    EXPECT_FALSE(bench.boxTexts().isEmpty());  // the send ran once the bar was free
    EXPECT_EQ(bench.bar.value(), 0);
}

}  // namespace
