/*
 * Records whatever the program shows in public members for tests to inspect. Questions take their
 * answers in order from the queue that answerNext fills.
 */
#include "common/ScriptedNotifier.h"

namespace zuvelo::test {

void ScriptedNotifier::message(const QString& caption, const QString& text, BoxIcon icon)
{
    boxes.append({caption, text, icon});
    if (whileShown) {
        whileShown(boxes.back());
    }
}

bool ScriptedNotifier::question(const QString& caption, const QString& text)
{
    boxes.append({caption, text, BoxIcon::Question});
    // An unscripted question is answered No, so a test that forgets an answer sees the program
    // decline.
    if (m_answers.empty()) {
        return false;
    }
    const bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
}

void ScriptedNotifier::statusText(int panel, const QString& text)
{
    if (panel == 0 || panel == 1) {
        panels[panel] = text;
    }
}

void ScriptedNotifier::balloon(const QString& title, const QString& text)
{
    balloons.append(title + QLatin1Char('\n') + text);
}

}  // namespace zuvelo::test
