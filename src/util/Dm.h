#pragma once

#include "util/LanguageFile.h"
#include "util/Lexicon.h"
#include "util/Texts.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <shared_mutex>

class QTranslator;

namespace zuvelo {

// The data module: the message catalogue and the localization engine. One exists for the whole
// run, created before any window; a test creates its own, which then is the instance.
class Dm final : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView kDesignLanguage{"Czech"};
    static constexpr QLatin1StringView kDesignLanguageCode{"cs - Czech"};

    // languageFolder: where the .lng files are looked for ("lng" beside the executable).
    explicit Dm(QString languageFolder, QObject* parent = nullptr);
    ~Dm() override;

    static Dm& instance();
    static bool exists();

    // Safe from any thread: workers build their result texts with it.
    QString text(int entry) const;

    QStringList languages() const;
    QString currentLanguage() const { return m_current; }
    // Unknown names and names without a readable file fall back to the design language.
    void setCurrentLanguage(const QString& name);
    // Translated captions of one window; empty for the design language.
    QHash<QString, QString> windowTexts(const QString& windowName) const;

signals:
    void languageChanged();

private:
    QString fileFor(const QString& name) const;
    // Qt's own texts (the standard buttons "Ano", "Ne", "Zrušit") in the language in use.
    void installQtTranslations(const QString& code);

    QString m_folder;
    QString m_current{kDesignLanguage};
    std::optional<LanguageFile> m_file;
    mutable std::shared_mutex m_lock;  // workers read the catalogue while the user may switch
    Lexicon m_lexicon;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

// The catalogue text of an entry in the current language; the Czech text before the data
// module exists.
inline QString dmText(Txt entry)
{
    return Dm::exists() ? Dm::instance().text(static_cast<int>(entry))
                        : Lexicon::czech(static_cast<int>(entry));
}

}  // namespace zuvelo
