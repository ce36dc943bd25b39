// libFuzzer target: a language file of any bytes reads without a crash, and its lexicon fills the
// message catalogue without losing an entry.

#include "FuzzSupport.h"
#include "util/LanguageFile.h"
#include "util/Lexicon.h"
#include "util/TextCodec.h"

using namespace zuvelo;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As LanguageFile::load reads it, without a file per input.
    const QString text = decodeText(fuzz::rawBytes(data, size));
    const std::optional<LanguageFile> file = LanguageFile::parse(text, QStringLiteral("Fuzz"));
    const QString firstLine =
        text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
    FUZZ_CHECK(file.has_value() == (firstLine.trimmed() == LanguageFile::kSignature));
    if (!file) {
        return 0;
    }
    FUZZ_CHECK(!file->name().isEmpty());  // a file without a name is named after itself
    (void)file->code();

    Lexicon lexicon;
    const QHash<int, QString> translations = file->lexicon();
    lexicon.setTranslations(translations);
    for (int entry = -1; entry <= Lexicon::kCount; ++entry) {
        FUZZ_CHECK(lexicon.text(entry) == translations.value(entry, Lexicon::czech(entry)));
    }
    for (const QString& window :
         {QStringLiteral("Form1"), QStringLiteral("seznamf"), QStringLiteral("FORM1")}) {
        const QHash<QString, QString> texts = file->window(window);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            FUZZ_CHECK(!it.key().isEmpty());
        }
    }
    return 0;
}
