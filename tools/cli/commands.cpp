/*
 * Builds the static tables that describe the command line: the global options, the exit codes and
 * one Command row per subcommand. A row starts from the constructor with name, summary, synopsis
 * and runner, and chained setters then fill in argument counts, checks, options, login needs and
 * long help. Nothing is parsed, checked or run here; rows only carry function pointers for others
 * to call. Each table is a function-local static, built on the first call and handed out by const
 * reference, so findCommand() can return a pointer into it.
 */
#include "commands.h"

#include "checks.h"
#include "install.h"
#include "runners.h"
#include "settings.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

// Name, summary and synopsis are taken by value and moved in. The runner may be nullptr, but then
// the row has to chain withoutNetwork(), as installed, uninstall and cache do; otherwise it has
// nothing to run. Whatever is not set here keeps its default until a setter changes it.
Command::Command(QString name, QString summary, QString synopsis, Runner run)
    : name(std::move(name))
    , summary(std::move(summary))
    , synopsis(std::move(synopsis))
    , run(run)
{ }

// Sets the range of positional arguments; rows with an open-ended synopsis pass -1 as max. Checks
// are listed in argument order, so vote pairs its ID with checkContentId and its RATING with
// checkRating. The list may be shorter than the count: comment takes three arguments but lists a
// check for the ID alone.
Command &Command::takes(int min, int max, QList<Check> checks)
{
    minArguments = min;
    maxArguments = max;
    argumentChecks = std::move(checks);
    // Returning the object itself lets calls chain on the temporary in the table. The result is an
    // lvalue, so the finished row is copied into the list before the temporary dies, and Command
    // must stay copyable.
    return *this;
}

// Replaces the whole option list instead of adding to it, so a row must pass all its options in
// one call; a second call would drop the first list.
Command &Command::withOptions(QList<OptionSpec> options)
{
    this->options = std::move(options);
    return *this;
}

// For rules that a per-argument or per-option check cannot express because they span the
// invocation. For example, update accepts zero IDs by count, since --all can stand in for them,
// and leaves the combination to checkUpdateTargets.
Command &Command::checkedBy(QString (*check)(const Invocation &))
{
    this->check = check;
    return *this;
}

Command &Command::needs(Login login)
{
    this->login = login;
    return *this;
}

// Drops only the need for a chosen provider; the runner given to the constructor stays in use. The
// providers command relies on this, as it lists the servers instead of talking to a selected one.
Command &Command::withoutProvider()
{
    needsProvider = false;
    return *this;
}

// Stores a second kind of runner that gets nothing but the invocation, and clears needsProvider as
// well, so withoutProvider() need not be chained too. The constructor's runner is left untouched,
// which is why these rows pass nullptr there.
Command &Command::withoutNetwork(int (*run)(const Invocation &))
{
    runLocal = run;
    needsProvider = false;
    return *this;
}

Command &Command::explain(QString details)
{
    this->details = std::move(details);
    return *this;
}

// Entries are positional: name, value name, help text, short letter, check. An empty value name
// marks a switch such as --json, and timeout needs the empty fourth slot so that checkSeconds
// lands in the fifth.
const QList<OptionSpec> &globalOptions()
{
    static const QList<OptionSpec> options {
        {u"provider-file"_s, u"PATH_OR_URL"_s,
            u"read the servers from this provider file (repeatable); default: see below"_s},
        {u"provider"_s, u"BASE_URL"_s, u"use this server when several are announced (default: the first)"_s},
        {u"user"_s, u"NAME"_s,
            u"log in as NAME; the password comes from $CALVIX_PASSWORD, --password-file or a prompt"_s},
        {u"password-file"_s, u"FILE"_s, u"read the password from the first line of FILE ('-': standard input)"_s},
        {u"timeout"_s, u"SECONDS"_s, u"give up on a server silent for this long (default 30; 0: wait for ever)"_s, {},
            checkSeconds},
        {u"cacert"_s, u"FILE"_s, u"trust the certificate authorities in this PEM file as well as the system's"_s},
        {u"no-cache"_s, {}, u"neither read nor store cached replies"_s},
        {u"offline"_s, {}, u"answer from the cache only; send nothing"_s},
        {u"json"_s, {}, u"print one JSON document instead of tables"_s},
        {u"verbose"_s, {}, u"show each reply and the library's messages on standard error"_s},
        {u"help"_s, {}, u"show help (also after a command)"_s, u'h'},
        {u"version"_s, {}, u"show the version"_s},
    };
    return options;
}

// Pairs each status with its explanation, in the order listed. The help texts of download and
// install quote status 3 as a literal, so renumbering the constants means editing those texts too.
const QList<QPair<int, QString>> &exitCodes()
{
    static const QList<QPair<int, QString>> table {
        {ExitSuccess, u"success"_s},
        {ExitServerError, u"the server answered with an error, or asks to wait (rate limit)"_s},
        {ExitUsage, u"wrong usage: unknown command or option, bad value, missing --user"_s},
        {ExitNetwork, u"network, timeout, HTTP, TLS, login or file error; not an OCS reply"_s},
        {ExitInterrupted, u"interrupted (SIGINT, Ctrl-C)"_s},
        {ExitTerminated, u"terminated (SIGTERM)"_s},
    };
    return table;
}

// A command is a row here and a runner in runners.cpp; what it prints is in fields.cpp.
const QList<Command> &commands()
{
    // The shared specs come before the lists that copy them, because local statics are initialised
    // in the order control reaches them. Both search and comments use page and pageSize, so a
    // change here affects both.
    static const OptionSpec page {u"page"_s, u"N"_s, u"page to show, counted from 1 (default 1)"_s, {}, checkPositive};
    static const OptionSpec pageSize {u"pagesize"_s, u"N"_s, u"items per page (default 10)"_s, {}, checkPositive};
    // This --user is a filter and shares its name with the global login option; position decides
    // which one is meant, as the help of search explains. The trailing true on category makes it
    // repeatable.
    static const QList<OptionSpec> searchOptions {
        {u"category"_s, u"ID"_s, u"only items in this category (repeatable)"_s, {}, checkCategoryId, true},
        {u"user"_s, u"NAME"_s, u"only items published by NAME"_s},
        {u"sort"_s, u"MODE"_s, u"new, alpha, high (rating) or down (downloads); default new"_s, {}, checkSortMode},
        page,
        pageSize,
    };
    static const QList<OptionSpec> downloadOptions {
        {u"item"_s, u"N"_s, u"which download of the item (default 1)"_s, {}, checkPositive},
        {u"output"_s, u"FILE"_s,
            u"write to FILE, into the folder FILE, or with '-' to standard output "
            "(default: the server's file name, here)"_s,
            u'o', checkOutputFile},
        {u"force"_s, {}, u"replace a file that exists"_s},
    };

    // Built once, on the first call, including the cache row's help text, which calls
    // cacheFolder() at that moment; anything that influences that folder must be set up earlier,
    // or the help keeps showing the old path. The privatedata range of 3 to 4 covers both forms,
    // "get APP KEY" and "set APP KEY VALUE", but cannot tie the count to the verb, hence its own
    // check.
    static const QList<Command> table {
        Command(u"providers"_s, u"list the servers the provider files announce"_s, {}, runProviders).withoutProvider(),
        Command(u"config"_s, u"show the server's configuration"_s, {}, runConfig),
        Command(u"categories"_s, u"list the content categories"_s, {}, runCategories),
        Command(u"search"_s, u"search content items"_s, u"[TEXT]"_s, runSearch)
            .takes(0, -1)
            .withOptions(searchOptions)
            .explain(u"After the command, --user filters by author; give the login --user before the command."_s),
        Command(u"show"_s, u"show every field of a content item, its downloads, previews and home pages"_s, u"ID"_s,
            runShow)
            .takes(1, 1, {checkContentId}),
        Command(u"download"_s, u"download a file of a content item"_s, u"ID"_s, runDownload)
            .takes(1, 1, {checkContentId})
            .withOptions(downloadOptions)
            .explain(u"The link is asked for just before the transfer. The file is written to FILE.part beside\n"
                     "the target and renamed when complete; a download that breaks off or is interrupted keeps\n"
                     "FILE.part, and the next download of the same file resumes it. A refused file (an HTML\n"
                     "page, a checksum mismatch) leaves nothing. A FIFO or device given with -o is written\n"
                     "directly. An existing file is kept unless --force is given. Only http and https links are\n"
                     "followed, redirects included. The file name from the link is cut to a plain name (no\n"
                     "folders, no leading dot, no control characters); without one it is content-ID-N.\n"
                     "When the server gives an MD5 sum, the file is checked against it (\"MD5 verified\");\n"
                     "a mismatch fails with exit status 3 and keeps nothing."_s),
        Command(u"install"_s, u"install a content item where the desktop looks for its kind"_s, u"ID"_s, runInstall)
            .takes(1, 1, {checkContentId})
            .withOptions({{u"item"_s, u"N"_s, u"which download of the item (default: chosen by its tags)"_s, {},
                              checkPositive},
                {u"to"_s, u"DIR"_s, u"install into DIR instead of the folder of the item's kind"_s}})
            .explain(u"Icons and cursors go to $XDG_DATA_HOME/icons, wallpapers, fonts, colour schemes, themes and\n"
                     "emoticons to theirs, other kinds to $XDG_DATA_HOME/calvix/installed/KIND. An archive is\n"
                     "checked before anything is written and moved into place only when whole; an unsafe one\n"
                     "(absolute or '..' paths, links out, devices, too many members or bytes) exits 3 with\n"
                     "the reason. What was installed is recorded in $XDG_DATA_HOME/calvix/installed.sqlite."_s),
        Command(u"installed"_s, u"list the installed items"_s, {}, nullptr).withoutNetwork(runInstalled),
        Command(u"updates"_s, u"list the updates of the installed items"_s, {}, runUpdates)
            .explain(u"Every installed item is read from its provider; an update is a newer version or a changed\n"
                     "file of the same name, or a newer file of the same name stem. Items from providers the\n"
                     "provider files do not announce are listed on standard error as not checked."_s),
        Command(u"update"_s, u"install the updates of installed items"_s, u"ID... | --all"_s, runUpdate)
            .takes(0, -1)
            .withOptions({{u"all"_s, {}, u"update every installed item"_s}})
            .checkedBy(checkUpdateTargets),
        Command(u"uninstall"_s, u"remove installed items"_s, u"ID..."_s, nullptr)
            .takes(1, -1, {checkContentId})
            .withoutNetwork(runUninstall)
            .explain(u"Removes exactly the recorded files and the folders only they filled; a file changed since\n"
                     "the install is kept and named on standard error."_s),
        Command(u"open"_s, u"install from an ocs://install link of a web store"_s, u"URL"_s, runOpen)
            .takes(1, 1)
            .withOptions({{u"to"_s, u"DIR"_s, u"install into DIR instead of the folder of the link's type"_s}})
            .explain(u"Takes the links 'ocs://install?url=…&type=…&filename=…' behind web stores' Install buttons;\n"
                     "the type picks the destination and the same checks apply as to 'calvix install'. The file\n"
                     "is fetched with the chosen provider's settings (timeout, certificates)."_s),
        Command(u"vote"_s, u"rate a content item from 0 to 100"_s, u"ID RATING"_s, runVote)
            .takes(2, 2, {checkContentId, checkRating})
            .needs(Login::Optional),
        Command(u"comments"_s, u"show the comments on a content item, with their replies"_s, u"ID"_s, runComments)
            .takes(1, 1, {checkContentId})
            .withOptions({page, pageSize}),
        Command(u"comment"_s, u"comment on a content item"_s, u"ID SUBJECT MESSAGE"_s, runComment)
            .takes(3, 3, {checkContentId})
            .needs(Login::Optional),
        Command(u"me"_s, u"show the profile of the logged-in user"_s, {}, runMe).needs(Login::Required),
        Command(u"cache"_s, u"empty the cache of server replies"_s, u"clear"_s, nullptr)
            .takes(1, 1, {checkCacheAction})
            .withoutNetwork(runCacheClear)
            .explain(u"Replies are cached in %1;\n'calvix --no-cache' neither reads nor fills it."_s.arg(QDir::toNativeSeparators(cacheFolder()))),
        Command(u"privatedata"_s, u"read or store a value the server keeps for the logged-in user"_s,
            u"get APP KEY | set APP KEY VALUE"_s, runPrivateData)
            .takes(3, 4)
            .checkedBy(checkPrivateData)
            .needs(Login::Required),
    };
    return table;
}

// Looks for an exact, case-sensitive match, scanning the table from the top, so the first of two
// equal names would win. An unknown or empty name gives nullptr, which callers must test for.
const Command *findCommand(const QString &name)
{
    const QList<Command> &all = commands();
    const auto it
        = std::find_if(all.cbegin(), all.cend(), [&](const Command &command) { return command.name == name; });
    // The pointer refers to an element of the static table: it stays valid while the program runs
    // and must not be deleted.
    return it == all.cend() ? nullptr : &*it;
}

} // namespace Calvix::Cli
