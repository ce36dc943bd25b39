// The recipient list's file commands in the real window, through the scripted file dialogs.

#include "common/FormFixture.h"
#include "recipients/ui/RecipientFileCommands.h"
#include "recipients/ui/RecipientList.h"

#include <QAction>
#include <QCoreApplication>

using namespace zuvelo;

namespace {

class RecipientFiles : public test::FormFixture
{
protected:
    void SetUp() override
    {
        givenPlainSettings(QByteArray(acceptedTerms()) + "hromadnesmschb=1\r\n");
        makeForm();
        ASSERT_EQ(form->FormCreate(), TForm1::Outcome::Run);
    }
    RecipientList& list() { return form->recipients(); }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
};

TEST_F(RecipientFiles, ASavedListLoadsWithItsCheckMarks)
{
    list().add(QStringLiteral("Jan Novák"), "601234567");
    list().add(QStringLiteral("Žofie"), "777000001");
    list().add("", "123");
    list().setChecked(1, false);
    const QList<ListItem> saved = list().items();

    dialogs.nextFileName(folder.file("seznam.sez"));
    trigger("uloitseznampjemc1");
    list().removeAll();
    dialogs.nextFileName(folder.file("seznam.sez"));
    trigger("nastseznampjemc1");
    EXPECT_EQ(list().items(), saved);

    ASSERT_EQ(dialogs.fileRequests.size(), 2);
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, "sez");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "soubory seznam (*.sez)");
    EXPECT_TRUE(dialogs.fileRequests[0].folder.isEmpty());
    EXPECT_EQ(dialogs.fileRequests[1].folder, QCoreApplication::applicationDirPath());

    // An empty file loads as an empty list; a cancelled load keeps the list.
    folder.write("prazdny.sez", "");
    dialogs.nextFileName(folder.file("prazdny.sez"));
    trigger("nastseznampjemc1");
    EXPECT_TRUE(list().items().isEmpty());
}

// A list written by another program: three records, the second unchecked, Czech names.
TEST_F(RecipientFiles, AListFromAnotherProgramLoadsAndSavesToTheSameBytes)
{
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
    EXPECT_EQ(list().items(), QList<ListItem>({{QStringLiteral("Jiří Černý = 601234567"), true},
                                               {QStringLiteral("Šárka = 777000002"), false},
                                               {QStringLiteral("Ůlehla = +420777000003"), true}}));
    dialogs.nextFileName(folder.file("znovu.sez"));
    trigger("uloitseznampjemc1");
    // The same records; the reserved bytes are written as zeros.
    QByteArray expected = written;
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
    EXPECT_EQ(folder.read("seznam.txt"),
              QStringLiteral("\xFEFFJan Novák = 601234567\r\nŽofie = 7770\r\n").toUtf8());

    list().removeAll();
    for (int i = 0; i < 2; ++i) {
        dialogs.nextFileName(folder.file("seznam.txt"));
        trigger("importcsv1");
    }
    const ListItem jan{QStringLiteral("Jan Novák = 601234567"), true};
    const ListItem zofie{QStringLiteral("Žofie = 7770"), false};
    EXPECT_EQ(list().items(), QList<ListItem>({jan, zofie, jan, zofie}));
    EXPECT_EQ(dialogs.fileRequests.last().filter, "soubory txt (*.txt)");
}

TEST_F(RecipientFiles, AFileThatCannotBeReadOrWrittenShowsTheGeneralError)
{
    list().add("Jan", "601234567");
    dialogs.nextFileName(folder.file("chybi/seznam.sez"));
    trigger("uloitseznampjemc1");
    dialogs.nextFileName(folder.file("neni.txt"));
    trigger("importcsv1");
    ASSERT_EQ(notifier.boxes.size(), 2);
    for (const auto& box : notifier.boxes) {
        EXPECT_EQ(box.icon, BoxIcon::Error);
    }
    EXPECT_EQ(list().count(), 1);
}

}  // namespace
