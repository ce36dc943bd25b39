#pragma once

#include <QString>
#include <optional>

namespace zuvelo {

struct Credentials
{
    QString user;
    QString password;
};

// The database login dialog; the window supplies it, tests script it.
class LoginPrompt
{
public:
    virtual ~LoginPrompt() = default;

    // Shown prefilled with what the connection string holds; nullopt when cancelled.
    virtual std::optional<Credentials> ask(const QString& database, const QString& user,
                                           const QString& password) = 0;
};

}  // namespace zuvelo
