/*
 * Formats a transfer's progress, reads a password with echo off, and turns signals into an exit. A
 * signal takes one of two roads. Normally onSignal() writes a byte to a pipe, and the notifier
 * then calls interrupted() from the event loop, where ordinary code may run. While a
 * BlockingSection lives or the prompt is open, onSignal() ends the program itself. The prompt
 * shares savedTermios with the signal handler, so promptActive may be set only while that copy is
 * valid.
 */
#include "terminal.h"

#include "output.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace Calvix::Cli
{

namespace
{

int signalPipe[2] = {-1, -1};
std::function<void()> interruptHandler;
volatile sig_atomic_t lastSignal = SIGINT;

// Set while the thread waits outside the event loop, and while echo is off, so that a signal
// then ends the program from the handler (giving the terminal back first).
volatile sig_atomic_t blockingSections = 0;
volatile sig_atomic_t promptActive = 0;
termios savedTermios;

// Only what is safe in a signal handler: write, tcsetattr, _exit.
[[noreturn]] void exitFromHandler(int signal)
{
    if (promptActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
        const char newline = '\n';
        (void)!write(STDERR_FILENO, &newline, 1);
    }
    static const char interruptedText[] = "calvix: interrupted\n";
    static const char terminatedText[] = "calvix: terminated\n";
    if (signal == SIGTERM)
        (void)!write(STDERR_FILENO, terminatedText, sizeof terminatedText - 1);
    else
        (void)!write(STDERR_FILENO, interruptedText, sizeof interruptedText - 1);
    _exit(128 + signal);
}

void onSignal(int signal)
{
    // The alarm set below has run out. Leaving here before lastSignal is assigned keeps the exit
    // code that of the first signal's kind, not of SIGALRM.
    if (signal == SIGALRM)
        exitFromHandler(lastSignal);
    lastSignal = signal;
    if (blockingSections > 0 || promptActive)
        exitFromHandler(signal);
    const char byte = char(signal);
    (void)!write(signalPipe[1], &byte, 1);
    // The event loop may not come round: a write blocked on a pipe nobody reads.
    alarm(1);
}

void interrupted()
{
    char buffer[16];
    // Empties the pipe, or the notifier would fire again. The loop ends because the read end is
    // non-blocking; the bytes themselves are not used, as lastSignal tells which signal came.
    while (read(signalPipe[0], buffer, sizeof buffer) > 0) { }
    if (interruptHandler) {
        interruptHandler();
        return;
    }
    std::fputs(lastSignal == SIGTERM ? "calvix: terminated\n" : "calvix: interrupted\n", stderr);
    // _exit() does not flush stdio, so output still buffered would be lost.
    std::fflush(stdout);
    _exit(interruptExitCode());
}

} // namespace

QString formatDuration(qint64 seconds)
{
    // 3723 gives 1 hour, 62 % 60 = 2 minutes and 3 seconds: "1:02:03". Minutes are padded to two
    // digits only when hours stand before them.
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds
        = QStringLiteral("%1:%2").arg(seconds / 60 % 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

QString progressLine(qint64 received, qint64 total, qint64 elapsedMs)
{
    // At least one millisecond, so the rate never divides by zero.
    const double seconds = double(std::max<qint64>(elapsedMs, 1)) / 1000.0;
    const double rate = double(received) / seconds;
    const QString shownRate = formatSize(qint64(rate)) + QStringLiteral("/s");
    if (total <= 0)
        return QStringLiteral("%1  %2").arg(formatSize(received), shownRate);
    constexpr int width = 30;
    // Capped so that more bytes than announced cannot make the bar's second part negative. With 50
    // of 200 bytes after one second, 50 * 30 / 200 = 7 marks, 25% and an ETA of 150 / 50 = 3
    // seconds.
    const qint64 done = std::min(received, total);
    const int filled = int(done * width / total);
    QString line = QStringLiteral("[%1%2] %3%  %4 of %5  %6")
                       .arg(QString(filled, u'#'), QString(width - filled, u'-'))
                       .arg(done * 100 / total, 3)
                       .arg(formatSize(received), formatSize(total), shownRate);
    // Nothing to estimate from before the first byte, nor once everything is in.
    if (received > 0 && received < total)
        line += QStringLiteral("  ETA ") + formatDuration(qint64(double(total - received) / rate + 0.5));
    return line;
}

bool isTerminal(int fd)
{
    return isatty(fd) == 1;
}

bool promptPassword(const QString &prompt, QString *password)
{
    if (!isTerminal(STDIN_FILENO))
        return false;
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);

    termios quiet;
    if (tcgetattr(STDIN_FILENO, &savedTermios) != 0)
        return false;
    quiet = savedTermios;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // The newline that ends the password is still echoed, so later output starts on a fresh line.
    quiet.c_lflag |= ECHONL;
    // Set before echo goes off and cleared only after it is back; a signal in between then finds
    // the flag up and restores the terminal.
    promptActive = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);

    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));

    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
    promptActive = 0;
    // End of input with nothing typed is no answer; an empty line is one and gives an empty
    // password.
    if (c == EOF && line.empty())
        return false;
    *password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    return true;
}

void installInterruptHandling(QObject *context)
{
    if (pipe(signalPipe) != 0)
        return;
    for (int fd : signalPipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // The signal handler only writes to the pipe; the event loop does the rest.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] { interrupted(); });

    // Installed last, when the pipe and its reader exist.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A read interrupted by a signal resumes instead of failing, so a thread waiting there would
    // not get back to the event loop. BlockingSection covers that case.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGALRM, &action, nullptr);
}

BlockingSection::BlockingSection()
{
    // A count and not a flag, so sections can nest.
    blockingSections = blockingSections + 1;
}

BlockingSection::~BlockingSection()
{
    blockingSections = blockingSections - 1;
}

int interruptExitCode()
{
    return 128 + lastSignal;
}

void setInterruptHandler(std::function<void()> handler)
{
    interruptHandler = std::move(handler);
}

} // namespace Calvix::Cli
