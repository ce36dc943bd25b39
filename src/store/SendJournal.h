#pragma once

#include "store/HistoryTables.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

namespace zuvelo {

// The journal of messages in flight: a message is recorded durably before its send request and
// cleared once its outcome is stored (or the gateway refused it). What a crash or a failed
// history write leaves behind is written to the history at the next start, so a message the
// gateway accepted always ends up with exactly one row.
//
// The file holds one line a change, each with a checksum, and is deleted whenever no message is
// in flight; a line that was cut short or damaged is skipped. Used on the UI thread only.
class SendJournal final
{
public:
    struct Record
    {
        qint64 id = 0;
        QString name;
        QString phone;
        QString sms;
        QDateTime at;           // when the send began, in whole seconds
        bool accepted = false;  // the gateway took it; `row` is what its reply said
        historytables::SentRow row;
    };

    // Reads what an earlier run left in the file; problem() tells what could not be read.
    explicit SendJournal(QString path);

    const QString& path() const { return m_path; }
    // Lines that could not be read, for the log; empty when the file was whole.
    const QString& problem() const { return m_problem; }
    // The messages recorded and not cleared, oldest first.
    std::vector<Record> records() const;

    // Each returns once the change is on the disk; each throws Error when it cannot be written.
    qint64 add(const QString& name, const QString& phone, const QString& sms, const QDateTime& at);
    void accept(qint64 id, const historytables::SentRow& row);
    void clear(qint64 id);

private:
    void read();
    void append(const QByteArray& line);
    void rewrite();

    QString m_path;
    QString m_problem;
    std::map<qint64, Record> m_records;
    qint64 m_nextId = 1;
    int m_lines = 0;  // lines in the file, for compaction
};

}  // namespace zuvelo
