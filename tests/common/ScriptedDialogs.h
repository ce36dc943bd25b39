#pragma once

#include "common/ScriptedNotifier.h"
#include "widgets/ColumnChooserDialog.h"
#include "widgets/Dialogs.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

namespace zuvelo::test {

// Every dialog of the window answered from a script; boxes, panels and balloons are recorded
// as by ScriptedNotifier. The column chooser is the real dialog: each step sets its check boxes
// and presses OK, as a user would, until the dialog closes. Header-only, for suites that link
// the widgets.
class ScriptedDialogs final : public Dialogs, public ScriptedNotifier
{
public:
    // The database login: the answer given, or what was offered when there is none.
    std::optional<Credentials> loginAnswer;
    int logins = 0;

    // Answers of the colour dialog in order; an empty answer, or none left, cancels.
    std::deque<std::optional<QColor>> colors;
    // Check states by row, one list a press of OK.
    std::deque<QList<bool>> chooserSteps;
    // Names the file dialogs return in order; none left cancels.
    std::deque<QString> fileNames;

    int colorDialogs = 0;
    QColor lastInitialColor;
    int choosers = 0;
    QString lastCaption;
    QStringList lastTitles;
    QList<bool> lastOffered;
    QList<FileDialogRequest> fileRequests;

    void nextFileName(const QString& name) { fileNames.push_back(name); }

    std::optional<Credentials> ask(const QString&, const QString& user,
                                   const QString& password) override
    {
        ++logins;
        return loginAnswer ? loginAnswer : Credentials{user, password};
    }

    std::optional<QColor> pickColor(const QColor& initial, QWidget*) override
    {
        ++colorDialogs;
        lastInitialColor = initial;
        if (colors.empty()) {
            return std::nullopt;
        }
        const std::optional<QColor> answer = colors.front();
        colors.pop_front();
        return answer;
    }

    bool runColumnChooser(ColumnChooserDialog& dialog) override
    {
        ++choosers;
        lastCaption = dialog.windowTitle();
        lastTitles.clear();
        lastOffered.clear();
        for (int row = 0; row < dialog.count(); ++row) {
            lastTitles.append(dialog.title(row));
            lastOffered.append(dialog.isChecked(row));
        }
        while (!chooserSteps.empty()) {
            const QList<bool> states = chooserSteps.front();
            chooserSteps.pop_front();
            for (int row = 0; row < states.size(); ++row) {
                dialog.setChecked(row, states[row]);
            }
            dialog.okButton()->click();
            if (dialog.result() == QDialog::Accepted) {
                return true;
            }
        }
        // Closed with the window's close button.
        dialog.reject();
        return false;
    }

    // What the user does in a program window shown modally; it is closed afterwards.
    std::function<void(QDialog&)> onModal;
    int modals = 0;

    void runModal(QDialog& dialog) override
    {
        ++modals;
        dialog.show();
        if (onModal) {
            onModal(dialog);
        }
        dialog.reject();
    }

    QString openFileName(const FileDialogRequest& request) override { return nextFile(request); }
    QString saveFileName(const FileDialogRequest& request) override { return nextFile(request); }

private:
    QString nextFile(const FileDialogRequest& request)
    {
        fileRequests.append(request);
        if (fileNames.empty()) {
            return QString();
        }
        const QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
};

}  // namespace zuvelo::test
