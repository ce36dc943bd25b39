#pragma once

#include "widgets/Dialogs.h"

#include <QPointer>

class QLabel;
class QSystemTrayIcon;
class QWidget;

namespace zuvelo {

// The window's own dialogs: real modal boxes and dialogs, the status bar's two panels and the
// tray balloon.
class WidgetDialogs final : public Dialogs
{
public:
    WidgetDialogs(QWidget* window, QLabel* panel0, QLabel* panel1, QSystemTrayIcon* tray);

    void message(const QString& caption, const QString& text, BoxIcon icon) override;
    bool question(const QString& caption, const QString& text) override;
    void statusText(int panel, const QString& text) override;
    void balloon(const QString& title, const QString& text) override;

    std::optional<Credentials> ask(const QString& database, const QString& user,
                                   const QString& password) override;
    std::optional<QColor> pickColor(const QColor& initial, QWidget* parent) override;
    bool runColumnChooser(ColumnChooserDialog& dialog) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    void runModal(QDialog& dialog) override;

private:
    // A hidden window would place a dialog oddly; then it stands on its own.
    QWidget* owner() const;

    QPointer<QWidget> m_window;
    QPointer<QLabel> m_panels[2];
    QPointer<QSystemTrayIcon> m_tray;
};

}  // namespace zuvelo
