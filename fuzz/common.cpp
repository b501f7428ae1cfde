#include "common.h"

#include <QCoreApplication>

#include <cstdio>

namespace Calvix
{
namespace Fuzz
{
namespace
{
void dropMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
}
} // namespace

void init(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessages);
    // Lives for the whole run: libFuzzer never returns to main.
    static QCoreApplication app(*argc, *argv);
}
} // namespace Fuzz
} // namespace Calvix
