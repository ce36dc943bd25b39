/*
 * Shows the given choices as checkable rows of a list, in their order, and exposes the rows by
 * position. title, isChecked and setChecked treat a row outside the list as empty and unchecked,
 * and ignore it when setting. accept lets the dialog close only while at least one row is checked;
 * otherwise it shows the refusal text through the notifier and leaves the dialog open.
 */
#include "widgets/ColumnChooserDialog.h"

#include "ui_ColumnChooserDialog.h"
#include "util/Dm.h"
#include "util/Notifier.h"

#include <QPushButton>

namespace zuvelo {

ColumnChooserDialog::ColumnChooserDialog(const QString& caption, const QList<Choice>& choices,
                                         QString refusal, Notifier& notifier, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::ColumnChooserDialog>()),
      m_refusal(std::move(refusal)),
      m_notifier(notifier)
{
    m_ui->setupUi(this);
    setWindowTitle(caption);
    // The ampersand makes O the button's keyboard accelerator.
    okButton()->setText(QStringLiteral("&OK"));
    for (const Choice& choice : choices) {
        auto* item = new QListWidgetItem(choice.title, m_ui->sloupcelb);
        // Items can be checked and selected but not edited, so titles stay as given.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(choice.visible ? Qt::Checked : Qt::Unchecked);
    }
    m_ui->sloupcelb->setCurrentRow(0);
}

ColumnChooserDialog::~ColumnChooserDialog() = default;

int ColumnChooserDialog::count() const
{
    return m_ui->sloupcelb->count();
}

QString ColumnChooserDialog::title(int row) const
{
    const QListWidgetItem* item = m_ui->sloupcelb->item(row);
    return item != nullptr ? item->text() : QString();
}

bool ColumnChooserDialog::isChecked(int row) const
{
    const QListWidgetItem* item = m_ui->sloupcelb->item(row);
    return item != nullptr && item->checkState() == Qt::Checked;
}

void ColumnChooserDialog::setChecked(int row, bool checked)
{
    if (QListWidgetItem* item = m_ui->sloupcelb->item(row)) {
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

QAbstractButton* ColumnChooserDialog::okButton() const
{
    return m_ui->buttonBox->button(QDialogButtonBox::Ok);
}

void ColumnChooserDialog::accept()
{
    for (int row = 0; row < count(); ++row) {
        // The first checked row found is enough to close with OK.
        if (isChecked(row)) {
            QDialog::accept();
            return;
        }
    }
    // A grid without a single column could not be used, nor this dialog reached again.
    m_notifier.message(dmText(Txt::WarningCaption), m_refusal, BoxIcon::Warning);
}

}  // namespace zuvelo
