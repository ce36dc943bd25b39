// The recipient list's file commands in the real window, through the scripted file dialogs.

#include "common/FormFixture.h"
#include "recipients/ListReader.h"
#include "recipients/RecipientFiles.h"
#include "recipients/ui/ListLoadProgress.h"
#include "recipients/ui/RecipientFileCommands.h"
#include "recipients/ui/RecipientList.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

using namespace zuvelo;

namespace {

// Fixture for the recipient list's file commands. The settings are the accepted terms plus
// hromadnesmschb=1, and each test starts on a running window.
class RecipientFiles : public test::FormFixture
{
protected:
    void SetUp() override
    {
        givenPlainSettings(QByteArray(acceptedTerms()) + "hromadnesmschb=1\r\n");
        makeForm();
        ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    }
    // The progress box shows at once, so a test can press its cancel button.
    void adjust(FormOptions& options) override
    {
        options.intervals.listProgress = std::chrono::milliseconds(0);
    }
    RecipientList& list() { return form->recipients(); }
    RecipientFileCommands& files() { return form->recipientFiles(); }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    // The window's events are served until the load or import has ended.
    void waitForLoad()
    {
        // A load or import may still be under way after its command returns. The loop quits on
        // loadEnded or after one minute. If the load had already ended, no loop runs. The ASSERT
        // fails if the minute ran out first.
        if (files().loading()) {
            QEventLoop loop;
            QObject::connect(&files(), &RecipientFileCommands::loadEnded, &loop, &QEventLoop::quit);
            QTimer::singleShot(std::chrono::minutes(1), &loop, &QEventLoop::quit);
            loop.exec();
        }
        ASSERT_FALSE(files().loading());
    }
    // Two items, the second unchecked: the list a refused or cancelled load must leave alone.
    QList<ListItem> givenTwoItems()
    {
        // add(name, phone) makes the item text "name = phone", as the expected items elsewhere
        // show.
        list().add(QStringLiteral("Jan Novák"), "601234567");
        list().add(QStringLiteral("Žofie"), "777000001");
        list().setChecked(1, false);
        // A copy of the items, compared later against what the list holds after a refused or
        // cancelled command.
        return list().items();
    }
};

// The text import format: one "name = phone" line per entry, ending in CR LF. For n = 2 this is
// "Zakaznik 0 = 601234567\r\nZakaznik 1 = 601234567\r\n".
QByteArray manyLines(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        bytes += "Zakaznik " + QByteArray::number(i) + " = 601234567\r\n";
    }
    return bytes;
}

QByteArray manyRecords(int n)
{
    QList<ListItem> items;
    for (int i = 0; i < n; ++i) {
        // Even indices are checked and odd ones unchecked, so item 0 is checked and item 1 is not.
        items.append({QStringLiteral("Zákazník %1 = 601234567").arg(i), i % 2 == 0});
    }
    return encodeRecipientList(items);
}

TEST_F(RecipientFiles, ASavedListLoadsWithItsCheckMarks)
{
    list().add(QStringLiteral("Jan Novák"), "601234567");
    list().add(QStringLiteral("Žofie"), "777000001");
    // An item with an empty name must also survive saving and loading.
    list().add("", "123");
    list().setChecked(1, false);
    const QList<ListItem> saved = list().items();

    dialogs.nextFileName(folder.file("seznam.sez"));
    trigger("uloitseznampjemc1");
    list().removeAll();
    dialogs.nextFileName(folder.file("seznam.sez"));
    trigger("nastseznampjemc1");
    waitForLoad();
    // The loaded list equals the saved one, check marks included.
    EXPECT_EQ(list().items(), saved);

    ASSERT_EQ(dialogs.fileRequests.size(), 2);
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, "sez");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "soubory seznam (*.sez)");
    // The first request has no folder. The second starts in the folder of the file chosen before.
    EXPECT_TRUE(dialogs.fileRequests[0].folder.isEmpty());
    EXPECT_EQ(dialogs.fileRequests[1].folder, folder.path());

    // An empty file loads as an empty list; a cancelled load keeps the list.
    folder.write("prazdny.sez", "");
    dialogs.nextFileName(folder.file("prazdny.sez"));
    trigger("nastseznampjemc1");
    waitForLoad();
    // Loading an empty file replaces the three saved items with an empty list.
    EXPECT_TRUE(list().items().isEmpty());
}

// A list written by another program: three records, the second unchecked, Czech names.
TEST_F(RecipientFiles, AListFromAnotherProgramLoadsAndSavesToTheSameBytes)
{
    // One record: byte 0 is the check mark, bytes 1–3 are reserved, bytes 4–7 are the text's UTF-8
    // length with the low byte first, then the text. For "Šárka = 777000002" the length is 19 (Š
    // and á take two bytes each), written as 0x13 0 0 0.
    const auto record = [](char check, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        QByteArray bytes("\0\xAA\xBB\xCC", 4);  // reserved bytes hold anything
        bytes[0] = check;
        const quint32 length = static_cast<quint32>(utf8.size());
        for (int i = 0; i < 4; ++i) {
            bytes.append(static_cast<char>((length >> (8 * i)) & 0xFF));
        }
        return bytes + utf8;
    };
    const QByteArray written = record(1, QStringLiteral("Jiří Černý = 601234567")) +
                               record(0, QStringLiteral("Šárka = 777000002")) +
                               record(1, QStringLiteral("Ůlehla = +420777000003"));
    folder.write("cizi.sez", written);
    dialogs.nextFileName(folder.file("cizi.sez"));
    trigger("nastseznampjemc1");
    waitForLoad();
    EXPECT_EQ(list().items(), QList<ListItem>({{QStringLiteral("Jiří Černý = 601234567"), true},
                                               {QStringLiteral("Šárka = 777000002"), false},
                                               {QStringLiteral("Ůlehla = +420777000003"), true}}));
    dialogs.nextFileName(folder.file("znovu.sez"));
    trigger("uloitseznampjemc1");
    // The same records; the reserved bytes are written as zeros.
    QByteArray expected = written;
    // Clears bytes 1–3 of each record and steps over it by 8 plus its length. Only byte 4 is read
    // as the length, which is enough because every text here is shorter than 256 bytes.
    for (qsizetype at = 0; at < expected.size();) {
        expected[at + 1] = expected[at + 2] = expected[at + 3] = '\0';
        const auto length = static_cast<unsigned char>(expected[at + 4]);
        at += 8 + length;
    }
    EXPECT_EQ(folder.read("znovu.sez"), expected);
}

TEST_F(RecipientFiles, AnExportedTextImportsWithChecksByNumberAndTwiceDoubles)
{
    list().add(QStringLiteral("Jan Novák"), "601234567");
    list().add(QStringLiteral("Žofie"), "7770");
    list().setChecked(0, false);
    dialogs.nextFileName(folder.file("seznam.txt"));
    trigger("exportcsv3");
    // Exported text starts with a byte-order mark and has one "name = phone" line per item ending
    // in CR LF. Check marks are not written.
    EXPECT_EQ(folder.read("seznam.txt"),
              QStringLiteral("\xFEFFJan Novák = 601234567\r\nŽofie = 7770\r\n").toUtf8());

    list().removeAll();
    // Importing twice appends the same two items again rather than replacing the list.
    for (int i = 0; i < 2; ++i) {
        dialogs.nextFileName(folder.file("seznam.txt"));
        trigger("importcsv1");
        waitForLoad();
    }
    const ListItem jan{QStringLiteral("Jan Novák = 601234567"), true};
    // After import the check mark follows the number. Jan (601234567) comes back checked although
    // he was exported unchecked, while the short 7770 comes back unchecked.
    const ListItem zofie{QStringLiteral("Žofie = 7770"), false};
    EXPECT_EQ(list().items(), QList<ListItem>({jan, zofie, jan, zofie}));
    EXPECT_EQ(dialogs.fileRequests.last().filter, "soubory txt (*.txt)");
}

TEST_F(RecipientFiles, AFileThatCannotBeReadOrWrittenShowsTheGeneralError)
{
    list().add("Jan", "601234567");
    // Saving into a missing folder and importing a missing file each give one error box.
    dialogs.nextFileName(folder.file("chybi/seznam.sez"));
    trigger("uloitseznampjemc1");
    dialogs.nextFileName(folder.file("neni.txt"));
    trigger("importcsv1");
    waitForLoad();
    ASSERT_EQ(notifier.boxes.size(), 2);
    for (const auto& box : notifier.boxes) {
        EXPECT_EQ(box.icon, BoxIcon::Error);
    }
    // The item added before is still the only one.
    EXPECT_EQ(list().count(), 1);
}

// Each refusal names the file in a Czech error box, and the list stays as it was.
TEST_F(RecipientFiles, AFileThatIsNoListOrTooLargeIsRefusedAndTheListStays)
{
    // With the Czech locale the limit is written as "100 000" with a non-breaking space, as in the
    // expected text. The default is reset at the end.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const QList<ListItem> before = givenTwoItems();
    QFile huge(folder.file("velky.txt"));
    // A 100 MB file. The refusal message states a 16 MB limit.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(100LL * 1024 * 1024));
    huge.close();
    const QString limit = QStringLiteral(
        "Seznam příjemců je příliš velký, lze načíst nejvýše 100\u00A0000 příjemců:");
    const struct
    {
        const char* action;
        const char* file;
        QByteArray bytes;  // none: the file is there already
        QString text;
    } rows[] = {
        {"nastseznampjemc1", "nul.sez", manyRecords(2) + QByteArray("\1\0\0\0\3\0\0\0a\0b", 11),
         QStringLiteral("Soubor není seznam příjemců, neobsahuje text:")},
        {"importcsv1", "program.txt",
         QByteArray("\x7F"
                    "ELF\2\1\1\0\0\0\0\0",
                    16) +
             manyLines(3),
         QStringLiteral("Soubor není seznam příjemců, neobsahuje text:")},
        {"nastseznampjemc1", "dlouhy.sez", manyRecords(ListReader::kMaxEntries + 1), limit},
        {"importcsv1", "dlouhy.txt", manyLines(ListReader::kMaxEntries + 1), limit},
        {"importcsv1",
         "velky.txt",
         {},
         QStringLiteral("Soubor je příliš velký, lze načíst nejvýše 16 MB:")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // velky.txt was already made above, so its empty bytes mean it is not rewritten.
        if (!row.bytes.isEmpty()) {
            folder.write(row.file, row.bytes);
        }
        notifier.boxes.clear();
        dialogs.nextFileName(folder.file(row.file));
        trigger(row.action);
        waitForLoad();
        EXPECT_EQ(list().items(), before);
        ASSERT_EQ(notifier.boxes.size(), 1);
        EXPECT_EQ(notifier.boxes[0].caption, QStringLiteral("chyba"));
        EXPECT_EQ(notifier.boxes[0].icon, BoxIcon::Error);
        // The text is the row's message, a space and the path in native separators.
        EXPECT_EQ(notifier.boxes[0].text,
                  row.text + ' ' + QDir::toNativeSeparators(folder.file(row.file)));
    }
    QLocale::setDefault(QLocale::c());
}

// Saving over the history or loading it as a list would destroy or misread it, and opening it
// anywhere but in the store drops the process's locks on it.
TEST_F(RecipientFiles, TheProgramsOwnFilesAreRefusedByEveryListCommand)
{
    const QList<ListItem> before = givenTwoItems();
    // smsgrids.ini is written so that it exists. odkaz.sez is a link to the history file.
    folder.write("smsgrids.ini", "[seznamf]\r\n");
    QFile::link(folder.file("zuvelo.db"), folder.file("odkaz.sez"));
    for (const char* action :
         {"uloitseznampjemc1", "nastseznampjemc1", "exportcsv3", "importcsv1"}) {
        // Four commands by four names make sixteen attempts. Each shows exactly one dm.text(92)
        // box, leaves the file's bytes or absence unchanged, and keeps the list.
        for (const char* name : {"zuvelo.db", "zuvelo.db-wal", "smsgrids.ini", "odkaz.sez"}) {
            SCOPED_TRACE(std::string(action) + ' ' + name);
            const QByteArray bytes = folder.exists(name) ? folder.read(name) : QByteArray();
            notifier.boxes.clear();
            dialogs.nextFileName(folder.file(name));
            trigger(action);
            waitForLoad();
            ASSERT_EQ(notifier.boxes.size(), 1);
            EXPECT_EQ(notifier.boxes[0].text,
                      dm.text(92) + ' ' + QDir::toNativeSeparators(folder.file(name)));
            EXPECT_EQ(folder.exists(name) ? folder.read(name) : QByteArray(), bytes);
            EXPECT_EQ(list().items(), before);
        }
    }
}

TEST_F(RecipientFiles, ACancelledLoadOrImportLeavesTheListAsItWas)
{
    const QList<ListItem> before = givenTwoItems();
    // Exactly kMaxEntries entries, which is the most a file may hold, so neither file is refused.
    folder.write("velky.sez", manyRecords(ListReader::kMaxEntries));
    folder.write("velky.txt", manyLines(ListReader::kMaxEntries));
    for (const auto& [action, file] :
         {std::pair{"nastseznampjemc1", "velky.sez"}, std::pair{"importcsv1", "velky.txt"}}) {
        SCOPED_TRACE(file);
        dialogs.nextFileName(folder.file(file));
        trigger(action);
        // With the zero interval from adjust, the progress box exists and is visible straight
        // after the trigger.
        ListLoadProgress* progress = files().progress();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->isVisible());
        // Pressed before the window took anything from the read: whatever the thread got
        // meanwhile stays out of the list.
        progress->cancelButton()->click();
        // The box hides as soon as cancel is pressed, before the load has ended.
        EXPECT_FALSE(progress->isVisible());
        waitForLoad();
        // Once the load has ended, the progress box is gone.
        EXPECT_EQ(files().progress(), nullptr);
        EXPECT_EQ(list().items(), before);
    }
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(RecipientFiles, ABigListLoadsWhileTheWindowGoesOn)
{
    givenTwoItems();
    folder.write("velky.sez", manyRecords(ListReader::kMaxEntries));
    dialogs.nextFileName(folder.file("velky.sez"));
    trigger("nastseznampjemc1");
    // The command returned with the read under way; the window's loop serves events meanwhile.
    EXPECT_TRUE(files().loading());
    EXPECT_EQ(list().count(), 2);
    bool loadingWhenServed = false;
    // This timer can only fire inside waitForLoad's event loop. Recording loading there shows that
    // the window served events while the read was still running.
    QTimer::singleShot(0, form.get(), [&] { loadingWhenServed = files().loading(); });
    waitForLoad();
    EXPECT_TRUE(loadingWhenServed);
    // The load replaces the two items with every record read.
    ASSERT_EQ(list().count(), ListReader::kMaxEntries);
    EXPECT_EQ(list().itemText(ListReader::kMaxEntries - 1),
              QStringLiteral("Zákazník 99999 = 601234567"));
    EXPECT_TRUE(list().isChecked(0));
    // The check marks alternate as manyRecords wrote them.
    EXPECT_FALSE(list().isChecked(1));
    EXPECT_EQ(files().progress(), nullptr);
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

// Closing the window during a load ends the program at once; what was read is dropped.
TEST_F(RecipientFiles, ClosingDuringALoadEndsTheProgramAndDropsTheList)
{
    const QList<ListItem> before = givenTwoItems();
    folder.write("velky.sez", manyRecords(ListReader::kMaxEntries));
    dialogs.nextFileName(folder.file("velky.sez"));
    trigger("nastseznampjemc1");
    ASSERT_TRUE(files().loading());
    form->close();
    settle();
    // The close asks the program to quit once and does not call exit.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(exits, 0);
    waitForLoad();
    // After the read ends, nothing it produced is in the list.
    EXPECT_EQ(list().items(), before);
    form.reset();  // a load still under way would be stopped and waited for here
}

}  // namespace
