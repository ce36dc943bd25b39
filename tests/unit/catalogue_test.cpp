/*
 * Unit tests for the text catalogue: the built-in Czech lexicon, language file parsing, language
 * switching in Dm and byte decoding. Lexicon and LanguageFile are checked alone, while Dm reads a
 * temporary folder of .lng files and must then serve dmText lookups from the chosen language, with
 * Czech filling any gap. The shipped English file is checked against each non-empty Czech entry,
 * and decodeText against raw byte rows.
 */
#include "common/TestFolder.h"
#include "util/Dm.h"
#include "util/LanguageFile.h"
#include "util/Lexicon.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>
#include <QDir>

using namespace zuvelo;

TEST(Lexicon, EntriesKeepTheirExactTexts)
{
    // Some rows expect an empty string, including the negative index -1, so gaps and bad indices
    // must give empty text rather than fail.
    const struct
    {
        int entry;
        const char* text;
    } rows[] = {
        {0, "chyba"},
        {1, "informace"},
        {2, "varování"},
        {14, "otázka"},
        {15, "Opravdu ostranit záznam ? Tato operace je nevratná."},
        {25, "Zpráva z brány:"},
        {31, "Souhlas uživatele s podmínkami pro použití tohoto programu:"},
        {53, "kredit byl aktualizován"},
        {69, "alespoň jeden sloupec musí být viditelný"},
        {72, ""},
        {46, ""},
        {55, ""},
        {73, "výsledek odeslání není znám"},
        {77, "Přihlášení bylo zrušeno."},
        {80, "Program je nainstalován pro celý systém, aktualizujte jej správcem balíčků systému."},
        {84, "Stažení aktualizace se nezdařilo:"},
        {98, ""},
        {-1, ""},
    };
    for (const auto& row : rows) {
        // The literals hold accented UTF-8, hence fromUtf8; streaming the entry number names the
        // failing row.
        EXPECT_EQ(Lexicon::czech(row.entry), QString::fromUtf8(row.text)) << row.entry;
    }
    // Entry 32 is long, so only its two ends are pinned.
    EXPECT_TRUE(Lexicon::czech(32).startsWith("Tento software je poskytován bez záruky."));
    EXPECT_TRUE(Lexicon::czech(32).endsWith("Jestliže nesouhlasíte vyberte tlačítko NE."));
    EXPECT_TRUE(Lexicon::czech(45).startsWith(
        "Účet sms brány je zablokován. Bližší informace získáte v nastavení účtu na "));
    EXPECT_TRUE(Lexicon::czech(45).endsWith("."));
}

TEST(LanguageFile, ParsesSectionsAndRejectsFilesWithoutTheSignature)
{
    // The Lexicon section holds a non-numeric key x that must be dropped, which is why the size
    // check below expects 2, not 3.
    const auto file = LanguageFile::parse(
        "LANGUAGE_FILE\r\n[Info]\r\nName=English\r\nCode=en - English\r\n[Lexicon]\r\n"
        "0=error\r\n15=Really delete the record ? It cannot be undone.\r\n"
        "x=ignored\r\n[Form1]\r\nposlatb.text=send sms\r\nsmsts.tabText=sms\r\n",
        "fallback");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name(), "English");
    EXPECT_EQ(file->code(), "en - English");
    EXPECT_EQ(file->lexicon().value(0), "error");
    EXPECT_EQ(file->lexicon().value(15), "Really delete the record ? It cannot be undone.");
    EXPECT_EQ(file->lexicon().size(), 2);
    // FORM1 finds the section written [Form1], so window names match regardless of case.
    EXPECT_EQ(file->window("FORM1").value("poslatb.text"), "send sms");

    // None of these texts starts with the exact LANGUAGE_FILE signature, so each must be rejected.
    for (const char* text : {"", "[Info]\nName=x", "LANGUAGE FILE\n", "\x01\x02 binary"}) {
        EXPECT_FALSE(LanguageFile::parse(QString::fromLatin1(text), "x")) << text;
    }
    // With no Info section, the second argument becomes the name.
    EXPECT_EQ(LanguageFile::parse("LANGUAGE_FILE\n", "Slovak")->name(), "Slovak");
}

TEST(Dm, SwitchesLanguageAndFallsBackToCzech)
{
    test::TestFolder folder;
    // The file starts with a UTF-8 byte-order mark, which must not hide the signature.
    folder.write("English.lng",
                 "\xEF\xBB\xBFLANGUAGE_FILE\r\n[Info]\r\nName=English\r\n"
                 "[Lexicon]\r\n0=error\r\n");
    folder.write("Broken.lng", "no signature\r\n");
    folder.write("notes.txt", "LANGUAGE_FILE\r\n");
    Dm dm(folder.path());

    // Czech is listed without any file; Broken.lng lacks the signature and notes.txt has another
    // extension, so neither appears.
    EXPECT_EQ(dm.languages(), QStringList({"Czech", "English"}));
    EXPECT_EQ(dm.currentLanguage(), "Czech");
    // Lower-case english still selects English.
    dm.setCurrentLanguage("english");
    EXPECT_EQ(dm.currentLanguage(), "English");
    EXPECT_EQ(dmText(Txt::ErrorCaption), "error");
    EXPECT_EQ(dmText(Txt::InformationCaption), "informace");  // missing entries keep the Czech text
    // Unknown, empty and unparsable names, and Czech itself, all leave Czech current and its texts
    // in use.
    for (const char* name : {"Klingon", "", "Broken", "Czech"}) {
        dm.setCurrentLanguage(name);
        EXPECT_EQ(dm.currentLanguage(), "Czech") << name;
        EXPECT_EQ(dmText(Txt::ErrorCaption), "chyba");
    }
}

TEST(Dm, ShippedEnglishFileCoversEveryEntry)
{
    const auto file = LanguageFile::load(QDir(ZUVELO_SOURCE_DIR).filePath("lng/English.lng"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name(), "English");
    // Only entries with Czech text must be translated; empty Czech slots may stay empty in English
    // too.
    for (int entry = 0; entry < Lexicon::kCount; ++entry) {
        if (!Lexicon::czech(entry).isEmpty()) {
            EXPECT_FALSE(file->lexicon().value(entry).isEmpty()) << entry;
        }
    }
}

TEST(TextCodec, ByteOrderMarksUtf8AndTheCzechCodePage)
{
    // Each row pairs raw bytes with the text decodeText must return, and empty input must give a
    // null QString.
    const struct
    {
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"\xEF\xBB\xBFP\xC5\x99\xC3\xADli\xC5\xA1", QStringLiteral("Příliš")},
        {"P\xC5\x99\xC3\xADli\xC5\xA1", QStringLiteral("Příliš")},
        {"P\xF8\xEDli\x9A \x8Elu\x9Dou\xE8k\xFD", QStringLiteral("Příliš Žluťoučký")},
        {QByteArray("\xFF\xFEP\x00\x59\x01", 6), QStringLiteral("Př")},
        {QByteArray("\xFE\xFF\x00P\x01\x59", 6), QStringLiteral("Př")},
        // A surrogate without its partner is no character: replaced, the line break kept.
        {QByteArray("\xFF\xFE"
                    "a\x00\x00\xD8\r\x00\n\x00"
                    "b\x00",
                    12),
         QStringLiteral("a\uFFFD\r\nb")},
        {QByteArray("\xFF\xFE"
                    "=\xD8\x00\xDE",
                    6),
         QStringLiteral("\U0001F600")},
        {"", QString()},
    };
    for (const auto& row : rows) {
        // The bytes are printed as hex because raw input may not print.
        EXPECT_EQ(decodeText(row.bytes), row.text) << row.bytes.toHex().toStdString();
    }
}
