#pragma once

#include "recipients/SezFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

namespace zuvelo {

enum class ListFormat
{
    Sez,   // the list file with check marks
    Text,  // one item a line; an item comes checked when its number is valid
};

struct ListReadResult
{
    enum class Outcome
    {
        Read,
        NotText,         // NUL bytes, or bytes that no reading of the format takes as text
        TooManyEntries,  // more items than the limit
        TooLarge,        // more bytes than the limit, found before reading
        Cancelled,
        Failed,  // the file could not be opened or read
    };

    Outcome outcome = Outcome::Read;
    QList<ListItem> items;  // only when read
    QString failure;        // when failed: the reason, naming the file
};

// Reads a recipient list file whole, within limits that keep a file of any size or content
// from stalling the program or filling its memory. Items come only from a complete read: any
// refusal gives none. Safe on any thread.
class ListReader final
{
public:
    static constexpr int kMaxEntries = 100'000;
    // Holds the largest list comfortably in either format, even in UTF-16.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    // Called with the share done so far, 0 to 1000, each time it grows.
    using Progress = std::function<void(int permille)>;

    explicit ListReader(ListFormat format, int maxEntries = kMaxEntries,
                        qint64 maxBytes = kMaxBytes);

    ListFormat format() const { return m_format; }
    int maxEntries() const { return m_maxEntries; }
    qint64 maxBytes() const { return m_maxBytes; }

    // cancel is looked at between blocks and records, so a stop takes effect at once.
    ListReadResult read(const QString& path, const std::atomic<bool>& cancel,
                        const Progress& progress = {}) const;
    // The same rules over bytes already in memory.
    ListReadResult parse(const QByteArray& bytes, const std::atomic<bool>& cancel,
                         const Progress& progress = {}) const;

private:
    // Told the share of the parse done, as done of total.
    using Advance = std::function<void(qsizetype done, qsizetype total)>;

    ListReadResult parseSez(const QByteArray& bytes, const std::atomic<bool>& cancel,
                            const Advance& advance) const;
    ListReadResult parseText(const QByteArray& bytes, const std::atomic<bool>& cancel,
                             const Advance& advance) const;

    ListFormat m_format;
    int m_maxEntries;
    qint64 m_maxBytes;
};

}  // namespace zuvelo
