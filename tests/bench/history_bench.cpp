// The history's csv export of 100,000 rows against sqlite3 -csv writing the same rows, and the
// conversation search over 1,000,000 rows. Prints figures only.
// Usage: bench_history [export rows=100000] [search rows=1000000]

#include "common/HistoryFixture.h"
#include "common/TestFolder.h"
#include "history/ExportRows.h"
#include "history/HistoryFiles.h"
#include "history/HistoryViewText.h"
#include "history/ValueLine.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>

using namespace zuvelo;

namespace {

// The one statement both exports run, so the csv export and sqlite3 -csv write the same rows in
// the same order, the latest sent first.
const QString kStatement = QStringLiteral("select * from outgoing order by sent desc");

// Inserts the rows numbered from to to-1 in one transaction, so the inserts commit together rather
// than one by one. A second call continues the numbering and adds rows to those already there;
// when from is not below to, only begin and commit run.
void fill(const QSqlDatabase& db, int from, int to)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("begin"));
    query.prepare(QStringLiteral(
        "insert into outgoing(name,phone,sms,sent,messageid,price,credit,status,description) "
        "values(:n,:p,:s,:t,:m,1.21,:c,1,'doručeno')"));
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = from; i < to; ++i) {
        // Names repeat every 5000 rows: row 12345 gets "Zákazník 2345".
        query.bindValue(QStringLiteral(":n"), QStringLiteral("Zákazník %1").arg(i % 5000));
        // The phone is i % 100000, padded to eight digits, after "+420 7": row 12345 gets "+420
        // 700012345", which holds the number the conversation search looks for.
        query.bindValue(QStringLiteral(":p"),
                        QStringLiteral("+420 7%1").arg(i % 100000, 8, 10, QLatin1Char('0')));
        query.bindValue(QStringLiteral(":s"),
                        QStringLiteral("Dobrý den, zakázka č. %1 je hotová; můžete si ji "
                                       "vyzvednout.")
                            .arg(i));
        // Sent times are one minute apart from the fixed base, so ordering by sent desc returns
        // the rows from the highest i down.
        query.bindValue(QStringLiteral(":t"), base.addSecs(static_cast<qint64>(i) * 60));
        // The message id is "71" followed by i padded to eight digits, so ids differ for every row
        // below 100,000,000.
        query.bindValue(QStringLiteral(":m"), QStringLiteral("71%1").arg(i, 8, 10, QChar('0')));
        // The credit falls by the fixed price of 1.21 with each row.
        query.bindValue(QStringLiteral(":c"), 100000 - i * 1.21);
        query.exec();
    }
    query.exec(QStringLiteral("commit"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // std::atoi gives 0 for an argument that is not a number.
    const int exportCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int searchRows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    test::TestFolder folder;
    Dm dm(folder.path() + QStringLiteral("lng"));
    test::HistoryFixture history(folder.file(QStringLiteral("zuvelo.db")));
    // Only the export rows go in at first, so the export timings cover exactly exportCount rows.
    fill(history.db(), 0, exportCount);

    QElapsedTimer timer;
    timer.start();
    const QString ours = folder.file(QStringLiteral("export.csv"));
    // exportRows passes each formatted row to the line callback that writeExportFile hands it, so
    // the time includes writing the file.
    writeExportFile(ours, [&](const std::function<void(const QString&)>& line) {
        exportRows(history.db(), kStatement, line);
    });
    const double oursMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    QProcess sqlite;
    // sqlite3's output also goes to a file, so both timings include writing to disk.
    sqlite.setStandardOutputFile(folder.file(QStringLiteral("sqlite.csv")));
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-csv"), history.fileName(), kStatement});
    // Waits up to 600,000 ms; a sqlite3 that cannot start, times out or exits with a non-zero code
    // counts as not run.
    const bool ran = sqlite.waitForFinished(600000) && sqlite.exitCode() == 0;
    const double sqliteMs = timer.nsecsElapsed() / 1e6;

    std::printf("export of %d rows: %.0f ms (%.1f MB)\n", exportCount, oursMs,
                QFileInfo(ours).size() / 1e6);
    if (ran) {
        std::printf("sqlite3 -csv, same rows: %.0f ms; ratio export/sqlite3: %.2f\n", sqliteMs,
                    oursMs / sqliteMs);
    } else {
        std::printf("sqlite3 -csv could not be run (is the sqlite3 package installed?)\n");
    }

    // The parts apart: reading the rows, and reading and formatting them.
    timer.restart();
    // Only non-null values of the first 12 columns are counted, so that every value read is used.
    qint64 touched = 0;
    historytables::forEachRow(history.db(), kStatement, [&](const QSqlQuery& row) {
        for (int i = 0; i < 12; ++i) {
            touched += row.value(i).isNull() ? 0 : 1;
        }
    });
    const double readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    qint64 characters = 0;
    {
        // ValueLine lives in its own scope, so its destruction is timed along with the formatting.
        ValueLine valueLine;
        historytables::forEachRow(history.db(), kStatement, [&](const QSqlQuery& row) {
            characters += valueLine(row).size();
        });
    }
    const double formatMs = timer.nsecsElapsed() / 1e6;
    std::printf("  through Qt Sql instead: reading the rows %.0f ms, with formatting %.0f ms\n",
                readMs, formatMs);

    // Adds the rows from exportCount up to searchRows, so the table ends with searchRows rows;
    // when searchRows is not above exportCount, nothing is added.
    fill(history.db(), exportCount, searchRows);
    timer.restart();
    // With the default counts, rows 12345, 112345 and so on up to 912345 carry this number: ten
    // rows in a million.
    const QStringList lines = conversationLines(history.db(), QStringLiteral("700012345"));
    const double searchMs = timer.nsecsElapsed() / 1e6;
    std::printf("conversation search over %d rows: %.0f ms, %lld lines\n", searchRows, searchMs,
                static_cast<long long>(lines.size()));
    // Column 3 of an explain query plan row is its detail text. Here it shows how SQLite runs a
    // like with a leading wildcard.
    QSqlQuery plan(history.db());
    plan.exec(
        QStringLiteral("explain query plan select * from outgoing where phone like "
                       "'%700012345%' order by sent"));
    while (plan.next()) {
        std::printf("  plan: %s\n", qPrintable(plan.value(3).toString()));
    }
    return 0;
}
