#pragma once

#include <QStringList>

class QListWidget;

namespace zuvelo {

// The check list of further recipients: items "name = number" with a check mark each, flowing
// in columns.
class RecipientList final
{
public:
    explicit RecipientList(QListWidget* list);

    int seznamcount() const;
    QStringList checkedPhones() const;
    int count() const;
    QString itemText(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);

    // Appends a checked item; the column count follows the new item's length.
    void add(const QString& name, const QString& phone);
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // List commands of the pop-up menu.
    void removeSelected();
    void removeAll();
    void checkAll(bool checked);

private:
    void layoutColumns();

    QListWidget* m_list;
    int m_columns = 4;
};

}  // namespace zuvelo
