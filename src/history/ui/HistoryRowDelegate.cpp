/*
 * Makes a selected history row keep its model background colour as its highlight, with black text
 * whether or not the row is selected.
 */
#include "history/ui/HistoryRowDelegate.h"

#include <QBrush>

namespace zuvelo {

void HistoryRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant background = index.data(Qt::BackgroundRole);
    // Without a background role the highlight stays the style's normal selection colour.
    if (background.isValid()) {
        option->palette.setBrush(QPalette::Highlight, background.value<QBrush>());
    }
    option->palette.setColor(QPalette::HighlightedText, Qt::black);
    option->palette.setColor(QPalette::Text, Qt::black);
}

}  // namespace zuvelo
