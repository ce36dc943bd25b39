#pragma once

#include <QString>
#include <QStringList>

namespace zuvelo {

// The host product's way of opening the program pre-filled: a mode word, the number, the text,
// the name and "ontop" by position; "showlogin" anywhere.
struct CommandLine
{
    bool showLogin = false;
    bool invisible = false;
    QString phone;
    QString text;
    QString name;
    bool onTop = false;

    // arguments: without the program's own path.
    static CommandLine parse(const QStringList& arguments);
};

}  // namespace zuvelo
