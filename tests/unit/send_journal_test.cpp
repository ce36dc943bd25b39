// The journal of messages in flight: its file as written and as a crash or a disk may leave it,
// and how its records reach the history.

#include "common/HistoryFixture.h"
#include "common/TestFolder.h"
#include "store/JournalRecovery.h"
#include "store/SendJournal.h"
#include "util/Error.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace zuvelo::test {
namespace {

// Carries milliseconds on purpose: the journal keeps whole seconds, so reading back gives this
// time 250 ms earlier, as the checks below expect.
const QDateTime kAt(QDate(2026, 12, 1), QTime(9, 30, 15, 250));

// Builds the row an accepted message would get; its price 1.1 and credit 98.9 are what later
// checks read back, and only the message id varies.
historytables::SentRow acceptedRow(const QString& messageid)
{
    return {"Jan",     "777123456", "Hotovo", QDateTime(QDate(2026, 12, 1), QTime(9, 30, 16)),
            messageid, 1.1,         98.9,     1000};
}

// Points every journal at one file inside the test's own TestFolder; bytes() reads that file raw
// so tests can inspect or damage it.
class JournalTest : public ::testing::Test
{
protected:
    QString path() const { return m_folder.file("zuvelo.journal"); }
    QByteArray bytes() const { return m_folder.read("zuvelo.journal"); }

    TestFolder m_folder;
};

TEST_F(JournalTest, RecordsSurviveUntilClearedAndAnEmptyJournalLeavesNoFile)
{
    qint64 first = 0;
    qint64 second = 0;
    {
        SendJournal journal(path());
        first = journal.add("Jan", "777123456", "Hotovo", kAt);
        second = journal.add("", "777000002", "Dva\r\nřádky", kAt.addSecs(1));
        journal.accept(second, acceptedRow("m-2"));
        EXPECT_TRUE(QFile::exists(path()));
        // Masking with 0x0077 keeps only the group and other permission bits, so the file must be
        // readable and writable by its owner alone.
        EXPECT_EQ(QFile::permissions(path()) & 0x0077, QFileDevice::Permissions());
    }
    SendJournal reread(path());
    EXPECT_TRUE(reread.problem().isEmpty());
    const auto records = reread.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, first);
    EXPECT_FALSE(records[0].accepted);
    EXPECT_EQ(records[0].at, kAt.addMSecs(-250));  // whole seconds
    EXPECT_EQ(records[1].sms, "Dva\r\nřádky");
    EXPECT_TRUE(records[1].accepted);
    EXPECT_EQ(records[1].row.messageid, "m-2");
    EXPECT_DOUBLE_EQ(records[1].row.price.toDouble(), 1.1);

    const qint64 third = reread.add("Eva", "777000003", "Tři", kAt);
    EXPECT_GT(third, second);  // ids are never reused
    for (const qint64 id : {first, second, third}) {
        reread.clear(id);
    }
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(JournalTest, DamagedFilesGiveTheirCompleteRecordsAndSayWhatWasSkipped)
{
    {
        SendJournal journal(path());
        journal.add("A", "777000001", "jedna", kAt);
        journal.add("B", "777000002", "dva", kAt);
    }
    const QByteArray whole = bytes();
    // Records are one per line, so firstEnd is the offset where the second record starts.
    const qsizetype firstEnd = whole.indexOf('\n') + 1;
    QByteArray corrupted = whole;
    // Changes the byte 20 bytes into the second record to a letter it cannot already be, so the
    // line always differs from what was written.
    corrupted[firstEnd + 20] = corrupted[firstEnd + 20] == 'x' ? 'y' : 'x';
    // Each row gives the file content, how many records must survive it and whether a problem must
    // be reported; a clean cut after a full line counts as no problem, while a partial or
    // unreadable line does.
    const struct
    {
        const char* name;
        QByteArray content;
        std::size_t records;
        bool problem;
    } rows[] = {
        {"Empty", "", 0, false},
        {"CutInTheSecondRecord", whole.left(whole.size() - 10), 1, true},
        {"CutAfterTheFirstLine", whole.left(firstEnd), 1, false},
        {"SecondLineDamaged", corrupted, 1, true},
        {"Garbage", QByteArray(3000, '\x01') + "\n\xff\xfe{}\n", 0, true},
        {"GarbageThenARecord", "nonsense\n" + whole.mid(firstEnd), 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_folder.write("zuvelo.journal", row.content);
        SendJournal journal(path());
        EXPECT_EQ(journal.records().size(), row.records);
        EXPECT_EQ(!journal.problem().isEmpty(), row.problem) << journal.problem().toStdString();
        // A damaged journal takes new records all the same.
        const qint64 id = journal.add("C", "777000003", "tři", kAt);
        EXPECT_EQ(journal.records().size(), row.records + 1);
        journal.clear(id);
    }
}

TEST_F(JournalTest, AJournalThatCannotBeWrittenRefusesTheRecord)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("zuvelo.journal"));  // a folder where the file goes
    SendJournal journal(path());
    EXPECT_FALSE(journal.problem().isEmpty());
    // Even with the problem known at opening, adding must throw rather than keep a record it
    // cannot store, and nothing is held in memory afterwards.
    EXPECT_THROW(journal.add("A", "777000001", "jedna", kAt), Error);
    EXPECT_TRUE(journal.records().empty());
}

TEST_F(JournalTest, RecordsThatStayDoNotLetTheFileGrow)
{
    SendJournal journal(path());
    const qint64 stuck = journal.add("A", "777000001", "zůstává", kAt);
    journal.accept(stuck, acceptedRow("m-1"));
    // 500 add-and-clear cycles next to one record that stays; a file that only grew would pass 80
    // lines long before the end, so clearing has to shrink it.
    for (int i = 0; i < 500; ++i) {
        journal.clear(journal.add("B", "777000002", "prošla", kAt));
    }
    EXPECT_LT(bytes().count('\n'), 80);
    // Reopening shows the shrunk file still holds the lasting accepted record intact.
    SendJournal reread(path());
    ASSERT_EQ(reread.records().size(), 1u);
    EXPECT_EQ(reread.records()[0].row.messageid, "m-1");
}

class JournalRecoveryTest : public JournalTest
{
protected:
    JournalRecoveryTest() : m_history(m_folder.file("zuvelo.db")) {}

    HistoryFixture m_history;
};

TEST_F(JournalRecoveryTest, EachMessageEndsWithExactlyOneRow)
{
    SendJournal journal(path());
    journal.add("Jan", "777000001", "nevíme", kAt);  // died in flight
    journal.accept(journal.add("Eva", "777000002", "přijato", kAt), acceptedRow("m-2"));
    journal.accept(journal.add("Ota", "777000003", "už je", kAt), acceptedRow("m-3"));
    m_history.addOutgoing("m-3");  // written just before the program ended

    // Returns the number of rows written: the unaccepted record and m-2, while m-3 is found
    // already in the history and skipped, leaving three rows in all.
    EXPECT_EQ(writeJournalToHistory(journal, m_history.db(), "výsledek odeslání není znám"), 2);
    EXPECT_TRUE(journal.records().empty());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(m_history.count("outgoing"), 3);

    QSqlQuery query(m_history.db());
    ASSERT_TRUE(
        query.exec("select name, status, messageid, description, sent from outgoing "
                   "where phone='777000001'"));
    ASSERT_TRUE(query.next());
    // The record that never got an answer is written with status 1000, no message id, the given
    // description and its journal time.
    EXPECT_EQ(query.value(1).toInt(), 1000);
    EXPECT_TRUE(query.value(2).isNull());
    EXPECT_EQ(query.value(3).toString(), "výsledek odeslání není znám");
    EXPECT_EQ(query.value(4).toDateTime(), kAt.addMSecs(-250));
    const auto accepted = m_history.row("outgoing", "m-2");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->value("name").toString(), "Eva");
    EXPECT_DOUBLE_EQ(accepted->value("credit").toDouble(), 98.9);

    // A crash between the row and the clearing: the next start writes nothing twice.
    SendJournal again(path());
    // The same unanswered record again: it must match the row already written and add nothing.
    again.add("Jan", "777000001", "nevíme", kAt);
    EXPECT_EQ(writeJournalToHistory(again, m_history.db(), "výsledek odeslání není znám"), 0);
    EXPECT_EQ(m_history.count("outgoing"), 3);
}

TEST_F(JournalRecoveryTest, AHistoryThatCannotBeWrittenKeepsTheRecords)
{
    SendJournal journal(path());
    journal.accept(journal.add("Eva", "777000002", "přijato", kAt), acceptedRow("m-2"));
    // Removing the table makes the write fail, so it must throw and leave both the in-memory
    // records and the file untouched.
    m_history.exec("drop table outgoing");
    EXPECT_THROW(writeJournalToHistory(journal, m_history.db(), "?"), Error);
    EXPECT_EQ(journal.records().size(), 1u);
    EXPECT_EQ(SendJournal(path()).records().size(), 1u);
}

}  // namespace
}  // namespace zuvelo::test
