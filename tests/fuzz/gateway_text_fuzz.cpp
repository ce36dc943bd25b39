// libFuzzer target: the reply text routines (HTML references, the reply's shape, time stamps and
// numbers) take any text without a crash and keep their promises.

#include "FuzzSupport.h"
#include "gateway/GatewayText.h"
#include "gateway/GatewayValues.h"
#include "util/TextCodec.h"

#include <cmath>

using namespace zuvelo;

namespace {

void checkReferences(const QString& text)
{
    const QString decoded = decodeHtmlReferences(text);
    // Every reference is longer than what it stands for.
    FUZZ_CHECK(decoded.size() <= text.size());
    FUZZ_CHECK(text.contains(QLatin1Char('&')) || decoded == text);
    // Decoded in one pass: an escaped text comes back as it was.
    FUZZ_CHECK(decodeHtmlReferences(
                   QString(text).replace(QLatin1Char('&'), QLatin1String("&amp;"))) == text);

    const ReplyShape shape = classifyReply(decoded);
    const bool messages = decoded.contains(QLatin1String("messages"));
    const bool status = decoded.contains(QLatin1String("status"));
    FUZZ_CHECK(shape == (messages ? ReplyShape::Data
                         : status ? ReplyShape::Status
                                  : ReplyShape::Other));
}

void checkStamp(const QString& text)
{
    QDateTime when;
    try {
        when = caszbrany(text);
    } catch (const Error&) {
        return;
    }
    FUZZ_CHECK(when.isValid());
    // A stamp that names a local time reads as that time; one in the gap where the clocks go
    // forward reads an hour later at most three.
    const auto piece = [&text](qsizetype from, qsizetype length) {
        return text.mid(from, length).toInt();
    };
    const QDate date(piece(0, 4), piece(4, 2), piece(6, 2));
    const QTime time(piece(8, 2), piece(10, 2), piece(12, 2));
    FUZZ_CHECK(date.isValid() && time.isValid());
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid()) {
        FUZZ_CHECK(when == local);
    } else {
        const QDateTime naive(when.date(), when.time(), Qt::UTC);
        const QDateTime asWritten(date, time, Qt::UTC);
        const qint64 ahead = asWritten.secsTo(naive);
        FUZZ_CHECK(ahead > 0 && ahead <= 3 * 3600);
    }
}

void checkNumber(const QString& text)
{
    FUZZ_CHECK(narodnifloatstring(text).size() == text.size());
    try {
        FUZZ_CHECK(std::isfinite(nodevaluetofloat(text)));
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = decodeText(fuzz::rawBytes(data, size));
    checkReferences(text);
    checkStamp(text);
    checkNumber(text);
    return 0;
}
