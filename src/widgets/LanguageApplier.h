#pragma once

#include <QHash>
#include <QString>

class QWidget;

namespace zuvelo {

// Puts a window's captions into the current language. The Czech captions are remembered the
// first time, so switching back restores them; controls tagged -799 keep theirs always.
class LanguageApplier final
{
public:
    static constexpr int kUntranslatedTag = -799;

    // texts: "objectName.property" -> text; missing entries give the Czech caption.
    static void apply(QWidget* window, const QHash<QString, QString>& texts);
};

}  // namespace zuvelo
