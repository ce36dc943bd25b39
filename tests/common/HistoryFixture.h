#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <optional>

namespace zuvelo::test {

// A real SQLite history file with the tables "outgoing" and "incoming", opened as a named
// connection of the creating thread in WAL mode, as the program opens its own.
class HistoryFixture
{
public:
    explicit HistoryFixture(const QString& fileName,
                            const QString& connectionName = QStringLiteral("history-test"));
    ~HistoryFixture();
    HistoryFixture(const HistoryFixture&) = delete;
    HistoryFixture& operator=(const HistoryFixture&) = delete;

    QSqlDatabase db() const;
    QString fileName() const { return m_fileName; }

    // Throws std::runtime_error when the statement fails.
    void exec(const QString& statement) const;
    int count(const QString& table) const;
    // A sent message waiting for its report; returns its row id.
    qint64 addOutgoing(const QString& messageid, int status = 1000, const QDateTime& delivered = {},
                       const QString& answer = {}) const;
    // The row of the table with that message id; std::nullopt when there is none.
    std::optional<QSqlRecord> row(const QString& table, const QString& messageid) const;

private:
    QString m_fileName;
    QString m_connectionName;
};

}  // namespace zuvelo::test
