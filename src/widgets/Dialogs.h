#pragma once

#include "util/LoginPrompt.h"
#include "util/Notifier.h"

#include <QColor>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace zuvelo {

class ColumnChooserDialog;

// What a file dialog offers: its caption, the folder it opens in, the proposed name, the
// filter ("*.csv") and the extension added to a name typed without one.
struct FileDialogRequest
{
    QString caption;
    QString folder;
    QString fileName;
    QString filter;
    QString defaultSuffix;
};

// Every modal the program opens goes through here: boxes and questions, the database login,
// the colour dialog, the column chooser and the file dialogs. Tests hand the window a scripted
// one, so that no modal ever blocks them; the status bar and balloons come along, since the
// gateway operations show those through the same notifier.
class Dialogs : public virtual Notifier, public LoginPrompt
{
public:
    // The colour the user confirmed; nothing when cancelled.
    virtual std::optional<QColor> pickColor(const QColor& initial, QWidget* parent) = 0;
    // Runs a prepared column chooser; true when the user closed it with OK.
    virtual bool runColumnChooser(ColumnChooserDialog& dialog) = 0;
    // The file the user chose; empty when cancelled.
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QString saveFileName(const FileDialogRequest& request) = 0;
    // Runs a prepared window of the program modally (the recipient picker).
    virtual void runModal(QDialog& dialog) = 0;
};

}  // namespace zuvelo
