// Terminal and process matters: the progress line, the password prompt and the handling of
// SIGINT and SIGTERM.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Calvix::Cli
{

bool isTerminal(int fd);

// One line of a transfer's progress: a bar, the share done, the sizes, the rate and, when the
// size is known, the time left ("ETA 1:05"); a count and the rate when it is not.
QString progressLine(qint64 received, qint64 total, qint64 elapsedMs);
// Seconds as "0:07", "12:30" or "1:02:03".
QString formatDuration(qint64 seconds);

// Reads one line from the terminal on standard input without echo; false when there is none.
bool promptPassword(const QString &prompt, QString *password);

// SIGINT and SIGTERM end the program with exit code 128 + the signal number, from the event loop
// when it runs. While a handler is set, a signal calls it there instead, so that it can clean up
// and end the program; should the program not end within a second (a write blocked on a full
// pipe), the signal handler ends it.
void installInterruptHandling(QObject *context);
void setInterruptHandler(std::function<void()> handler);
// 128 + the last signal received (130 before any): what a handler's caller exits with.
int interruptExitCode();

// While one lives, the thread waits outside the event loop (a read from a pipe or the terminal):
// a signal ends the program at once, from the signal handler.
class BlockingSection
{
public:
    BlockingSection();
    ~BlockingSection();
    BlockingSection(const BlockingSection &) = delete;
    BlockingSection &operator=(const BlockingSection &) = delete;
};

} // namespace Calvix::Cli
