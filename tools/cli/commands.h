// The command line's vocabulary: exit codes, options, the parsed invocation and the command table.
#pragma once

#include <Calvix/metadata.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Calvix::Cli
{

class Session;

// The one table of exit codes; --help and the README show it.
enum ExitCode {
    ExitSuccess = 0,
    ExitServerError = 1, // the server answered with an OCS failure, or turned the client away for now
    ExitUsage = 2,
    ExitNetwork = 3, // network, HTTP, TLS, login or file error
    ExitInterrupted = 130, // SIGINT; 128 + the signal number
    ExitTerminated = 143, // SIGTERM
};

// The exit code of a job's outcome: the one place where a kind of failure meets the table. No
// default, so that a kind added to the library fails the build until it has its row here.
constexpr ExitCode exitCodeOf(Metadata::Failure failure)
{
    using Failure = Metadata::Failure;
    switch (failure) {
    case Failure::None:
        return ExitSuccess;
    case Failure::Ocs:
    case Failure::RateLimited:
        return ExitServerError;
    case Failure::Http:
    case Failure::Transport:
    case Failure::Timeout:
    case Failure::Tls:
    case Failure::LoginRefused:
    case Failure::NotOcs:
    case Failure::BrokenReply:
    case Failure::NotInCache:
    case Failure::TooLarge:
    case Failure::ChecksumMismatch:
    case Failure::NotAFile:
    case Failure::TargetExists:
    case Failure::WriteFailed:
    case Failure::ArchiveRefused:
        return ExitNetwork;
    case Failure::Aborted:
        return ExitInterrupted; // the client aborts a job only for a signal
    }
    return ExitNetwork; // a kind from a newer library
}

// Checks one value given on the command line; returns the error text or an empty string.
using Check = QString (*)(const QString &option, const QString &value);

struct OptionSpec
{
    QString name; // long name, given as --name
    QString valueName; // empty for a flag
    QString help;
    QChar shortName = {};
    Check check = nullptr; // for the value; every value when repeatable, else the one used
    bool repeatable = false;
};

// What the command line asked for, parsed but not yet checked for meaning.
struct Invocation
{
    QString command;
    QStringList arguments;
    QHash<QString, QStringList> options; // the command's own options by long name
    QHash<QString, QStringList> globals; // global options by long name

    bool has(const QString &name) const { return options.contains(name); }
    QString value(const QString &name) const { return options.value(name).value(0); }
    QStringList values(const QString &name) const { return options.value(name); }
    bool hasGlobal(const QString &name) const { return globals.contains(name); }
    QString global(const QString &name) const { return globals.value(name).value(0); }
    bool json() const { return hasGlobal(QStringLiteral("json")); }
};

enum class Login {
    None, // sent without credentials unless --user is given
    Optional, // the server may accept it anonymously
    Required,
};

struct Command
{
    using Runner = int (*)(Session &, const Invocation &);

    Command(QString name, QString summary, QString synopsis, Runner run);

    // Settings for the rows of the table, each returning the command.
    Command &takes(int min, int max, QList<Check> checks = {}); // max -1: any number; checks in order
    Command &withOptions(QList<OptionSpec> options);
    Command &checkedBy(QString (*check)(const Invocation &));
    Command &needs(Login login);
    Command &withoutProvider();
    Command &withoutNetwork(int (*run)(const Invocation &)); // runs instead, without a session or provider file
    Command &explain(QString details);

    QString name;
    QString summary;
    QString synopsis; // the positional arguments, as shown in the help
    Runner run;
    int (*runLocal)(const Invocation &) = nullptr; // set by withoutNetwork()
    QString details; // more help text, may be empty
    QList<OptionSpec> options;
    int minArguments = 0;
    int maxArguments = 0;
    QList<Check> argumentChecks; // of the first arguments, in order
    Login login = Login::None;
    bool needsProvider = true;
    // Checks the whole input when single values do not tell; returns the error text or an empty string.
    QString (*check)(const Invocation &) = nullptr;
};

// Each exit code with what it means, for the help.
const QList<QPair<int, QString>> &exitCodes();

const QList<Command> &commands();
const Command *findCommand(const QString &name);
const QList<OptionSpec> &globalOptions();

} // namespace Calvix::Cli
