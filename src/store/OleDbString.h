#pragma once

#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

namespace zuvelo {

// An OLE DB connection string as key/value pairs: keys compare without regard to case and
// to runs of spaces, values may be quoted with " or ' (a doubled quote stands for itself).
class OleDbString
{
public:
    static OleDbString parse(const QString& text);

    // The value of the first of the names present; empty when none is.
    QString value(std::initializer_list<const char*> names) const;
    bool contains(std::initializer_list<const char*> names) const;
    // Replaces the first of the names present, or appends the first name.
    void setValue(std::initializer_list<const char*> names, const QString& value);

    QString provider() const { return value({"Provider"}); }
    const QList<std::pair<QString, QString>>& pairs() const { return m_pairs; }

    // The string as a provider reports it back: Key=Value; each, an empty value as "".
    QString toString() const;

    static QString normalizedKey(const QString& key);

private:
    qsizetype indexOf(std::initializer_list<const char*> names) const;

    QList<std::pair<QString, QString>> m_pairs;
};

}  // namespace zuvelo
