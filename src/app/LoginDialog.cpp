/*
 * Shows a modal form with the database name, a user field and a masked password field, both
 * prefilled. It returns the entered pair on OK and nothing on cancel.
 */
#include "app/LoginDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace zuvelo {

std::optional<Credentials> LoginDialog::ask(const QString& database, const QString& user,
                                            const QString& password)
{
    // A hidden or missing parent gives a top-level dialog.
    QDialog dialog(m_parent != nullptr && m_parent->isVisible() ? m_parent : nullptr);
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
    // Cancel, or closing the dialog any other way, returns no credentials.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The fields are read before return; they are the dialog's children and are deleted with it.
    return Credentials{userEdit->text(), passwordEdit->text()};
}

}  // namespace zuvelo
