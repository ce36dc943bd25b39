/*
 * Turns Notifier calls into real widgets: modal message boxes for message and question, one of two
 * status bar labels, and the tray balloon. It keeps only the pointers given to its constructor, so
 * those widgets have to outlive it.
 */
#include "app/WidgetNotifier.h"

#include <QLabel>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace zuvelo {
namespace {

// BoxIcon::None leaves the switch and falls through to NoIcon, as does any value the switch does
// not list.
QMessageBox::Icon boxIcon(BoxIcon icon)
{
    switch (icon) {
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

WidgetNotifier::WidgetNotifier(QWidget* window, QLabel* panel0, QLabel* panel1,
                               QSystemTrayIcon* tray)
    : m_window(window), m_panels{panel0, panel1}, m_tray(tray)
{}

void WidgetNotifier::message(const QString& caption, const QString& text, BoxIcon icon)
{
    // A hidden window would place the box oddly; then it stands on its own.
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok,
                    m_window->isVisible() ? m_window : nullptr);
    box.exec();
}

bool WidgetNotifier::question(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    m_window->isVisible() ? m_window : nullptr);
    // Only an explicit Yes gives true; any other result of the box gives false.
    return box.exec() == QMessageBox::Yes;
}

void WidgetNotifier::statusText(int panel, const QString& text)
{
    // Any panel number other than 0 or 1 is ignored rather than indexing past the two labels.
    if (panel == 0 || panel == 1) {
        m_panels[panel]->setText(text);
    }
}

void WidgetNotifier::balloon(const QString& title, const QString& text)
{
    // The balloon is dropped without notice while the tray icon is hidden or the platform cannot
    // show tray messages.
    if (m_tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(title, text, QSystemTrayIcon::Information);
    }
}

}  // namespace zuvelo
