#pragma once

// Running the calvix client as a child process, shared by the client's test suites.
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <optional>

namespace CalvixTest
{
/// What one run of the client gave.
struct Result
{
    int exitCode = -1; ///< -1 when it crashed or did not finish
    QString out;
    QString err;
};

/// Starts the prepared process with arguments, writes input to its standard input (then closes
/// it) when given, and waits in the event loop, since the scripted servers of the tests live in
/// this process. A run that does not finish within timeoutMs is killed and says so in err.
inline Result runClient(QProcess &process, const QStringList &arguments, int timeoutMs,
                        const std::optional<QByteArray> &input = std::nullopt)
{
    process.setArguments(arguments);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start();
    if (input) {
        process.write(*input);
        process.closeWriteChannel();
    }
    Result result;
    if (!finished.wait(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("calvix did not finish: ") + arguments.join(QLatin1Char(' '));
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
} // namespace CalvixTest
