#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class QAbstractButton;

namespace Ui {
class ColumnChooserDialog;
}

namespace zuvelo {

class Notifier;

// A grid's column chooser: the columns by their titles, each with a check box, and an OK
// button. It refuses to close with every box cleared and then warns with the grid's own text.
class ColumnChooserDialog final : public QDialog
{
    Q_OBJECT

public:
    struct Choice
    {
        QString title;
        bool visible;
    };

    ColumnChooserDialog(const QString& caption, const QList<Choice>& choices, QString refusal,
                        Notifier& notifier, QWidget* parent = nullptr);
    ~ColumnChooserDialog() override;

    int count() const;
    QString title(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    QAbstractButton* okButton() const;

public slots:
    void accept() override;

private:
    std::unique_ptr<Ui::ColumnChooserDialog> m_ui;
    QString m_refusal;
    Notifier& m_notifier;
};

}  // namespace zuvelo
