// libFuzzer target: the update service's version document of any bytes reads without a crash or
// an exception, and no file it names is written outside the program's folder or over one of the
// program's own files.

#include "FuzzSupport.h"
#include "update/UpdateInstall.h"
#include "update/UpdateService.h"
#include "util/NetState.h"
#include "util/ProgramFiles.h"

#include <QDir>

using namespace zuvelo;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    setOnlineOverride(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ReplyRunner runner(fuzz::rawBytes(data, size));
    const UpdateService service(GatewayConfig{}, &runner);
    const Tnovaverze offer = service.novaverze();  // documented never to throw
    FUZZ_CHECK(runner.exchanges() == 1);

    QStringList names;
    try {
        names = furtherFiles(offer);
    } catch (const Error&) {
        return 0;  // a name outside the folder: nothing is installed
    }
    const QDir folder(QStringLiteral("/opt/zuvelo"));
    for (const QString& name : names) {
        FUZZ_CHECK(!name.isEmpty() && !isProgramFileName(name));
        const QString path = QDir::cleanPath(folder.filePath(name));
        FUZZ_CHECK(path.startsWith(folder.path() + QLatin1Char('/')) &&
                   !path.mid(folder.path().size() + 1).contains(QLatin1Char('/')));
        (void)service.fileUrl(name);
    }
    return 0;
}
