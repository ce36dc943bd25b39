#pragma once

#include "store/LoginPrompt.h"

class QWidget;

namespace zuvelo {

// The host database's login: user name and password, prefilled from the connection string.
class LoginDialog final : public LoginPrompt
{
public:
    explicit LoginDialog(QWidget* parent) : m_parent(parent) {}

    std::optional<Credentials> ask(const QString& database, const QString& user,
                                   const QString& password) override;

private:
    QWidget* m_parent;
};

}  // namespace zuvelo
