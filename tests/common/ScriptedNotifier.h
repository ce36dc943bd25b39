#pragma once

#include "util/Notifier.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>

namespace zuvelo::test {

// Records everything shown and answers questions from a script (No when the script is empty).
class ScriptedNotifier : public virtual Notifier
{
public:
    struct Box
    {
        QString caption;
        QString text;
        BoxIcon icon;
    };

    void message(const QString& caption, const QString& text, BoxIcon icon) override;
    bool question(const QString& caption, const QString& text) override;
    void statusText(int panel, const QString& text) override;
    void balloon(const QString& title, const QString& text) override;

    void answerNext(bool yes) { m_answers.push_back(yes); }

    QList<Box> boxes;  // messages and questions in the order shown
    // Runs as each message is shown, where a real box would serve the window's events.
    std::function<void(const Box&)> whileShown;
    QString panels[2];
    QList<QString> balloons;

private:
    std::deque<bool> m_answers;
};

}  // namespace zuvelo::test
