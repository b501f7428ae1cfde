/*
 * Judges parsed command-line input and tidies links and file names that come from a server.
 * checkInvocation() walks the check pointers stored in the option specs and the command row and
 * stops at the first error; an empty string means accepted. For downloads,
 * contentDispositionName() extracts the suggested name, which may still hold folders, and
 * plainFileName() cuts it down. The patterns and the sort table are function-local constants,
 * built on first use.
 */
#include "checks.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

// A number of up to 18 digits fits a signed 64-bit integer. Empty text and a sign are refused, so
// '-1' is not a number here.
bool isNumber(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
    return digits.match(text).hasMatch();
}

QString checkId(const QString &what, const QString &text)
{
    return isNumber(text) ? QString() : u"%1 must be a number, not '%2'"_s.arg(what, text);
}

QString checkCount(const Command &command, qsizetype count)
{
    if (count < command.minArguments)
        return u"missing arguments: %1 takes %2"_s.arg(command.name, command.synopsis);
    // A negative maximum means no upper limit, as for search. The default of 0 makes a command
    // without takes() refuse its first argument.
    if (command.maxArguments >= 0 && count > command.maxArguments) {
        return u"too many arguments: %1 takes %2"_s.arg(
            command.name, command.synopsis.isEmpty() ? u"none"_s : command.synopsis);
    }
    return {};
}

} // namespace

QString checkInvocation(const Command &command, const Invocation &invocation)
{
    for (const OptionSpec &option : globalOptions()) {
        if (!option.check || !invocation.hasGlobal(option.name))
            continue;
        if (QString error = option.check(option.name, invocation.global(option.name)); !error.isEmpty())
            return error;
    }
    // Must precede the argument checks, as they read arguments.at(i) and the index has to exist.
    // That holds while a row has no more checks than required arguments, as with vote: two of
    // both.
    if (QString error = checkCount(command, invocation.arguments.size()); !error.isEmpty())
        return error;
    for (qsizetype i = 0; i < command.argumentChecks.size(); ++i) {
        if (QString error = command.argumentChecks.at(i)({}, invocation.arguments.at(i)); !error.isEmpty())
            return error;
    }
    for (const OptionSpec &option : command.options) {
        if (!option.check || !invocation.has(option.name))
            continue;
        const QStringList values
            = option.repeatable ? invocation.values(option.name) : QStringList {invocation.value(option.name)};
        for (const QString &value : values) {
            if (QString error = option.check(option.name, value); !error.isEmpty())
                return error;
        }
    }
    return command.check ? command.check(invocation) : QString();
}

QString checkContentId(const QString &, const QString &value)
{
    return checkId(u"the content id"_s, value);
}

QString checkCategoryId(const QString &, const QString &value)
{
    return checkId(u"a category id"_s, value);
}

QString checkPositive(const QString &option, const QString &value)
{
    bool ok = false;
    // ok turns false for a number beyond int too, so 2147483648 fails just like 0.
    const int number = value.toInt(&ok);
    return ok && number >= 1 ? QString() : u"--%1 must be a number from 1 on, not '%2'"_s.arg(option, value);
}

QString checkRating(const QString &, const QString &value)
{
    // isNumber() comes first because toInt() turns 'abc' into 0, which would pass as a rating.
    // Both ends count: 100 is accepted, 101 is not.
    if (!isNumber(value) || value.toInt() > 100)
        return u"the rating must be a number from 0 to 100, not '%1'"_s.arg(value);
    return {};
}

QString checkSortMode(const QString &, const QString &value)
{
    if (sortModes().contains(value))
        return {};
    // The names are spelled out here, so a mode added to sortModes() also needs a place in this
    // text.
    return u"unknown sort mode '%1' (use new, alpha, high or down)"_s.arg(value);
}

QString checkOutputFile(const QString &, const QString &value)
{
    // downloadFile() takes an empty output as a wish for the server's file name, so an empty -o
    // would go unnoticed.
    return value.isEmpty() ? u"-o needs a file name"_s : QString();
}

QString checkSeconds(const QString &option, const QString &value)
{
    bool ok = false;
    const int seconds = value.toInt(&ok);
    // The upper limit becomes 86,400,000 ms, which fits the int that downloadFile() passes to
    // setTransferTimeout().
    return ok && seconds >= 0 && seconds <= 24 * 3600 ? QString()
                                                      : u"--%1 must be seconds from 0 to 86400, not '%2'"_s.arg(option, value);
}

QString checkCacheAction(const QString &, const QString &value)
{
    return value == u"clear" ? QString() : u"cache takes 'clear', not '%1'"_s.arg(value);
}

// Application names and keys go into the request path as they are.
QString checkPrivateData(const Invocation &invocation)
{
    const QString action = invocation.arguments.value(0);
    // The counts include the action itself: 'get APP KEY' is 3, 'set APP KEY VALUE' is 4. The
    // row's range of 3 to 4 cannot tell them apart, so 'get' with 4 arguments is caught here.
    const qsizetype expected = action == u"get" ? 3 : action == u"set" ? 4 : 0;
    if (expected == 0)
        return u"privatedata needs 'get' or 'set', not '%1'"_s.arg(action);
    if (invocation.arguments.size() != expected)
        return action == u"get" ? u"privatedata get needs APP and KEY"_s
                                : u"privatedata set needs APP, KEY and VALUE"_s;
    static const QRegularExpression bad(u"[/?#\\s]"_s);
    for (const QString &part : {invocation.arguments.at(1), invocation.arguments.at(2)}) {
        if (part.isEmpty() || part.contains(bad))
            return u"APP and KEY must not be empty nor contain '/', '?', '#' or spaces: '%1'"_s.arg(part);
    }
    return {};
}

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

QString plainFileName(const QStringList &candidates, const QString &fallback)
{
    for (const QString &candidate : candidates) {
        // Both separators count, whatever the platform: 'a/b\c.txt' gives 'c.txt'. A trailing
        // slash leaves nothing, and the next candidate is tried.
        QString name = candidate.section(u'/', -1).section(u'\\', -1);
        // Invisible characters go before the dot test, as one in front of a dot would hide it.
        name.removeIf([](QChar c) {
            return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        });
        name = name.trimmed();
        while (name.startsWith(u'.'))
            name.remove(0, 1);
        name = name.trimmed();
        if (!name.isEmpty())
            return name;
    }
    return fallback;
}

QString contentDispositionName(const QByteArray &header)
{
    const QString text = QString::fromLatin1(header);
    // RFC 6266: filename*=charset'language'percent-encoded, else filename=token or "quoted".
    static const QRegularExpression extended(u"(?:^|;)\\s*filename\\*\\s*=\\s*([^';]*)'[^']*'([^;\\s]*)"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(u"(?:^|;)\\s*filename\\s*=\\s*(?:\"((?:[^\"\\\\]|\\\\.)*)\"|([^;]*))"_s,
        QRegularExpression::CaseInsensitiveOption);
    // UTF-8''my%20file.txt gives the charset 'UTF-8' and the name 'my file.txt'; other charsets
    // are read as Latin-1.
    if (const auto match = extended.match(text); match.hasMatch()) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(match.captured(2).toLatin1());
        return match.captured(1).compare(u"utf-8", Qt::CaseInsensitive) == 0 ? QString::fromUtf8(bytes)
                                                                               : QString::fromLatin1(bytes);
    }
    if (const auto match = plain.match(text); match.hasMatch()) {
        // The start is -1 when the unquoted branch matched; testing the text instead would confuse
        // that with an empty quoted name.
        if (match.capturedStart(1) >= 0) {
            static const QRegularExpression escape(u"\\\\(.)"_s);
            return match.captured(1).replace(escape, u"\\1"_s);
        }
        return match.captured(2).trimmed();
    }
    return {};
}

const QHash<QString, Provider::SortMode> &sortModes()
{
    static const QHash<QString, Provider::SortMode> modes {
        {u"new"_s, Provider::ByNewest},
        {u"alpha"_s, Provider::ByName},
        {u"high"_s, Provider::ByRating},
        {u"down"_s, Provider::ByDownloads},
    };
    return modes;
}

} // namespace Calvix::Cli
