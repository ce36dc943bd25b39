#pragma once

#include "recipients/RecipientFiles.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QListWidget;
class QWidget;

namespace zuvelo {

class WindowContext;

// The list, its group and button, the bulk-mode option it answers and its menu's actions.
struct RecipientListControls
{
    QListWidget* list = nullptr;        // seznamlb
    QWidget* group = nullptr;           // dalsiprijemcijvgb
    QAbstractButton* add = nullptr;     // pridatb
    QCheckBox* bulk = nullptr;          // hromadnesmschb
    QAction* removeSelected = nullptr;  // odstranitprijemcemi
    QAction* removeAll = nullptr;       // odstranitvsechnyprijemcemi
    QAction* checkAll = nullptr;        // oznacitvsechnymi
    QAction* uncheckAll = nullptr;      // zrusitoznacenimi
};

// The recipient typed on the "sms" tab, which "přidat do seznamu" adds.
struct TypedRecipient
{
    QString name;
    QString phone;
};

// The check list of further recipients with bulk mode: items "name = number" with a check mark
// each, flowing in columns; the typed recipient added with "přidat do seznamu"; the list
// commands of its pop-up menu.
class RecipientList final : public QObject
{
    Q_OBJECT

public:
    // typed: asked for the typed recipient at each "add".
    RecipientList(WindowContext& context, const RecipientListControls& controls,
                  std::function<TypedRecipient()> typed, QObject* parent = nullptr);

    int seznamcount() const;
    QStringList checkedPhones() const;
    // Changes with every change of the items or their check marks, so that what is worked out
    // from the checked items can be kept while only the message changes.
    quint64 revision() const { return m_revision; }
    int count() const;
    QString itemText(int index) const;
    // The item the list stands on; nothing when there is none.
    std::optional<QString> currentItemText() const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);

    // Appends a checked item; the column count follows the new item's length.
    void add(const QString& name, const QString& phone);
    // Appends an item as a list file holds it, its text unchanged.
    void appendItem(const QString& text, bool checked);
    // Appends the items of a list file in one step.
    void appendItems(const QList<ListItem>& items);
    // Every item with its check mark, in list order.
    QList<ListItem> items() const;
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // List commands of the pop-up menu.
    void removeSelected();
    void removeAll();
    void checkAll(bool checked);

    void pridatbClick();
    // A release on the bulk-mode option.
    void hromadnesmschbReleased();
    // The group and the add button shown in bulk mode only.
    void zapnoutvypnouthromadne();
    // The list and the add button while a send runs.
    void setInputsEnabled(bool enabled);
    // Empties the list without a recount (a load that follows recounts once at its end).
    void clear();

signals:
    // The checked items may have changed: the price estimate and the counter follow.
    void recountWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutColumns();

    WindowContext& m_context;
    RecipientListControls m_ui;
    std::function<TypedRecipient()> m_typed;
    int m_columns = 4;
    quint64 m_revision = 0;
};

}  // namespace zuvelo
