#pragma once

#include <QString>
#include <exception>

namespace zuvelo {

// A failure carrying the text the user is shown; caught at the named failure points and turned
// into result texts or an error box.
class Error : public std::exception
{
public:
    explicit Error(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

}  // namespace zuvelo
