// calvix: a command-line client for Open Collaboration Services servers.

#include "checks.h"
#include "commands.h"
#include "localfile.h"
#include "output.h"
#include "session.h"
#include "settings.h"
#include "terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSslConfiguration>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Calvix::Cli;

namespace
{

// A global because Qt's message handler is a plain function with no room for context. It stays
// false until main() has checked the input and read the password, so library messages before that
// are dropped.
bool verboseMessages = false;

// The library reports through Qt's message handler; its messages are noise unless asked for.
void messageHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Prompting is off on purpose; the refused login is reported with its reply.
    if (verboseMessages && !message.contains(u"No authentication credentials provided"))
        err() << "calvix: [library] " << terminalSafe(message) << Qt::endl;
}

// Returns the exit code so that a caller can report and leave in one statement. With "search" the
// hint reads 'calvix search --help', with an empty command 'calvix --help'.
int usageError(const QString &message, const QString &command)
{
    printError(message);
    err() << "Try 'calvix " << (command.isEmpty() ? QString() : command + u' ') << "--help' for more information."
          << Qt::endl;
    return ExitUsage;
}

// The four spaces stand in for "-x, ", so the long names line up whether or not an option has a
// short one.
QString optionLabel(const OptionSpec &option)
{
    QString label = option.shortName.isNull() ? u"    --%1"_s.arg(option.name)
                                              : u"-%1, --%2"_s.arg(option.shortName).arg(option.name);
    if (!option.valueName.isEmpty())
        label += u' ' + option.valueName;
    return label;
}

// Measures all labels first, so that the help texts start in one column even after the longest
// label.
void printOptions(const QList<OptionSpec> &options)
{
    qsizetype width = 0;
    for (const OptionSpec &option : options)
        width = std::max(width, optionLabel(option).size());
    for (const OptionSpec &option : options)
        out() << "  " << optionLabel(option).leftJustified(width) << "  " << option.help << '\n';
}

void printHelp()
{
    out() << "Usage: calvix [OPTIONS] COMMAND [ARGUMENTS]\n\n"
             "A client for Open Collaboration Services servers.\n\nCommands:\n";
    qsizetype width = 0;
    for (const Command &command : commands())
        width = std::max(width, command.name.size());
    for (const Command &command : commands())
        out() << "  " << command.name.leftJustified(width) << "  " << command.summary << '\n';
    out() << "\nOptions:\n";
    printOptions(globalOptions());
    out() << "\nRun 'calvix COMMAND --help' for the arguments and options of a command.\n";

    // Where the provider file comes from when --provider-file is not given, first match wins.
    QString source;
    // Filled but not shown: a configuration that cannot be read must not keep the help from
    // printing. providerFiles() is where the same error stops the run.
    QString configError;
    const QString fallback = defaultProviderFile(&source, &configError);
    out() << "\nWithout --provider-file, the provider file is named by:\n"
          << "  $CALVIX_PROVIDER_FILE" << (qEnvironmentVariableIsSet("CALVIX_PROVIDER_FILE") ? "" : " (not set)") << '\n'
          << "  provider-file=PATH_OR_URL in " << QDir::toNativeSeparators(configFile())
          << (QFile::exists(configFile()) ? "" : " (no such file)") << '\n'
          << "  else the platform's default provider files\n";
    if (!fallback.isEmpty())
        out() << "Now: " << fallback << " (from " << source << ")\n";
    out() << "\nReplies are cached in " << QDir::toNativeSeparators(cacheFolder()) << " ('calvix cache clear').\n";

    out() << "\nExit status:\n";
    // Three places fit the longest codes, such as 130 for an interrupt.
    for (const auto &[code, meaning] : exitCodes())
        out() << "  " << QString::number(code).rightJustified(3) << "  " << meaning << '\n';
}

void printCommandHelp(const Command &command)
{
    // The usage line mirrors parseArguments(): global options before the command name, the
    // command's own after it.
    QString usage = u"Usage: calvix [OPTIONS] "_s + command.name;
    if (!command.options.isEmpty())
        usage += u" [" + command.name.toUpper() + u" OPTIONS]";
    if (!command.synopsis.isEmpty())
        usage += u' ' + command.synopsis;
    // Summaries are stored in the form the command list prints, so the first letter is raised on a
    // copy. The summary must not be empty, since at(0) needs a character.
    QString summary = command.summary;
    summary[0] = summary.at(0).toUpper();
    out() << usage << "\n\n" << summary << ".\n";
    if (!command.options.isEmpty()) {
        out() << "\nOptions of " << command.name << ":\n";
        printOptions(command.options);
    }
    if (!command.details.isEmpty())
        out() << '\n' << command.details << '\n';
    if (command.login == Login::Required)
        out() << "\nNeeds a login: --user NAME before the command.\n";
    else if (command.login == Login::Optional)
        out() << "\nWith --user NAME before the command, it is sent under that login.\n";
    out() << "\nThe options for every command (--provider-file, --user, --json ...) are in 'calvix --help'.\n";
}

// Splits the command line into command, arguments and options. After the command name its own
// options come first, so that "search --user NAME" filters while "--user NAME search" logs in.
bool parseArguments(const QStringList &arguments, Invocation *invocation, QString *error)
{
    // Null until the command name has been read. Which options are known, and whether a plain word
    // is a command or an argument, depends on it.
    const Command *command = nullptr;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        // Only the first "--" is dropped; a later one is an ordinary argument. If no command has
        // been read yet, the next word is still taken as the command.
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" stands for standard input or output, so it counts as an argument and not as
        // an option.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            if (command) {
                invocation->arguments.append(argument);
                continue;
            }
            command = findCommand(argument);
            if (!command) {
                *error = u"unknown command '%1'"_s.arg(argument);
                return false;
            }
            invocation->command = argument;
            continue;
        }

        // A short option is one letter, and whatever is attached to it is its value: "-ofile"
        // gives "o" and "file". Flags therefore cannot be bundled, as "-ab" reads as "a" with the
        // value "b".
        const bool isLong = argument.startsWith(u"--");
        QString name = isLong ? argument.mid(2) : argument.mid(1, 1);
        QString value;
        bool hasValue = false;
        // Splits at the first "=", so "--name=a=b" gives the value "a=b". hasValue is kept apart
        // from the text because "--name=" does give a value, an empty one.
        if (isLong && name.contains(u'=')) {
            value = name.section(u'=', 1);
            name = name.section(u'=', 0, 0);
            hasValue = true;
        } else if (!isLong && argument.size() > 2) {
            value = argument.mid(2);
            hasValue = true;
        }
        const auto matches
            = [&](const OptionSpec &option) { return isLong ? option.name == name : option.shortName == name.at(0); };
        bool global = false;
        const OptionSpec *known = nullptr;
        // The command's own options are tried first and so hide a global one of the same name. One
        // it does not know falls through to the globals, which is how --help works after a
        // command.
        if (command) {
            const auto it = std::find_if(command->options.cbegin(), command->options.cend(), matches);
            known = it == command->options.cend() ? nullptr : &*it;
        }
        if (!known) {
            // begin and end come from separate calls and known keeps pointing into the list, so
            // globalOptions() must return a reference to one lasting list.
            const auto it = std::find_if(globalOptions().cbegin(), globalOptions().cend(), matches);
            known = it == globalOptions().cend() ? nullptr : &*it;
            global = true;
        }
        // Only the name: whatever follows "=" might be a secret.
        const QString shown = isLong ? u"--"_s + name : u"-"_s + name;
        if (!known) {
            *error = u"unknown option '%1'"_s.arg(shown);
            if (name == u"password")
                *error += u" (the password comes from $CALVIX_PASSWORD, --password-file or a prompt)"_s;
            return false;
        }
        // An empty valueName marks a flag. Flags are stored too, with an empty value, so that
        // their presence can be tested.
        if (known->valueName.isEmpty()) {
            if (hasValue) {
                *error = u"option '%1' takes no value"_s.arg(shown);
                return false;
            }
        } else if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *error = u"option '%1' needs a value (%2)"_s.arg(shown, known->valueName);
                return false;
            }
            // Takes the next word whatever it looks like, even with a leading "-", and moves past
            // it. Values are collected under the long name, so both spellings share one list and
            // repeats keep their order.
            value = arguments.at(++i);
        }
        (global ? invocation->globals : invocation->options)[known->name].append(value);
    }
    // A missing command is not an error here, because --help and --version are valid without one;
    // main() checks for it after those two.
    return true;
}

// The largest page the protocol lets a server send.
constexpr int maxPageSize = 100;

// Unlike an error, a warning leaves the exit code alone and the run goes on.
void printWarning(const QString &message)
{
    err() << "calvix: warning: " << message << Qt::endl;
}

// Flushes standard output; a full disk or a closed pipe turns success into exit code 3.
int finishOutput(int code)
{
    // The stream goes first, as its text may still land in the stdio buffer that fflush() then
    // empties. ferror() also catches a write that failed earlier.
    out().flush();
    const bool failed = out().status() == QTextStream::WriteFailed || std::fflush(stdout) != 0 || std::ferror(stdout);
    // A command that already failed keeps its own code, which says more than a failed write
    // afterwards.
    if (failed && code == ExitSuccess) {
        // Saved at once, because the calls below may overwrite errno. It is used when the device
        // has no message or just Qt's generic one.
        const int error = errno;
        QString why = out().device() ? out().device()->errorString() : QString();
        if (why.isEmpty() || why == u"Unknown error")
            why = QString::fromLocal8Bit(std::strerror(error));
        printError(u"cannot write to standard output: %1"_s.arg(why));
        return ExitNetwork;
    }
    return code;
}

// Adds the certificate authorities of a PEM file to the system's, for every request to come.
int trustAuthorities(const QString &path)
{
    QByteArray pem;
    if (const QString why = readLocalFile(path, smallFileLimit, &pem); !why.isEmpty()) {
        printError(u"cannot read the CA file %1: %2"_s.arg(path, why));
        return ExitNetwork;
    }
    const QList<QSslCertificate> authorities = QSslCertificate::fromData(pem, QSsl::Pem);
    if (authorities.isEmpty()) {
        printError(u"no PEM certificate in the CA file %1"_s.arg(path));
        return ExitNetwork;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return ExitSuccess;
}

// A plain path such as "conf/providers.xml" has no "://" and is treated as a local file.
bool isUrl(const QString &text)
{
    return text.contains(u"://");
}

// Returns an exit code; 0 when every provider file named is a usable URL or a readable file.
int providerFiles(const Invocation &invocation, QList<QUrl> *files)
{
    QStringList given = invocation.globals.value(u"provider-file"_s);
    if (given.isEmpty()) {
        QString source;
        QString error;
        const QString fallback = defaultProviderFile(&source, &error);
        if (!error.isEmpty()) {
            printError(error);
            return ExitNetwork;
        }
        if (!fallback.isEmpty())
            given.append(fallback);
    }
    for (const QString &text : std::as_const(given)) {
        QUrl url;
        if (isUrl(text)) {
            url = QUrl(text, QUrl::StrictMode);
            const QString scheme = url.scheme();
            if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"file"))
                return usageError(u"--provider-file: '%1' is not an http, https or file URL"_s.arg(text), {});
        } else {
            url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
        }
        if (url.isLocalFile()) {
            if (const QString why = checkLocalFile(url.toLocalFile(), providerFileLimit); !why.isEmpty()) {
                printError(u"cannot read the provider file %1: %2"_s.arg(text, why));
                return ExitNetwork;
            }
        }
        files->append(url);
    }
    return ExitSuccess;
}

// Returns an exit code; the password never comes from the command line.
int readPassword(const Invocation &invocation, const QString &user, QString *password)
{
    if (invocation.hasGlobal(u"password-file"_s)) {
        const QString path = invocation.global(u"password-file"_s);
        // Typed at a terminal, it is read without echo.
        if (path == u"-" && isTerminal(STDIN_FILENO) && promptPassword(u"Password for %1: "_s.arg(user), password))
            return ExitSuccess;
        QByteArray line;
        const QString why = path == u"-" ? readStandardInputLine(smallFileLimit, &line)
                                         : readLocalFile(path, smallFileLimit, &line);
        if (!why.isEmpty()) {
            printError(u"cannot read the password file %1: %2"_s.arg(path == u"-" ? u"(standard input)"_s : path, why));
            return ExitNetwork;
        }
        if (const qsizetype end = line.indexOf('\n'); end >= 0)
            line.truncate(end);
        while (line.endsWith('\r'))
            line.chop(1);
        *password = QString::fromUtf8(line);
        return ExitSuccess;
    }
    if (qEnvironmentVariableIsSet("CALVIX_PASSWORD")) {
        *password = qEnvironmentVariable("CALVIX_PASSWORD");
        return ExitSuccess;
    }
    if (promptPassword(u"Password for %1: "_s.arg(user), password))
        return ExitSuccess;
    printError(u"no password for %1: set CALVIX_PASSWORD, use --password-file FILE or run on a terminal"_s.arg(user));
    return ExitNetwork;
}

} // namespace

// Goes from cheap to costly: parse, answer --help or --version, check, run a local command, then
// prepare certificates, provider files and password, and only then open the session. A new check
// belongs before the session.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"calvix"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(CALVIX_CLI_VERSION));
    qInstallMessageHandler(messageHandler);
    installInterruptHandling(&app);

    // Everything is checked before the first request: bad input sends nothing.
    Invocation invocation;
    QString error;
    // If parsing failed after the command name, the hint points to that command's help; before it,
    // to the general help.
    if (!parseArguments(QCoreApplication::arguments(), &invocation, &error))
        return usageError(error, invocation.command);
    const Command *command = findCommand(invocation.command);
    // Comes before the other checks, so that help is available even when the command or its
    // required arguments are missing.
    if (invocation.hasGlobal(u"help"_s)) {
        if (command)
            printCommandHelp(*command);
        else
            printHelp();
        return ExitSuccess;
    }
    if (invocation.hasGlobal(u"version"_s)) {
        out() << "calvix " << QCoreApplication::applicationVersion() << '\n';
        return ExitSuccess;
    }
    if (!command)
        return usageError(u"no command given"_s, {});

    error = checkInvocation(*command, invocation);
    if (!error.isEmpty())
        return usageError(error, command->name);
    if (invocation.hasGlobal(u"offline"_s) && invocation.hasGlobal(u"no-cache"_s))
        return usageError(u"--offline answers from the cache, which --no-cache leaves out"_s, {});
    // Just a warning: the number is passed on unchanged, so 250 is still what the command sees.
    if (invocation.has(u"pagesize"_s) && invocation.value(u"pagesize"_s).toInt() > maxPageSize)
        printWarning(u"servers send at most %1 items per page; --pagesize %2 may be cut to that"_s.arg(
            QString::number(maxPageSize), invocation.value(u"pagesize"_s)));
    // A command with runLocal needs no session, so it ends here without reading provider files or
    // asking for a password.
    if (command->runLocal)
        return finishOutput(command->runLocal(invocation));

    // Must come before the session, whose requests rely on the default TLS configuration set here.
    if (invocation.hasGlobal(u"cacert"_s)) {
        if (int code = trustAuthorities(invocation.global(u"cacert"_s)))
            return code;
    }

    QList<QUrl> files;
    if (int code = providerFiles(invocation, &files))
        return code;
    QUrl providerChoice;
    if (invocation.hasGlobal(u"provider"_s)) {
        providerChoice = QUrl(invocation.global(u"provider"_s), QUrl::StrictMode);
        if (!providerChoice.isValid() || !providerChoice.scheme().startsWith(u"http"))
            return usageError(
                u"--provider: '%1' is not an http or https URL"_s.arg(invocation.global(u"provider"_s)), {});
    }

    const QString user = invocation.global(u"user"_s);
    if (invocation.hasGlobal(u"password-file"_s) && user.isEmpty())
        return usageError(u"--password-file needs --user NAME"_s, {});
    if (command->login == Login::Required && user.isEmpty()) {
        return usageError(u"this command needs --user NAME (the password comes from $CALVIX_PASSWORD, "
                          "--password-file FILE or a prompt)"_s,
            command->name);
    }
    // Read after the usage checks, so that nobody types a password for a command line that is then
    // refused. Without --user it stays empty.
    QString password;
    if (!user.isEmpty()) {
        if (int code = readPassword(invocation, user, &password))
            return code;
    }

    verboseMessages = invocation.hasGlobal(u"verbose"_s);
    if (verboseMessages)
        QLoggingCategory::setFilterRules(u"orvo.calvix.debug=true"_s);

    // Has to precede the settings below, which copy the value back through transferTimeout().
    // Without the option, the value already in force is used.
    if (invocation.hasGlobal(u"timeout"_s))
        setTransferTimeout(std::chrono::seconds(invocation.global(u"timeout"_s).toInt()));
    SessionSettings settings;
    settings.timeout = transferTimeout();
    // Under --no-cache the folder stays at its default, which tells the session settings that no
    // cache folder was chosen.
    if (!invocation.hasGlobal(u"no-cache"_s))
        settings.cacheFolder = cacheFolder();
    settings.offline = invocation.hasGlobal(u"offline"_s);
    settings.verbose = verboseMessages;
    Session session(files, providerChoice, user, password, settings);
    if (int code = session.open(command->needsProvider))
        return code;
    // An optional login is made here, before the command runs, so a refused one ends the run with
    // its own code.
    if (command->login == Login::Optional && !user.isEmpty()) {
        if (int code = session.logIn())
            return code;
    }
    // The result passes through finishOutput() last, so a command that succeeded but could not
    // write all its output still reports failure.
    const int code = command->run(session, invocation);
    // A runner that stopped for a signal says so with 130; which signal it was decides.
    return finishOutput(code == ExitInterrupted ? interruptExitCode() : code);
}
