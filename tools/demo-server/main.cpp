// calvix-demo-server: a local OCS server with a sample catalog, for trying out and testing
// OCS clients offline.

#include "catalog.h"
#include "demoserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace
{

// Installed data first, then the source tree the binary was built from.
QString defaultDataDir()
{
    // Paths are taken relative to the executable, not the working directory, so the server finds
    // its data wherever it is started from.
    const QDir binDir(QCoreApplication::applicationDirPath());
    const QStringList candidates {
        binDir.filePath(u"../share/calvix-demo-server/data"_s),
#ifdef CALVIX_DEMO_SOURCE_DATA_DIR
        QStringLiteral(CALVIX_DEMO_SOURCE_DATA_DIR),
#endif
    };
    // The first candidate that holds a catalog.json wins, and a directory without one is passed
    // over. Only the presence of the file is tested here; whether it can be used is left to
    // Catalog::load().
    for (const QString &dir : candidates) {
        if (QFileInfo::exists(QDir(dir).filePath(u"catalog.json"_s)))
            return QDir::cleanPath(dir);
    }
    // An empty result means no candidate matched; main() turns it into a usage error.
    return {};
}

// A variable that is set but empty counts as unset and yields the fallback.
QString fromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

// Exits with 2 for bad arguments, an unknown --publish id or no data directory, and with 1 when
// loading the catalog or listening fails. Otherwise the result is that of the event loop.
int main(int argc, char *argv[])
{
    // Must come before defaultDataDir() and parser.process(), which both need the application
    // object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"calvix-demo-server"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(CALVIX_DEMO_SERVER_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Local OCS server with a sample catalog. Prints the OCS base URL on the first line of "
        "standard output and the provider file URL on the second."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        u"port"_s, u"Port on 127.0.0.1; 0 picks a free one (default)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption dataOption(u"data"_s, u"Directory with the catalog data files."_s, u"DIR"_s);
    const QCommandLineOption userOption(
        u"user"_s, u"Login name of the demo account (else $CALVIX_DEMO_USER, else \"demo\")."_s, u"NAME"_s);
    const QCommandLineOption passwordOption(
        u"password"_s, u"Password of the demo account (else $CALVIX_DEMO_PASSWORD, else \"demo\")."_s, u"PW"_s);
    const QCommandLineOption logOption(
        u"log"_s, u"Write one line per request (method, path and query) to FILE."_s, u"FILE"_s);
    const QCommandLineOption verboseOption(u"verbose"_s, u"Print each request line to standard error."_s);
    const QCommandLineOption maxAgeOption(
        u"max-age"_s, u"Seconds a client may cache a reply (Cache-Control max-age, default 60)."_s, u"N"_s, u"60"_s);
    const QCommandLineOption linkLifetimeOption(u"link-lifetime"_s,
        u"Seconds a download link stays valid (default 3600); older or foreign links get 403."_s, u"SECONDS"_s,
        u"3600"_s);
    // Has no default value, so without the option the parsing below is skipped and rateLimit stays
    // 0, which means no limit.
    const QCommandLineOption rateLimitOption(u"rate-limit"_s,
        u"Allow N API requests per SECONDS and client address, refuse the rest (default: no limit)."_s, u"N/SECONDS"_s);
    const QCommandLineOption rateLimitStyleOption(u"rate-limit-style"_s,
        u"How to refuse: \"ocs\" (an OCS reply with status code 200, HTTP 200; the default) or \"http\" "
        "(HTTP 429 with Retry-After)."_s,
        u"STYLE"_s, u"ocs"_s);
    const QCommandLineOption publishOption(u"publish"_s,
        u"Put out a new version of content ID before serving, as POST /admin/publish/ID does while running "
        "(repeatable)."_s,
        u"ID"_s);
    parser.addOption(publishOption);
    parser.addOptions({portOption, dataOption, userOption, passwordOption, logOption, verboseOption, maxAgeOption,
        linkLifetimeOption, rateLimitOption, rateLimitStyleOption});
    // Ends the process itself for --help, --version and unknown options, so nothing below runs in
    // those cases.
    parser.process(app);

    QTextStream err(stderr);
    // Returns the exit code so that a caller can report and leave main() in one statement.
    const auto usageError = [&](const QString &message) {
        err << "calvix-demo-server: " << message << Qt::endl;
        return 2;
    };
    // The flag is needed because toUInt() gives 0 on failure, and 0 is also a valid request for a
    // free port. The upper bound protects the quint16 cast below: 65536 would wrap to 0 and
    // silently pick a free port.
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "calvix-demo-server: invalid port " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    const QString dataDir = parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir();
    if (dataDir.isEmpty()) {
        err << "calvix-demo-server: no data directory found; pass --data DIR" << Qt::endl;
        return 2;
    }

    Calvix::Demo::Catalog catalog;
    QString error;
    if (!catalog.load(dataDir, &error)) {
        err << "calvix-demo-server: " << error << Qt::endl;
        return 1;
    }

    // Runs before the server listens, so the first client already sees the new versions. Ids are
    // handled in command-line order, and one given twice is published twice.
    for (const QString &id : parser.values(publishOption)) {
        if (catalog.publish(id).isEmpty()) {
            err << "calvix-demo-server: --publish: no content " << id << Qt::endl;
            return 2;
        }
    }

    // The demo account is for the demo only; its defaults are public.
    Calvix::Demo::ServerOptions options;
    // The command line beats the environment, which beats "demo". An explicit empty --user does
    // not fall back; it is refused further down.
    options.user = parser.isSet(userOption) ? parser.value(userOption) : fromEnvironment("CALVIX_DEMO_USER", u"demo"_s);
    options.password = parser.isSet(passwordOption) ? parser.value(passwordOption)
                                                    : fromEnvironment("CALVIX_DEMO_PASSWORD", u"demo"_s);
    options.logFile = parser.value(logOption);
    options.verbose = parser.isSet(verboseOption);

    bool maxAgeOk = false;
    options.maxAge = parser.value(maxAgeOption).toInt(&maxAgeOk);
    if (!maxAgeOk || options.maxAge < 0)
        return usageError(u"invalid --max-age %1: expected seconds, 0 or more"_s.arg(parser.value(maxAgeOption)));
    bool lifetimeOk = false;
    options.linkLifetime = parser.value(linkLifetimeOption).toInt(&lifetimeOk);
    if (!lifetimeOk || options.linkLifetime < 1)
        return usageError(
            u"invalid --link-lifetime %1: expected seconds, 1 or more"_s.arg(parser.value(linkLifetimeOption)));
    // "30/60" gives a limit of 30 and a window of 60. For "30" alone, value(1) returns an empty
    // string instead of reading out of range, so windowOk turns false. The size check catches
    // extra parts, as in "30/60/5".
    if (parser.isSet(rateLimitOption)) {
        const QStringList parts = parser.value(rateLimitOption).split(u'/');
        bool countOk = false;
        bool windowOk = false;
        options.rateLimit = parts.value(0).toInt(&countOk);
        options.rateLimitWindow = parts.value(1).toInt(&windowOk);
        if (parts.size() != 2 || !countOk || !windowOk || options.rateLimit < 1 || options.rateLimitWindow < 1) {
            return usageError(u"invalid --rate-limit %1: expected N/SECONDS, both 1 or more, such as 30/60"_s.arg(
                parser.value(rateLimitOption)));
        }
    }
    // The comparison is case-sensitive, so "HTTP" is refused.
    const QString style = parser.value(rateLimitStyleOption);
    if (style == u"http")
        options.rateLimitStyle = Calvix::Demo::ServerOptions::RateLimitStyle::Http;
    else if (style != u"ocs")
        return usageError(u"invalid --rate-limit-style %1: expected ocs or http"_s.arg(style));
    if (options.user.isEmpty()) {
        err << "calvix-demo-server: the login name must not be empty" << Qt::endl;
        return 2;
    }

    // The server keeps a pointer to the catalog, so the catalog must be declared first: locals are
    // destroyed in reverse order.
    Calvix::Demo::DemoServer server(&catalog, options);
    if (!server.listen(quint16(port), &error)) {
        err << "calvix-demo-server: " << error << Qt::endl;
        return 1;
    }

    // Scripts and tests read the first line to find the server, so flush it at once.
    QTextStream out(stdout);
    // The URLs are read only after listen() has succeeded, because with port 0 the real port is
    // not known earlier. Messages go to standard error to keep these two lines easy to parse.
    out << server.baseUrl().toString() << '\n' << server.providerFileUrl().toString() << Qt::endl;
    // The password is shown only when both name and password are the public defaults; a custom one
    // is never printed here.
    err << "calvix-demo-server: serving " << QDir::toNativeSeparators(dataDir) << " at " << server.rootUrl().toString()
        << Qt::endl
        << "calvix-demo-server: demo login \"" << options.user << "\""
        << (options.password == u"demo" && options.user == u"demo" ? " with password \"demo\"" : "")
        << " (for the demo only)" << Qt::endl;
    return app.exec();
}
