// The recipient picker over a customer register: opening it with every row held, against the
// same statement in sqlite3; select-all with its records, a title click's sort, and the
// refusal of a register over the picker's limit. Prints figures only.
// Usage: bench_picker [rows=100000] [refused rows=1000000]

#include "common/TestFolder.h"
#include "recipients/ui/Tseznamf.h"
#include "store/HistoryTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>

using namespace zuvelo;

namespace {

// Rebuilds zakaznici with the given number of rows through a connection named "fill". The
// connection is closed and removed before returning, so main's default connection sees only the
// finished file.
void fill(const QString& file, int rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(file);
    db.open();
    {
        QSqlQuery query(db);
        // The table is dropped first, so the second fill replaces the rows rather than adding to
        // them.
        query.exec(QStringLiteral("drop table if exists zakaznici"));
        query.exec(QStringLiteral("create table zakaznici(jmeno text, telefon text, mobil text)"));
        // Names with the shop's letters, numbers with spaces as the host keeps them.
        query.exec(QStringLiteral(
                       "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                       "insert into zakaznici select substr('AČDŘSŠZŽ', i%8+1, 1)||'ák "
                       "'||i, '777 '||(100000+i), '' from n")
                       .arg(rows));
    }
    db.close();
    // The handle is dropped before removeDatabase, because Qt removes a connection only when no
    // QSqlDatabase still refers to it.
    db = {};
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// Times the open, the show and one pass of events. held receives what open returns.
double openMs(const QSqlDatabase& db, Tseznamf& picker, bool* held)
{
    QElapsedTimer timer;
    timer.start();
    *held = picker.open(db, historytables::recipientSourceStatement(
                                historytables::RecipientSource::CustomersPhone));
    picker.show();
    QApplication::processEvents();  // the first paint
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int refusedRows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    test::TestFolder folder;
    const QString file = folder.file(QStringLiteral("zuvelo.db"));
    fill(file, rows);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(file);
    db.open();
    const QString statement =
        historytables::recipientSourceStatement(historytables::RecipientSource::CustomersPhone);

    bool ascending = false;
    bool held = false;
    double ours = 0;
    {
        // The picker lives in its own scope, so it is destroyed before sqlite3 runs.
        Tseznamf picker(ascending);
        ours = openMs(db, picker, &held);
        QElapsedTimer timer;
        timer.start();
        // Selects every row, then times collecting the records of that selection.
        picker.grid()->selectAll();
        const qsizetype picked = picker.selectedRecords().size();
        const double selectMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        // A title click on column 0, the sort that is timed.
        picker.seznamjvdbgridTitleClick(0);
        const double sortMs = timer.nsecsElapsed() / 1e6;
        std::printf("picker over %d rows: open and first paint %.0f ms (%s)\n", rows, ours,
                    held ? "all rows held" : "refused");
        std::printf("  select-all and its %lld records %.0f ms; title click sort %.0f ms\n",
                    static_cast<long long>(picked), selectMs, sortMs);
    }

    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    // sqlite3's output is thrown away; only its time counts.
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    // The same statement in sqlite3's default output mode.
    sqlite.start(QStringLiteral("sqlite3"), {file, statement});
    // Waits up to 600,000 ms; a failure to start, a timeout or a non-zero exit counts as not run.
    const bool ran = sqlite.waitForFinished(600000) && sqlite.exitCode() == 0;
    const double sqliteMs = timer.nsecsElapsed() / 1e6;
    if (ran) {
        // The ratio uses the time of the first open, with first paint.
        std::printf("sqlite3, same statement: %.0f ms; ratio picker/sqlite3: %.2f\n", sqliteMs,
                    ours / sqliteMs);
    } else {
        std::printf("sqlite3 could not be run (is the sqlite3 package installed?)\n");
    }

    // The connection is closed while fill drops and recreates the table, then opened again on the
    // larger register.
    db.close();
    fill(file, refusedRows);
    db.open();
    {
        Tseznamf picker(ascending);
        // The same timed open over refusedRows rows; held is overwritten with that open's answer.
        const double refusedMs = openMs(db, picker, &held);
        std::printf("picker over %d rows: %s after %.0f ms (limit %lld)\n", refusedRows,
                    held ? "held" : "refused", refusedMs,
                    static_cast<long long>(Tseznamf::kMostRows));
    }
    return 0;
}
