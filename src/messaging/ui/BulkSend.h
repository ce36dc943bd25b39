#pragma once

#include "gateway/SendRequest.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zuvelo {

class RecipientList;
class WindowContext;

// One press of "poslat": the typed recipient's message, then in bulk mode one message to each
// checked entry of the list. Each message is a job; the send advances when its job has ended,
// so between two messages the window serves whatever the clerk did, and the next entry goes out
// with the text and the check marks as they are then. Stop and close end it before the next
// message; the message in flight always ends with its outcome.
class BulkSend final : public QObject
{
    Q_OBJECT

public:
    struct Sources
    {
        std::function<QString()> text;  // the message as it is sent
        std::function<bool()> bulk;     // whether the checked entries follow the typed number
    };

    BulkSend(WindowContext& context, RecipientList& recipients, Sources sources,
             QObject* parent = nullptr);

    void start(const QString& name, const QString& phone);
    // Ends the send once the message in flight has its outcome.
    void stop() { m_stopped = true; }

    int successes() const { return m_successes; }
    int failures() const { return m_failures; }
    // The last message's display text.
    const QString& result() const { return m_result; }
    // The failure that ended the send before its end (a journal or log that cannot be written,
    // a status reply that is no XML); its text.
    const std::optional<QString>& error() const { return m_error; }

signals:
    void messageEnded(const zuvelo::SendOutcome& outcome);
    // The checked entries follow; count is how many are checked.
    void entriesStarted(int count);
    // The entry at index was sent or passed over.
    void entryPassed(int index);
    void finished();

private:
    bool goOn() const;
    void send(const QString& name, const QString& phone,
              std::function<void(const SendOutcome&)> then);
    void startEntries();
    // Sends the next checked entry from index on, or ends the send.
    void advance(int index);
    void finish();

    WindowContext& m_context;
    RecipientList& m_recipients;
    Sources m_sources;
    bool m_stopped = false;
    bool m_finished = false;
    int m_entries = 0;
    int m_successes = 0;
    int m_failures = 0;
    QString m_result;
    std::optional<QString> m_error;
};

}  // namespace zuvelo
