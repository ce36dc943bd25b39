#pragma once

#include <QVariant>

namespace zuvelo {

// Whether a database value holds a number rather than a text: numbers are shown and sorted by
// value, not by their digits.
inline bool isNumericValue(const QVariant& value)
{
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

}  // namespace zuvelo
