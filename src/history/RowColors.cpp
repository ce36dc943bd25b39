/*
 * Maps delivery statuses and incoming message kinds to the six configurable highlight colours, and
 * lets a colour be addressed by its settings key through slot. keys and the array in slot share
 * one order, so an index found in one picks the member from the other.
 */
#include "history/RowColors.h"

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>

namespace zuvelo {

int* RowColors::slot(const QString& key)
{
    // Must stay in the order of keys(). The pointers point into this object, so a result is valid
    // only as long as the object lives.
    int* const members[] = {&delivereds, &tempnotdelivereds, &notdelivereds,
                            &neoverenos, &incomings,         &answers};
    const qsizetype index = keys().indexOf(key);
    return index < 0 ? nullptr : members[index];
}

const QStringList& RowColors::keys()
{
    static const QStringList names = {
        QStringLiteral("delivereds"),    QStringLiteral("tempnotdelivereds"),
        QStringLiteral("notdelivereds"), QStringLiteral("neoverenos"),
        QStringLiteral("incomings"),     QStringLiteral("answers")};
    return names;
}

int outgoingRowColor(const QVariant& status, const RowColors& colors)
{
    bool ok = false;
    const qlonglong value = status.toLongLong(&ok);
    // A NULL or non-numeric status counts as not verified, and so does a negative value or one of
    // 1000 or more. For example, 40 lands in the second band.
    if (status.isNull() || !ok) {
        return colors.neoverenos;
    }
    if (value >= 0 && value <= 31) {
        return colors.delivereds;
    }
    if (value >= 32 && value <= 63) {
        return colors.tempnotdelivereds;
    }
    if (value >= 64 && value <= 999) {
        return colors.notdelivereds;
    }
    return colors.neoverenos;
}

std::optional<int> incomingRowColor(const QVariant& typ, const RowColors& colors)
{
    const QString kind = typ.toString();
    if (kind == QLatin1String("incoming_message")) {
        return colors.incomings;
    }
    if (kind == QLatin1String("answer_message")) {
        return colors.answers;
    }
    return std::nullopt;
}

int getbarvazpravy(const QSqlQueryModel& outgoingq, int row, const RowColors& colors)
{
    if (outgoingq.rowCount() == 0) {
        return kWhite;
    }
    const int column = outgoingq.record().indexOf(QStringLiteral("status"));
    // A row out of range, including -1 when there is no current row, reads the first row instead.
    const int current = row >= 0 && row < outgoingq.rowCount() ? row : 0;
    const QVariant status =
        column < 0 ? QVariant() : outgoingq.data(outgoingq.index(current, column));
    return outgoingRowColor(status, colors);
}

}  // namespace zuvelo
