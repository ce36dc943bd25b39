#pragma once

#include <QHash>
#include <QString>

namespace zuvelo {

// The numbered message texts. Czech is built in; a language file may replace any entry.
class Lexicon
{
public:
    static constexpr int kCount = 98;

    QString text(int entry) const;
    static QString czech(int entry);

    // Translations by entry number; entries missing here keep their Czech text.
    void setTranslations(QHash<int, QString> translations);

private:
    QHash<int, QString> m_translations;
};

}  // namespace zuvelo
