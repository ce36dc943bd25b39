/*
 * Scrambles printable ASCII under a key. The key's MD5, in upper-case hex, is passed through
 * rotatetext and extended block by block into a key stream. Each character's alphabet position is
 * then shifted by the code of its stream character, modulo 95. Decoding subtracts the same codes.
 */
#include "util/Scrambler.h"

#include <QCryptographicHash>

namespace zuvelo {
namespace {

constexpr int kFirstCode = 32;  // space
constexpr int kLastCode = 126;  // '~'
// 95 printable characters, numbered 1..95 from the space.
constexpr int kAlphabetSize = kLastCode - kFirstCode + 1;

// S = rot(md5(key)), extended by rot(md5(S)) of the whole stream so far until long enough.
// The digest of the growing stream is kept running, so a long text costs linear time.
QString keyStream(const QString& key, qsizetype length)
{
    // Each block is 32 characters, so the stream can end up longer than needed; only its first
    // length characters are used.
    QString stream = rotatetext(md5hex(key));
    QCryptographicHash digest(QCryptographicHash::Md5);
    digest.addData(stream.toLatin1());
    while (stream.size() < length) {
        // Each new block hashes all the stream text so far, so every block depends on all the
        // blocks before it.
        const QString block = rotatetext(QString::fromLatin1(digest.result().toHex().toUpper()));
        stream += block;
        digest.addData(block.toLatin1());
    }
    return stream;
}

}  // namespace

QString md5hex(const QString& text)
{
    // toLatin1 turns characters outside Latin-1 into '?', so such characters hash alike.
    const QByteArray digest = QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex().toUpper());
}

QString rotatetext(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        const char16_t c = ch.unicode();
        // The hex digits met here are 0-9 and A-F; they become 5-9, 0-4 and N-S. The stream codes
        // are therefore 48..57 and 78..83.
        if (c >= u'0' && c <= u'4') {
            ch = QChar(c + 5);
        } else if (c >= u'5' && c <= u'9') {
            ch = QChar(c - 5);
        } else if ((c >= u'A' && c <= u'M') || (c >= u'a' && c <= u'm')) {
            ch = QChar(c + 13);
        } else if ((c >= u'N' && c <= u'Z') || (c >= u'n' && c <= u'z')) {
            ch = QChar(c - 13);
        }
    }
    return result;
}

QString scrambletext(const QString& text, const QString& key, bool encode)
{
    // Empty text returns at once, without building a stream.
    if (text.isEmpty()) {
        return text;
    }
    const QString stream = keyStream(key, text.size());
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const int c = result.at(i).unicode();
        if (c < kFirstCode || c > kLastCode) {
            continue;
        }
        const int p = c - kFirstCode + 1;  // position in the alphabet, 1..95
        const int k = stream.at(i).unicode();
        int v = p;
        if (encode) {
            // Example: a space (p 1) under '5' (53) gives v 54, which becomes 'U' (54 + 31 = 85).
            v = p + k;
        } else {
            // k is at most 83, below 95, so one addition is enough to keep v - k from going
            // negative. Decoding 'U' (p 54) under 53 gives 1, the space again.
            while (v < k) {
                v += kAlphabetSize;
            }
            v -= k;
        }
        v %= kAlphabetSize;
        // Position 0 does not exist; a sum of 95 maps to 95, '~', so the output stays within
        // 32..126.
        if (v == 0) {
            v = kAlphabetSize;
        }
        result[i] = QChar(v + kFirstCode - 1);
    }
    return result;
}

}  // namespace zuvelo
