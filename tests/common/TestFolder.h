#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zuvelo::test {

// A temporary program folder for one test; the program's files go there and vanish after.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    QString path() const;                     // with a trailing separator
    QString file(const QString& name) const;  // path() + name
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

}  // namespace zuvelo::test
