#pragma once

#include <QStyledItemDelegate>

namespace zuvelo {

// Paints a history row's state colour also while the row is selected, with black text: a
// selected row keeps telling the state of its message. A row without a colour of its own keeps
// the normal selection background, still with black text.
class HistoryRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace zuvelo
