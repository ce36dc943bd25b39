#include "util/Scrambler.h"

#include <gtest/gtest.h>

#include <QString>

namespace zuvelo {
namespace {

struct Pair
{
    const char* input;
    const char* expected;
};

TEST(Md5hex, Rfc1321VectorsInUpperCase)
{
    const Pair rows[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Pair& row : rows) {
        EXPECT_EQ(md5hex(QString::fromLatin1(row.input)), QLatin1StringView(row.expected))
            << row.input;
    }
}

TEST(Md5hex, HashesEachCharacterAsOneByte)
{
    // U+00E9 hashed as the single byte 0xE9, not as its two UTF-8 bytes.
    EXPECT_EQ(md5hex(QStringLiteral("\u00e9")),
              QLatin1StringView("3406877694691DDD1DFB0ACA54681407"));
}

TEST(Rotatetext, TableOfCases)
{
    const Pair rows[] = {
        {"abc", "nop"},
        {"0123456789", "5678901234"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "NOPQRSTUVWXYZABCDEFGHIJKLM"},
        {"abcdefghijklmnopqrstuvwxyz", "nopqrstuvwxyzabcdefghijklm"},
        {"", ""},
        {" !?-+=;:\r\n~@[]{}", " !?-+=;:\r\n~@[]{}"},
        {"Žluťoučký kůň", "Žyhťbhčxý xůň"},
    };
    for (const Pair& row : rows) {
        const QString input = QString::fromUtf8(row.input);
        const QString expected = QString::fromUtf8(row.expected);
        EXPECT_EQ(rotatetext(input), expected) << row.input;
        EXPECT_EQ(rotatetext(expected), input) << "twice gives back " << row.input;
    }
}

// The key stream built from its definition with the (separately verified) building blocks.
QString expectedKeyStream(const QString& key, qsizetype length)
{
    QString stream = rotatetext(md5hex(key));
    while (stream.size() < length) {
        stream += rotatetext(md5hex(stream));
    }
    return stream.left(length);
}

TEST(Scrambletext, KeyStreamOfTheFixedKey)
{
    // Worked out independently of this code from the MD5 of the key.
    EXPECT_EQ(rotatetext(md5hex(kScrambleKey)),
              QLatin1StringView("02530649Q971PP871P812O18N499SN00"));
}

TEST(Scrambletext, KnownAnswers)
{
    struct Row
    {
        QString plain;
        QString scrambled;
    };
    // Worked out by hand from the algorithm, independently of this code.
    const Row rows[] = {
        {QStringLiteral("Heslo123"), QStringLiteral("x8I@@gfl")},
        // First key character '0' (48): "N" is position 47, 47 + 48 = 95 -> 0 -> 95, "~".
        {QStringLiteral("N"), QStringLiteral("~")},
        {QStringLiteral(" ~"), QStringLiteral("PQ")},
        // 83 characters: the key stream is extended twice; line break and Czech letters stay.
        {QStringLiteral(
             "[login]\r\nuser=novak~ heslo=P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd "
             "k\u016f\u0148 0123456789 !\"#$%&'()*+,-./:;<=>?@ ~"),
         QStringLiteral(",?E;:E2\r\nOK7c.GGHRDPRX7L[Dv*\u0159\u00ed=:\u0161U\u017e]F\u0165DH\u010d]"
                        "\u00fdq[\u016f\u0148p~!&g$'%mqnXYrVws\\xyy^_c{!gl+qss00TO")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(scrambletext(row.plain, kScrambleKey, true), row.scrambled)
            << row.plain.toStdString();
        EXPECT_EQ(scrambletext(row.scrambled, kScrambleKey, false), row.plain)
            << row.plain.toStdString();
    }
    // Decoding "O" (position 48) against '0' (48) gives 0, which stands for 95: "~".
    EXPECT_EQ(scrambletext(QStringLiteral("O"), kScrambleKey, false), QStringLiteral("~"));
}

TEST(Scrambletext, HundredCharactersUseFourDigestBlocks)
{
    // A space is position 1 and every key character is below 94, so each encoded space is
    // exactly its key-stream character moved up by 32.
    const QString spaces(100, QLatin1Char(' '));
    const QString stream = expectedKeyStream(kScrambleKey, 100);
    QString expected;
    for (QChar k : stream) {
        expected += QChar(k.unicode() + 32);
    }
    EXPECT_EQ(scrambletext(spaces, kScrambleKey, true), expected);
}

TEST(Scrambletext, RoundTripsAndKeepsShape)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("x"),
        QString(100, QLatin1Char('~')),
        QStringLiteral("[login]\r\nheslo=tajne\r\n[db]\r\nfile=P\u0159\u00edli\u0161 "
                       "\u017elu\u0165ou\u010dk\u00fd.db\r\n"),
        QStringLiteral("Provider=SQLOLEDB.1;Password=\"a b\";User ID=sa;Data Source=.\\SQLEXPRESS"),
    };
    const QString keys[] = {kScrambleKey, QStringLiteral("k"), QString()};
    for (const QString& key : keys) {
        for (const QString& text : texts) {
            const QString encoded = scrambletext(text, key, true);
            ASSERT_EQ(encoded.size(), text.size());
            EXPECT_EQ(scrambletext(encoded, key, false), text) << text.toStdString();
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text.at(i).unicode();
                const char16_t e = encoded.at(i).unicode();
                if (c >= 32 && c <= 126) {
                    EXPECT_TRUE(e >= 32 && e <= 126) << "position " << i;
                } else {
                    EXPECT_EQ(e, c) << "position " << i;
                }
            }
        }
    }
}

TEST(Scrambletext, EveryAlphabetCharacterRoundTripsAtEveryKeyCharacter)
{
    QString all;
    for (int c = 32; c <= 126; ++c) {
        all += QChar(c);
    }
    // Repeat with shifts so each character meets many key-stream characters.
    QString text;
    for (int shift = 0; shift < 40; ++shift) {
        text += all.mid(shift) + all.left(shift);
    }
    const QString encoded = scrambletext(text, kScrambleKey, true);
    EXPECT_EQ(scrambletext(encoded, kScrambleKey, false), text);
    EXPECT_NE(encoded, text);
}

}  // namespace
}  // namespace zuvelo
