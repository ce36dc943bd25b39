#include "gateway/ExchangeLog.h"

#include "util/ExecutableNames.h"
#include "util/FileRoutines.h"
#include "util/PlainFile.h"
#include "util/ProgramFolder.h"
#include "util/Regional.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace zuvelo {

void appendExchangeLog(const QDateTime& when, const QString& text)
{
    // One older file is kept, so the log never grows without bound.
    constexpr qint64 kRotateAt = 10 * 1024 * 1024;
    const QString path = programFolder() + kExchangeLog;
    const QFileInfo info(path);
    if (!info.isSymLink() && info.isFile() && info.size() >= kRotateAt) {
        const QString older = path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(path, older);
    }
    try {
        appendline(path, regionalDateTimeText(when) + QLatin1StringView("\r\n") + text);
    } catch (const NotPlainFile& refused) {
        // Whatever stands there is not ours to write through: the run goes on without a log.
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "zuvelo: %s\n", refused.what());
        }
    }
}

}  // namespace zuvelo
