/*
 * Parses an OLE DB connection string into an ordered list of key/value pairs, looks values up by a
 * list of alias names, and writes the pairs back out. parse works through the text one piece at a
 * time: the text up to '=' is the key, and readConnectionValue reads the value that starts at the
 * current position, using the quote character chosen here. All key comparisons go through
 * normalizedKey, so a repeated key replaces the earlier value in place. toString quotes only the
 * values that would otherwise read back differently.
 */
#include "store/OleDbString.h"

#include "store/ConnectionValue.h"

namespace zuvelo {

// Trims, collapses inner runs of whitespace and lower-cases, so " Data  Source " and "data source"
// compare equal.
QString OleDbString::normalizedKey(const QString& key)
{
    return key.simplified().toLower();
}

OleDbString OleDbString::parse(const QString& text)
{
    OleDbString result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        // This piece has no key: there is no '=' left, or a ';' comes first. For "junk;Provider=X"
        // the ';' at 4 comes before the '=' at 13, so parsing resumes at 5.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A piece without "=" carries nothing.
            if (semicolon < 0) {
                // With no ';' either, the rest of the text is a tail with no key, and parsing
                // ends.
                break;
            }
            i = semicolon + 1;
            continue;
        }
        // The key is everything from i up to the '=', with its outer spaces removed and inner runs
        // collapsed.
        const QString key = text.mid(i, equals - i).simplified();
        i = equals + 1;
        // Skipping spaces first lets a quote still be recognised in "Key= 'v'".
        while (i < n && text.at(i).isSpace()) {
            ++i;
        }
        // A value that starts with ' is read with ' as its quote; any other value is read with "
        // as its quote.
        const QChar quote =
            i < n && text.at(i) == QLatin1Char('\'') ? QLatin1Char('\'') : QLatin1Char('"');
        const QString value = readConnectionValue(text, i, quote, quote);
        // A piece such as "=x;" has its value read, so parsing resumes after it, but the pair is
        // dropped.
        if (key.isEmpty()) {
            continue;
        }
        // A repeated key: the later value counts, as with the providers.
        const QString normalized = normalizedKey(key);
        bool replaced = false;
        // On a match, only the value changes: the first spelling of the key and its position in
        // the list stay.
        for (auto& pair : result.m_pairs) {
            if (normalizedKey(pair.first) == normalized) {
                pair.second = value;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            result.m_pairs.append({key, value});
        }
    }
    return result;
}

// Aliases are tried in the order the caller gives them. The first alias that is present wins, even
// when another alias appears earlier in the string.
qsizetype OleDbString::indexOf(std::initializer_list<const char*> names) const
{
    for (const char* name : names) {
        const QString wanted = normalizedKey(QString::fromLatin1(name));
        for (qsizetype i = 0; i < m_pairs.size(); ++i) {
            if (normalizedKey(m_pairs.at(i).first) == wanted) {
                return i;
            }
        }
    }
    return -1;
}

QString OleDbString::value(std::initializer_list<const char*> names) const
{
    const qsizetype i = indexOf(names);
    return i < 0 ? QString() : m_pairs.at(i).second;
}

bool OleDbString::contains(std::initializer_list<const char*> names) const
{
    return indexOf(names) >= 0;
}

void OleDbString::setValue(std::initializer_list<const char*> names, const QString& value)
{
    const qsizetype i = indexOf(names);
    if (i >= 0) {
        m_pairs[i].second = value;
    } else if (names.size() > 0) {
        // When no alias is present, the pair is stored under the first name exactly as it is
        // written.
        m_pairs.append({QString::fromLatin1(*names.begin()), value});
    }
}

QString OleDbString::toString() const
{
    QString result;
    for (const auto& [key, value] : m_pairs) {
        QString shown = value;
        // A value is quoted when it is empty, holds ';' or '"', starts with ', or has spaces at
        // either end. Inner '"' are doubled, so a"b is written as "a""b".
        if (value.isEmpty() || value.contains(QLatin1Char(';')) ||
            value.contains(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')) ||
            value != value.trimmed()) {
            shown = QLatin1Char('"') +
                    QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                    QLatin1Char('"');
        }
        // Every pair ends with ';', the last one included.
        result += key + QLatin1Char('=') + shown + QLatin1Char(';');
    }
    return result;
}

}  // namespace zuvelo
