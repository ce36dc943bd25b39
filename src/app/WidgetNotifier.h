#pragma once

#include "util/Notifier.h"

class QLabel;
class QSystemTrayIcon;
class QWidget;

namespace zuvelo {

// The window's own notifier: real message boxes, the status bar panels and the tray balloon.
class WidgetNotifier final : public Notifier
{
public:
    WidgetNotifier(QWidget* window, QLabel* panel0, QLabel* panel1, QSystemTrayIcon* tray);

    void message(const QString& caption, const QString& text, BoxIcon icon) override;
    bool question(const QString& caption, const QString& text) override;
    void statusText(int panel, const QString& text) override;
    void balloon(const QString& title, const QString& text) override;

private:
    QWidget* m_window;
    QLabel* m_panels[2];
    QSystemTrayIcon* m_tray;
};

}  // namespace zuvelo
