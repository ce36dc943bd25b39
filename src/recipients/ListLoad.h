#pragma once

#include "recipients/ListReader.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class QThread;

namespace zuvelo {

// One read of a list file on a thread of its own, so that the window goes on meanwhile; its
// progress and its result arrive on the thread that owns this object. Destroying it stops the
// read and waits for the thread, which looks at the stop between blocks and records.
class ListLoad final : public QObject
{
    Q_OBJECT

public:
    ListLoad(ListReader reader, QString path, QObject* parent = nullptr);
    ~ListLoad() override;
    ListLoad(const ListLoad&) = delete;
    ListLoad& operator=(const ListLoad&) = delete;

    const ListReader& reader() const { return m_reader; }
    const QString& path() const { return m_path; }
    bool running() const;

    void start();
    // The read stops at its next block or record; its result is then Cancelled.
    void cancel();

signals:
    void progressed(int permille);
    void finished(const zuvelo::ListReadResult& result);

private:
    Q_INVOKABLE void reportProgress(int permille);
    void threadEnded();

    ListReader m_reader;
    QString m_path;
    std::atomic<bool> m_cancel{false};
    // Written by the thread, read once it has ended; the lock orders the two where the
    // thread's end alone is invisible to tools that check the ordering.
    std::mutex m_resultLock;
    ListReadResult m_result;
    std::unique_ptr<QThread> m_thread;
};

}  // namespace zuvelo
