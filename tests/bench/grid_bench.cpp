// Opening the outgoing history grid over a million sent messages: the standing query, the grid's
// model and view, up to the first paint, with the peak memory it took; then a title click on an
// indexed and on an unindexed column; and, for comparison, what fetching every row would cost.
// Prints figures only.

#include "BenchDialogs.h"
#include "history/ui/HistoryGridModel.h"
#include "history/ui/HistoryGrids.h"
#include "store/HistoryDatabase.h"
#include "store/HistoryRoutines.h"
#include "store/SqlStatement.h"
#include "util/Dm.h"
#include "util/Notifier.h"
#include "util/ProgramFolder.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

using namespace zuvelo;

namespace {

// The number of rows fill writes into outgoing before the grid is opened.
constexpr int kRows = 1'000'000;

// Counts the paints of a widget.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    // Counts Paint events and passes everything on: the base class returns false, so the widget
    // still paints.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A value of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char* key)
{
    // Gives -1 when the file cannot be opened or the key is not found, for example on systems
    // without /proc.
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // For "VmHWM:\t  123456 kB", the text after the prefix, trimmed, is "123456 kB"; its
            // first word gives 123456.
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Lets VmHWM measure from here on (Linux 4.0 and later).
bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    // Gives false when the file cannot be opened or written; main then marks the peak figure as
    // including the fill.
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// Two years of traffic, oldest first; mostly delivered, a few waiting or not delivered.
void fill(const QSqlDatabase& db)
{
    const QDateTime now = QDateTime::currentDateTime();
    QSqlQuery query(db);
    // One transaction around all the inserts, so the million rows are committed once, not one at a
    // time.
    query.exec(QStringLiteral("BEGIN"));
    query.prepare(QStringLiteral(
        "insert into outgoing(name, phone, sms, sent, messageid, price, credit, status) "
        "values(:pname, :pphone, :psms, :psent, :pmessageid, :pprice, :pcredit, :pstatus)"));
    // Two years in seconds: 730 * 86400 = 63,072,000.
    const qint64 span = 730LL * 24 * 3600;
    for (int i = 0; i < kRows; ++i) {
        const int kind = i % 100;
        query.bindValue(QStringLiteral(":pname"), QStringLiteral("Zákazník %1").arg(i % 5000));
        query.bindValue(QStringLiteral(":pphone"), QStringLiteral("+420%1").arg(600000000 + i));
        query.bindValue(QStringLiteral(":psms"),
                        QStringLiteral("Vaše zakázka %1 je připravena k vyzvednutí.").arg(i));
        // sent rises evenly with i: row 0 lies span seconds back, and row kRows / 2 lies about a
        // year back. span * i fits easily in qint64.
        query.bindValue(QStringLiteral(":psent"),
                        sqlDateTime(now.addSecs(-span + span * i / kRows)));
        query.bindValue(QStringLiteral(":pmessageid"), QString::number(i));
        query.bindValue(QStringLiteral(":pprice"), 1.1);
        query.bindValue(QStringLiteral(":pcredit"), 1000.0 - (i % 1000));
        // Kinds 0 to 2 (3 % of rows) get 1000, and kinds 3 and 4 get 67 and 68. Every other kind
        // gets 1 + kind % 31, in the range 1 to 31; for example, kind 40 gives 10.
        query.bindValue(QStringLiteral(":pstatus"), kind < 3   ? 1000
                                                    : kind < 5 ? 64 + kind
                                                               : 1 + kind % 31);
        // Any failed insert ends the program, leaving the transaction uncommitted.
        if (!query.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(query.lastError().text()));
            std::exit(1);
        }
    }
    query.exec(QStringLiteral("COMMIT"));
}

// Serves events until the widget has painted more than `before` times; the time it took.
double untilPainted(const PaintCounter& counter, int before, const QElapsedTimer& timer)
{
    // Serves events in slices of at most 5 ms and never returns if no new paint arrives. The time
    // is read from the caller's timer, so it includes everything since that timer started.
    while (counter.paints <= before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Only the notifier and settings are filled in; main adds the query models itself when the grid is
// opened.
OpenRequest request(Notifier& notifier, SettingsStore& settings, const SettingsFile& file)
{
    OpenRequest open;
    open.notifier = &notifier;
    open.settings = &settings;
    open.settingsFile = &file;
    return open;
}

}  // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept; otherwise the offscreen platform is
    // used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const Dm dm{QString()};
    QTemporaryDir folder;
    // Set before either HistoryDatabase below is opened.
    setProgramFolder(folder.path());
    bench::BenchDialogs notifier;
    SettingsStore settings;
    const SettingsFile settingsFile(folder.path());

    {
        // Filled through its own history object, which is destroyed at the end of the block, so
        // the timed open below starts on the full file.
        HistoryDatabase history;
        if (history.open(request(notifier, settings, settingsFile)).outcome !=
            OpenOutcome::Opened) {
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        fill(history.database());
        std::printf("filled %d outgoing rows in %.1f s\n", kRows, timer.elapsed() / 1000.0);
    }

    // Reset after the fill, so the fill's memory is left out of VmHWM where the kernel allows it.
    const bool peakReset = resetPeak();
    const long rssBefore = statusKb("VmRSS");
    const long hwmBefore = statusKb("VmHWM");

    QElapsedTimer timer;
    // One timer runs from building the window through opening, attaching and the first paint; the
    // three figures are cumulative.
    timer.start();
    QWidget window;
    window.setObjectName(QStringLiteral("Form1"));
    window.resize(749, 481);
    auto* layout = new QVBoxLayout(&window);
    auto* outgoinggrid = new QTableView(&window);
    auto* incominggrid = new QTableView(&window);
    layout->addWidget(outgoinggrid);
    layout->addWidget(incominggrid);
    QObject markers;
    auto* outgoingq = new QSqlQueryModel(&window);
    auto* incomingq = new QSqlQueryModel(&window);
    outgoinggrid->setModel(outgoingq);
    incominggrid->setModel(incomingq);

    HistoryDatabase history;
    OpenRequest open = request(notifier, settings, settingsFile);
    // The history's standing queries are set on these two models when it opens.
    open.outgoingq = outgoingq;
    open.incomingq = incomingq;
    if (history.open(open).outcome != OpenOutcome::Opened) {
        return 1;
    }
    const double opened = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    HistoryGrids grids(*outgoinggrid, *incominggrid, markers, notifier);
    grids.attach(history.outgoingq(), history.incomingq());
    const double attached = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    PaintCounter counter;
    // The filter goes on the viewport, where a table view paints its cells.
    outgoinggrid->viewport()->installEventFilter(&counter);
    window.show();
    // A before value of 0 waits for the first paint.
    const double firstPaint = untilPainted(counter, 0, timer);
    const long hwmOpen = statusKb("VmHWM");
    // QSqlQueryModel reports only the rows fetched so far, not the table's size.
    const int fetched = outgoingq->rowCount();

    std::printf("\nopening outgoinggrid over %d rows (lazy fetching)\n", kRows);
    std::printf("  database and standing queries open   %8.1f ms\n", opened);
    std::printf("  grid model and layout attached       %8.1f ms\n", attached);
    std::printf("  first paint of outgoinggrid          %8.1f ms\n", firstPaint);
    std::printf("  rows fetched for it                  %8d\n", fetched);
    std::printf("  VmRSS before                         %8ld kB\n", rssBefore);
    std::printf("  VmHWM at first paint                 %8ld kB%s\n", hwmOpen,
                peakReset ? "" : " (peak not reset: includes the fill)");
    std::printf("  peak growth while opening            %8ld kB\n", hwmOpen - hwmBefore);

    // Title clicks: "sent" has an index, "name" has none and is sorted in full.
    std::printf("\ntitle clicks, to the re-sorted first paint\n");
    // "sent" is clicked twice, so a repeated click on the same title is timed too.
    for (const char* field : {"sent", "sent", "name"}) {
        QElapsedTimer click;
        click.start();
        const int before = counter.paints;
        grids.titleClick(HistoryGrid::Outgoing,
                         grids.model(HistoryGrid::Outgoing)->section(QString::fromLatin1(field)));
        const double ms = untilPainted(counter, before, click);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        // From Qt 6.5 on, query() is called with the Disambiguated tag; older Qt versions use the
        // plain call below.
        const QString statement = outgoingq->query(Qt::Disambiguated).lastQuery();
#else
        const QString statement = outgoingq->query().lastQuery();
#endif
        std::printf("  %-6s %-46s %8.1f ms\n", field, qPrintable(statement), ms);
    }

    // What a grid that fetched everything would cost, for comparison only.
    QElapsedTimer all;
    all.start();
    QSqlQueryModel everything;
    // A separate model on the history's own connection, so the grid's model is left alone.
    everything.setQuery(QStringLiteral("select * from outgoing order by sent desc"),
                        history.outgoingq()->database());
    // Fetches until none are left, so all rows end up in memory, which the VmHWM reading below
    // reflects.
    while (everything.canFetchMore()) {
        everything.fetchMore();
    }
    const double allMs = static_cast<double>(all.nsecsElapsed()) / 1e6;
    const long hwmAll = statusKb("VmHWM");
    std::printf("\nfetching all %d rows instead (not what the grid does)\n", everything.rowCount());
    std::printf("  time                                 %8.1f ms\n", allMs);
    std::printf("  VmHWM                                %8ld kB\n", hwmAll);
    // max(1L, ...) keeps the ratio finite when fetching everything raised the peak by nothing. For
    // example, 2000 kB of lazy growth against 400000 kB gives 0.0050.
    std::printf("\nratios: first paint / fetch all = %.4f, peak growth lazy / fetch all = %.4f\n",
                firstPaint / allMs,
                static_cast<double>(hwmOpen - hwmBefore) /
                    static_cast<double>(std::max(1L, hwmAll - hwmBefore)));
    // Releases the fetched rows before main returns.
    everything.clear();
    return 0;
}
