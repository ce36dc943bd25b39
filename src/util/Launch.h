#pragma once

#include <QString>

#include <functional>

namespace zuvelo {

// Starts an executable file with the parameters (split as a shell would) in the working folder
// (empty: the current one), or opens any other file with the desktop's default application.
// The outcome is not checked.
void launchfile(const QString& path, const QString& parameters, const QString& folder);

using LaunchHandler =
    std::function<void(const QString& path, const QString& parameters, const QString& folder)>;

// Routes every launchfile call to the handler instead (tests record launches rather than open
// a viewer); an empty handler returns to the real launch.
void setLaunchHandler(LaunchHandler handler);

}  // namespace zuvelo
