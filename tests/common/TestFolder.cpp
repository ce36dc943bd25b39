/*
 * Makes a fresh temporary directory the program folder while the object lives; the destructor
 * clears that setting before the directory itself is removed.
 */
#include "common/TestFolder.h"

#include "util/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

namespace zuvelo::test {

TestFolder::TestFolder()
{
    setProgramFolder(m_dir.path());
}

TestFolder::~TestFolder()
{
    setProgramFolder(QString());
}

QString TestFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TestFolder::file(const QString& name) const
{
    return path() + name;
}

void TestFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    // A failed open or a short write aborts the whole run rather than leaving a partial file
    // behind.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write test file %s", qPrintable(file(name)));
    }
}

QByteArray TestFolder::read(const QString& name) const
{
    QFile f(file(name));
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TestFolder::exists(const QString& name) const
{
    return QFileInfo::exists(file(name));
}

}  // namespace zuvelo::test
