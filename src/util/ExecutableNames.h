/*
 * Fixed names of the program's files and its language folder, as Latin-1 views that allocate
 * nothing until used. Only the two executable names depend on the platform: Windows adds the .exe
 * suffix, other systems drop it, and there the program's own name differs from the settings file's
 * name.
 */
#pragma once

#include <QLatin1StringView>

namespace zuvelo {

// The settings file is called "zuvelo", so the program itself cannot be on Linux.
#ifdef Q_OS_WIN
inline constexpr QLatin1StringView kProgramExecutable{"zuvelo.exe"};
inline constexpr QLatin1StringView kUpdateExecutable{"zuveloa.exe"};
#else
inline constexpr QLatin1StringView kProgramExecutable{"zuvelo-sms"};
inline constexpr QLatin1StringView kUpdateExecutable{"zuveloa"};
#endif

inline constexpr QLatin1StringView kSettingsFile{"zuvelo"};
inline constexpr QLatin1StringView kPlainSettingsFile{"zuvelo.ini"};
inline constexpr QLatin1StringView kExchangeLog{"zuvelo.log"};
inline constexpr QLatin1StringView kDumpLog{"zuveloa.log"};
inline constexpr QLatin1StringView kUpdateBackup{"zuvelo.bak"};
inline constexpr QLatin1StringView kSendJournal{"zuvelo.journal"};
inline constexpr QLatin1StringView kLanguageFolder{"lng"};
inline constexpr QLatin1StringView kLocalFileName{"zuvelo.db"};
inline constexpr QLatin1StringView kGridLayoutFile{"smsgrids.ini"};
inline constexpr QLatin1StringView kUdlFileName{"mssql.udl"};
inline constexpr QLatin1StringView kSdlFileName{"mssql.sdl"};

}  // namespace zuvelo
