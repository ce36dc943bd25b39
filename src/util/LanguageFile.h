#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace zuvelo {

// One language file: "LANGUAGE_FILE" on the first line, then [Info] (Name, Code), [Lexicon]
// (entry number = text) and one section per window (objectName.property = text).
class LanguageFile
{
public:
    static constexpr QLatin1StringView kSignature{"LANGUAGE_FILE"};
    static constexpr QLatin1StringView kExtension{".lng"};

    // Empty when the file cannot be read or lacks the signature line.
    static std::optional<LanguageFile> load(const QString& path);
    static std::optional<LanguageFile> parse(const QString& text, const QString& fallbackName);

    QString name() const { return m_name; }
    QString code() const { return m_code; }
    QHash<int, QString> lexicon() const { return m_lexicon; }
    // "objectName.property" -> text for the window called so.
    QHash<QString, QString> window(const QString& windowName) const;

private:
    QString m_name;
    QString m_code;
    QHash<int, QString> m_lexicon;
    QHash<QString, QHash<QString, QString>> m_windows;  // window name (lower case) -> texts
};

}  // namespace zuvelo
