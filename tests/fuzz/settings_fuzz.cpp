// libFuzzer target: the settings file, scrambled or plain, reads from any bytes without a crash,
// and what was read writes back to a file that reads the same.

#include "FuzzSupport.h"
#include "gateway/GatewayConfig.h"
#include "update/UpdateService.h"
#include "util/ExecutableNames.h"
#include "util/Scrambler.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"
#include "util/TextCodec.h"

#include <QRegularExpression>

using namespace zuvelo;

namespace {

bool encodable(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.isValidUtf16()) {
            return false;  // a lone surrogate has no UTF-8 form to write back
        }
    }
    return true;
}

// Keys of each kind the program reads, so that their parsers see what the file holds.
void readKnownKeys(const SettingsStore& store)
{
    for (const QString& section : {QStringLiteral("gateway"), QStringLiteral("update")}) {
        const GatewayConfig config = GatewayConfig::fromSettings(store, section);
        FUZZ_CHECK(config.totalTimeout.count() > 0 && config.connectTimeout <= config.totalTimeout);
    }
    (void)UpdateService::configFromSettings(store);
    (void)store.readBool(QStringLiteral("setup"), QStringLiteral("kreditchb"), true);
    (void)store.readInt(QStringLiteral("colors"), QStringLiteral("delivereds"), 8454016);
    (void)store.readDouble(QStringLiteral("panel"), QStringLiteral("p0"), 0.5);
    (void)rotatetext(store.value(QStringLiteral("setup"), QStringLiteral("heslole")));
}

// What lines() gives reads back to the same lines.
void checkLinesRoundTrip(const SettingsStore& store)
{
    SettingsStore again;
    again.loadLines(store.lines());
    FUZZ_CHECK(again.lines() == store.lines());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::rawBytes(data, size);

    // The scrambled file as the program finds it in its folder.
    fuzz::writeScratchFile(kSettingsFile, bytes);
    SettingsFile file(fuzz::scratchFolder());
    const SettingsStore scrambled = file.read();
    FUZZ_CHECK(file.readFailure().isEmpty());  // a small regular file always reads
    checkLinesRoundTrip(scrambled);
    readKnownKeys(scrambled);
    if (encodable(scrambled.lines())) {
        file.write(scrambled);
        FUZZ_CHECK(file.read().lines() == scrambled.lines());
    }

    // The same bytes as the plain file.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    SettingsStore plain;
    plain.loadLines(decodeUtf8(bytes).split(lineBreak));
    checkLinesRoundTrip(plain);
    readKnownKeys(plain);

    // The scrambler is its own inverse on any text, whatever characters it holds.
    const QString text = decodeText(bytes);
    const QString decoded = scrambletext(text, kScrambleKey, false);
    FUZZ_CHECK(decoded.size() == text.size());
    FUZZ_CHECK(scrambletext(decoded, kScrambleKey, true) == text);
    FUZZ_CHECK(rotatetext(rotatetext(text)) == text);
    return 0;
}
