/*
 * Holds the language in use. It lists the .lng files in one folder, loads the chosen one into the
 * lexicon under a write lock, and installs Qt's own translations to match. The constructor makes
 * itself the process-wide instance that instance() and exists() report, and the destructor clears
 * that only while it is still the instance. text() takes a shared lock, so workers read while
 * setCurrentLanguage swaps file and lexicon.
 */
#include "util/Dm.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <mutex>

namespace zuvelo {
namespace {

Dm* g_instance = nullptr;

}  // namespace

Dm::Dm(QString languageFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(languageFolder))
{
    // A later instance replaces an earlier one; the destructor then leaves the newer one in place.
    g_instance = this;
    installQtTranslations(kDesignLanguageCode);
}

Dm::~Dm()
{
    installQtTranslations(QString());
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void Dm::installQtTranslations(const QString& code)
{
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    // "cs - Czech" -> "cs"; English needs none, it is Qt's own language.
    const QString language = code.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (language.isEmpty() || language.startsWith(QLatin1String("en"))) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // Loaded as qtbase_<language> from Qt's translations folder; if loading or installing fails,
    // no translator is kept and Qt's texts stay in English.
    if (translator->load(QStringLiteral("qtbase_") + language,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        m_qtTranslator = std::move(translator);
    }
}

Dm& Dm::instance()
{
    Q_ASSERT(g_instance);
    return *g_instance;
}

bool Dm::exists()
{
    return g_instance != nullptr;
}

QString Dm::text(int entry) const
{
    const std::shared_lock locker(m_lock);
    return m_lexicon.text(entry);
}

QString Dm::fileFor(const QString& name) const
{
    const QDir dir(m_folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*") + LanguageFile::kExtension}, QDir::Files, QDir::Name);
    // Files are tried in name order and matched by the name inside the file, not the file name;
    // the first match wins.
    for (const QString& fileName : files) {
        const auto file = LanguageFile::load(dir.filePath(fileName));
        if (file && file->name().compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(fileName);
        }
    }
    return QString();
}

QStringList Dm::languages() const
{
    QStringList names{kDesignLanguage};
    const QDir dir(m_folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*") + LanguageFile::kExtension}, QDir::Files, QDir::Name);
    for (const QString& fileName : files) {
        const auto file = LanguageFile::load(dir.filePath(fileName));
        if (file && !names.contains(file->name(), Qt::CaseInsensitive)) {
            names.append(file->name());
        }
    }
    return names;
}

void Dm::setCurrentLanguage(const QString& name)
{
    std::optional<LanguageFile> file;
    // An empty name, the design language and a name with no readable file all leave file empty, so
    // each falls back to the design language.
    if (!name.isEmpty() && name.compare(kDesignLanguage, Qt::CaseInsensitive) != 0) {
        const QString path = fileFor(name);
        if (!path.isEmpty()) {
            file = LanguageFile::load(path);
        }
    }
    {
        // Only the swap holds the exclusive lock; the file is loaded before it and Qt's translator
        // set after, so text() callers wait no longer than the swap.
        const std::unique_lock locker(m_lock);
        m_file = std::move(file);
        m_current = m_file ? m_file->name() : QString(kDesignLanguage);
        m_lexicon.setTranslations(m_file ? m_file->lexicon() : QHash<int, QString>());
    }
    installQtTranslations(m_file ? m_file->code() : QString(kDesignLanguageCode));
    emit languageChanged();
}

QHash<QString, QString> Dm::windowTexts(const QString& windowName) const
{
    return m_file ? m_file->window(windowName) : QHash<QString, QString>();
}

}  // namespace zuvelo
