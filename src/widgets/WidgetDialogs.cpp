/*
 * Supplies the window's real dialogs, status text and tray balloons behind the Dialogs interface.
 * Each modal dialog is parented through owner(), which hands out the main window only while it is
 * visible. The window, panels and tray are held in QPointer members, which Qt sets to null when
 * their objects are destroyed, so later calls leave out the missing part. Opening and saving share
 * runFileDialog, which returns the chosen path with native separators, or an empty string when
 * nothing was chosen. Boxes show their text as plain text, so markup-like characters appear as
 * typed.
 */
#include "widgets/WidgetDialogs.h"

#include "widgets/ColumnChooserDialog.h"
#include "widgets/PlainFileIconProvider.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace zuvelo {
namespace {

// Maps the program's BoxIcon to QMessageBox's icon. None, and any value outside the listed cases,
// falls out of the switch to NoIcon.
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

// Opening and saving differ only in mode. Opening needs a file that already exists, while saving
// also accepts a new name. The result is empty when the dialog is cancelled or returns no
// selection.
QString runFileDialog(QWidget* owner, const FileDialogRequest& request,
                      QFileDialog::AcceptMode mode)
{
    // Declared first: the dialog's model uses it until the dialog is gone.
    PlainFileIconProvider icons;
    QFileDialog dialog(owner, request.caption, request.folder, request.filter);
    // A desktop's own dialog runs in this process too and reads files to guess their types;
    // ours reads directory entries only.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    // Any mode other than AcceptOpen gets AnyFile, so a name that does not exist yet can be typed
    // for saving.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A file is preselected only when the request names one; otherwise the dialog starts with
    // nothing selected in request.folder.
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    // Checking that the list is not empty keeps the constFirst call below from ever running on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    // On Windows, for example, "C:/data/a.csv" comes back as "C:\data\a.csv".
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace

// Any of the four pointers may be null; each method checks its own pointer before using it.
WidgetDialogs::WidgetDialogs(QWidget* window, QLabel* panel0, QLabel* panel1, QSystemTrayIcon* tray)
    : m_window(window), m_panels{panel0, panel1}, m_tray(tray)
{}

QWidget* WidgetDialogs::owner() const
{
    // A null pointer and a hidden window both give nullptr, so the dialog has no parent.
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

void WidgetDialogs::message(const QString& caption, const QString& text, BoxIcon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);  // gateway, database and file texts as they are
    box.exec();
}

bool WidgetDialogs::question(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.setTextFormat(Qt::PlainText);
    // Only a Yes press gives true; No, or closing the box any other way, gives false.
    return box.exec() == QMessageBox::Yes;
}

void WidgetDialogs::statusText(int panel, const QString& text)
{
    // Only panels 0 and 1 exist. Any other index, or a label that has been destroyed, is ignored
    // without an error.
    if ((panel == 0 || panel == 1) && m_panels[panel]) {
        m_panels[panel]->setText(text);
    }
}

void WidgetDialogs::balloon(const QString& title, const QString& text)
{
    // The balloon is dropped when the tray icon is gone, hidden, or the platform cannot show
    // messages.
    if (m_tray && m_tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(title, text, QSystemTrayIcon::Information);
    }
}

// The form's widgets are children of the stack dialog, so they are freed with it. Focus goes to
// the user field when no user is given, otherwise to the password field.
std::optional<Credentials> WidgetDialogs::ask(const QString& database, const QString& user,
                                              const QString& password)
{
    QDialog dialog(owner());
    // The object names let findChild locate the dialog and its two fields.
    dialog.setObjectName(QStringLiteral("logindialog"));
    dialog.setWindowTitle(QStringLiteral("Přihlášení k databázi"));
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(new QLabel(database, &dialog));
    auto* userEdit = new QLineEdit(user, &dialog);
    userEdit->setObjectName(QStringLiteral("loginuser"));
    auto* passwordEdit = new QLineEdit(password, &dialog);
    passwordEdit->setObjectName(QStringLiteral("loginpassword"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("uživatel"), userEdit);
    layout->addRow(QStringLiteral("heslo"), passwordEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    (user.isEmpty() ? userEdit : passwordEdit)->setFocus();
    // Cancel or closing the dialog gives nullopt; on OK both texts are returned as typed, even if
    // empty.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return Credentials{userEdit->text(), passwordEdit->text()};
}

std::optional<QColor> WidgetDialogs::pickColor(const QColor& initial, QWidget* parent)
{
    // getColor returns an invalid colour when cancelled, and that case becomes nullopt. The parent
    // here comes from the caller, not from owner().
    const QColor chosen = QColorDialog::getColor(initial, parent);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

bool WidgetDialogs::runColumnChooser(ColumnChooserDialog& dialog)
{
    // The caller builds and fills the dialog and reads its choices afterwards; this only reports
    // whether it was accepted.
    return dialog.exec() == QDialog::Accepted;
}

QString WidgetDialogs::openFileName(const FileDialogRequest& request)
{
    return runFileDialog(owner(), request, QFileDialog::AcceptOpen);
}

// The exec result is discarded; the caller reads whatever state the dialog leaves behind.
void WidgetDialogs::runModal(QDialog& dialog)
{
    dialog.exec();
}

QString WidgetDialogs::saveFileName(const FileDialogRequest& request)
{
    return runFileDialog(owner(), request, QFileDialog::AcceptSave);
}

}  // namespace zuvelo
