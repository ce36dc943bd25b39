// Every file dialog of the window, the real one, opened and cancelled in the program folder:
// afterwards the process still holds its locks on the history file, so a second process that
// reads the history leaves the write-ahead log alone and sees what the program writes later.

#include "common/FormFixture.h"
#include "history/ui/HistoryGrids.h"
#include "recipients/ui/RecipientList.h"
#include "store/HistoryTables.h"
#include "widgets/WidgetDialogs.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace zuvelo;

namespace {

// The scripted dialogs, but the file dialogs are the window's real ones.
class RealFileDialogs final : public Dialogs
{
public:
    // Keeps only a reference to the scripted dialogs, so they must outlive this object. The
    // fixture's dialogs member is constructed before m_real and satisfies this.
    explicit RealFileDialogs(test::ScriptedDialogs& scripted) : m_scripted(scripted) {}

    void message(const QString& caption, const QString& text, BoxIcon icon) override
    {
        m_scripted.message(caption, text, icon);
    }
    bool question(const QString& caption, const QString& text) override
    {
        return m_scripted.question(caption, text);
    }
    void statusText(int panel, const QString& text) override { m_scripted.statusText(panel, text); }
    void balloon(const QString& title, const QString& text) override
    {
        m_scripted.balloon(title, text);
    }
    std::optional<Credentials> ask(const QString& database, const QString& user,
                                   const QString& password) override
    {
        return m_scripted.ask(database, user, password);
    }
    std::optional<QColor> pickColor(const QColor& initial, QWidget* parent) override
    {
        return m_scripted.pickColor(initial, parent);
    }
    bool runColumnChooser(ColumnChooserDialog& dialog) override
    {
        return m_scripted.runColumnChooser(dialog);
    }
    void runModal(QDialog& dialog) override { m_scripted.runModal(dialog); }
    // Only the two file-name requests go to the window's real dialogs. Every other call is
    // forwarded to the scripted ones.
    QString openFileName(const FileDialogRequest& request) override
    {
        return m_real.openFileName(request);
    }
    QString saveFileName(const FileDialogRequest& request) override
    {
        return m_real.saveFileName(request);
    }

private:
    test::ScriptedDialogs& m_scripted;
    // Built with no parent and no panels. Only openFileName and saveFileName are ever called on
    // it.
    WidgetDialogs m_real{nullptr, nullptr, nullptr, nullptr};
};

class FileDialogs : public test::FormFixture
{
protected:
    // Makes the form take this wrapper as its dialogs, so its file commands open real
    // QFileDialogs.
    void adjust(FormOptions& options) override { options.dialogs = &m_real; }

    void SetUp() override
    {
        // The second process is the sqlite3 command found on PATH. Without it the test is skipped
        // before any folder change, which leaves m_previousFolder empty.
        m_sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (m_sqlite.isEmpty()) {
            GTEST_SKIP() << "needs the sqlite3 command as the second process";
        }
        // The dialogs whose folder is the last one used start in the working folder.
        m_previousFolder = QDir::currentPath();
        // TearDown switches back to the saved folder.
        QDir::setCurrent(folder.path());
        // Terms accepted, plus the bulk option hromadnesmschb set.
        givenPlainSettings(QByteArray(acceptedTerms()) + "hromadnesmschb=1\r\n");
        makeForm();
        ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
        // Something in every grid and the list, or the commands open no dialog.
        addOutgoing(QStringLiteral("první"));
        // The incoming row goes straight into the form's history database. The two grids are
        // reopened so they show the new rows.
        historytables::IncomingRow incoming;
        incoming.messageid = QStringLiteral("in1");
        incoming.sender = QStringLiteral("+420601234567");
        incoming.sms = QStringLiteral("díky");
        incoming.sent_at = QDateTime::currentDateTime();
        historytables::insertIncoming(form->history().database(), incoming);
        form->grids().reopen(HistoryGrid::Outgoing);
        form->grids().reopen(HistoryGrid::Incoming);
        form->recipients().add(QStringLiteral("Jan Novák"), "601234567");
        // Files of the kinds the recipient-list commands use, so the folder the dialogs show has
        // entries to list.
        folder.write("seznam.txt", "Jan = 601234567\r\n");
        folder.write("seznam.sez", "");
    }
    void TearDown() override
    {
        // Empty when SetUp skipped before saving a folder; then there is nothing to restore.
        if (!m_previousFolder.isEmpty()) {
            QDir::setCurrent(m_previousFolder);
        }
    }

    // Writes through the form's own history connection. The text doubles as the message id, and
    // the status is fixed at 1000.
    void addOutgoing(const QString& sms)
    {
        historytables::SentRow row;
        row.name = QStringLiteral("Jan Novák");
        row.phone = QStringLiteral("601234567");
        row.sms = sms;
        row.sent = QDateTime::currentDateTime();
        row.messageid = sms;
        row.status = 1000;
        historytables::insertSent(form->history().database(), row);
    }

    // Opens the action's dialog and cancels it once it has shown the folder's files.
    void openAndCancel(const char* action)
    {
        // seen records that a file dialog appeared; loaded records that its model reported the
        // folder read.
        bool seen = false;
        bool loaded = false;
        QTimer poll;
        QElapsedTimer shown;
        poll.setInterval(20);
        // trigger() runs the dialog's modal loop and blocks, so this timer, firing every 20 ms
        // inside that loop, is what finds and closes the dialog.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            if (!seen) {
                seen = true;
                shown.start();
                // The folder is read, with each file's icon and type, on the model's own thread.
                if (auto* model = dialog->findChild<QFileSystemModel*>()) {
                    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                                     [&loaded] { loaded = true; });
                }
                // Pointing the dialog at the test folder makes the model read it, which emits
                // directoryLoaded.
                dialog->setDirectory(folder.path());
            }
            // Cancels 300 ms after the folder is loaded, or after 2 s whether or not it loaded, so
            // a model that never signals cannot hang the test.
            if ((loaded && shown.elapsed() > 300) || shown.elapsed() > 2000) {
                dialog->reject();
            }
        });
        poll.start();
        // Returns only after the timer has rejected the dialog, or at once if the action opened
        // none.
        child<QAction>(action)->trigger();
        poll.stop();
        // seen still false means the action returned without opening a file dialog.
        EXPECT_TRUE(seen) << action;
    }

    // Lines of the kernel's lock table held by this process on the file.
    static int locksHeld(const QString& path)
    {
        // The file's inode is what the lock table names. A missing file counts as no locks.
        struct stat info = {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
            return 0;
        }
        // An unreadable lock table gives -1, which fails the greater-than-zero checks just as no
        // locks would.
        QFile table(QStringLiteral("/proc/locks"));
        if (!table.open(QIODevice::ReadOnly)) {
            return -1;
        }
        const QByteArray pid = QByteArray::number(::getpid());
        // In a lock-table line the fifth field is the owner's pid and the sixth is device:inode.
        // For inode 5678 the suffix :5678 matches a field such as 08:01:5678.
        const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(info.st_ino));
        int held = 0;
        for (const QByteArray& line : table.readAll().split('\n')) {
            // simplified() collapses the runs of spaces between columns, so splitting on one space
            // yields the fields.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 6 && fields[4] == pid && fields[5].endsWith(inode)) {
                ++held;
            }
        }
        return held;
    }

    // What a second process reads of the history.
    QString secondReader(const QString& statement) const
    {
        // Runs sqlite3 on the history file with one statement and returns its trimmed output. A
        // hang beyond 10 s or a non-zero exit code fails the test.
        QProcess reader;
        reader.start(m_sqlite, {folder.file("zuvelo.db"), statement});
        EXPECT_TRUE(reader.waitForFinished(10000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }

    RealFileDialogs m_real{dialogs};
    QString m_sqlite;
    QString m_previousFolder;
};

TEST_F(FileDialogs, NoDialogTakesTheHistoryFilesLocks)
{
    // Precondition: before any dialog opens, the process already holds at least one lock on the
    // shared-memory file.
    ASSERT_GT(locksHeld(folder.file("zuvelo.db-shm")), 0);
    // Actions on both history grids and the recipient list, opened and cancelled in turn.
    for (const char* action : {"exportcsv1", "exportcsv2", "nastseznampjemc1", "uloitseznampjemc1",
                               "exportcsv3", "importcsv1"}) {
        openAndCancel(action);
        EXPECT_GT(locksHeld(folder.file("zuvelo.db-shm")), 0) << "after " << action;
    }

    // A separate process sees the row written in SetUp.
    EXPECT_EQ(secondReader(QStringLiteral("select count(*) from outgoing")), "1");
    // Both side files are still there after the second process has closed the database.
    EXPECT_TRUE(folder.exists("zuvelo.db-wal"));
    EXPECT_TRUE(folder.exists("zuvelo.db-shm"));
    // A row written after the reader's first run shows up in its next run, in id order.
    addOutgoing(QStringLiteral("druhá"));
    EXPECT_EQ(secondReader(QStringLiteral("select sms from outgoing order by id")),
              QStringLiteral("první\ndruhá"));
    // The file still passes SQLite's integrity check after both processes have used it.
    EXPECT_EQ(secondReader(QStringLiteral("pragma integrity_check")), "ok");
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

}  // namespace
