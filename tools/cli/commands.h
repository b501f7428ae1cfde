// The command table: what each subcommand takes, how its input is checked and how it runs.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Calvix::Cli
{

class Session;

enum ExitCode {
    ExitSuccess = 0,
    ExitServerError = 1, // the server answered with an OCS failure
    ExitUsage = 2,
    ExitNetwork = 3, // network, HTTP, authentication or file error
    ExitInterrupted = 130,
};

struct OptionSpec
{
    QString name; // long name, given as --name
    QString valueName; // empty for a flag
    QString help;
    QChar shortName = {};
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
    QString name;
    QString synopsis; // the positional arguments, as shown in the help
    QString summary;
    QString details; // more help text, may be empty
    QList<OptionSpec> options;
    int minArguments = 0;
    int maxArguments = 0;
    Login login = Login::None;
    bool needsProvider = true;
    // Checks the input before anything is sent; returns the error text or an empty string.
    QString (*check)(const Invocation &) = nullptr;
    int (*run)(Session &, const Invocation &) = nullptr;
};

const QList<Command> &commands();
const Command *findCommand(const QString &name);
const QList<OptionSpec> &globalOptions();

} // namespace Calvix::Cli
