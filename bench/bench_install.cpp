// Installing: a 50 MiB archive of 10,000 small files through Installer against `tar -xzf` of the
// same archive, and the registry of installed items that `calvix updates` is timed on.
//   calvix-bench-install extract WORKDIR [RUNS]         prints the medians and the ratio
//   calvix-bench-install registry FILE COUNT BASE_URL...  writes COUNT records over the providers
#include "median.h"

#include <Calvix/Calvix>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace Calvix;

namespace
{
using CalvixBench::median;

// Waits without a time limit and gives true only for a normal exit with code 0, so a program that
// cannot start, crashes or reports an error all give false. With an empty folder the child
// inherits this process's working directory.
bool run(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 10,000 files of 5 KiB of random bytes (so the archive stays near 50 MiB), in 100 folders.
QString makeArchive(const QString &work)
{
    const QString tree = work + QStringLiteral("/tree");
    const QString archive = work + QStringLiteral("/theme.tar.gz");
    // An archive left by an earlier run is taken as it is, so repeated runs in one WORKDIR time
    // the same file.
    if (QFile::exists(archive)) {
        return archive;
    }
    // The fixed seed makes every newly built tree hold the same bytes.
    QRandomGenerator random(42);
    // The buffer may start uninitialized because fillRange() overwrites all of it before each
    // write: 5120 bytes are exactly 1280 quint32 values, with no tail left over.
    QByteArray bytes(5 * 1024, Qt::Uninitialized);
    for (int folder = 0; folder < 100; ++folder) {
        const QString path = QStringLiteral("%1/bench-theme/%2").arg(tree).arg(folder);
        QDir().mkpath(path);
        for (int file = 0; file < 100; ++file) {
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QFile out(QStringLiteral("%1/%2.png").arg(path).arg(file));
            // A short write counts as a failure too. The empty string returned here is what
            // extract() tests for.
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                return QString();
            }
        }
    }
    // With -C the names in the archive start at bench-theme/, so unpacking does not recreate the
    // path of the work folder.
    if (!run(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), tree,
                                       QStringLiteral("bench-theme")})) {
        return QString();
    }
    QDir(tree).removeRecursively();
    return archive;
}

// Returns the wall time in milliseconds, or -1 for a failed install, a value no measured time can
// take.
double installOnce(const QString &archive, const QString &dest, const QString &registry)
{
    Installer installer;
    InstallDestinations destinations;
    destinations.setFolderForAll(dest);
    installer.setDestinations(destinations);
    installer.setRegistryFile(registry);
    InstalledRecord item;
    item.setProvider(QUrl(QStringLiteral("https://bench.example/ocs/v1/")));
    item.setContentId(QStringLiteral("1"));
    item.setName(QStringLiteral("Bench"));
    item.setFileName(QStringLiteral("theme.tar.gz"));
    item.setKind(QStringLiteral("icons"));
    // The timer starts after the settings and the record are filled in, so it covers creating the
    // job, running it and the return from the event loop.
    QElapsedTimer timer;
    timer.start();
    InstallJob *job = installer.installFile(archive, item);
    bool ok = false;
    // Capturing ok by reference works because this function stays in exec() until the handler has
    // run.
    QObject::connect(job, &InstallJob::finished, qApp, [&](InstallJob *done) {
        ok = done->metadata().failure() == Metadata::Failure::None;
        if (!ok) {
            std::fprintf(stderr, "install failed: %s\n", qPrintable(done->metadata().message()));
        }
        QCoreApplication::quit();
    });
    job->start();
    QCoreApplication::exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return ok ? ms : -1;
}

// Returns the exit code for main(): 1 as soon as the archive, a tar run or an install fails,
// without printing any medians, otherwise 0.
int extract(const QString &work, int runs)
{
    const QString archive = makeArchive(work);
    if (archive.isEmpty()) {
        std::fprintf(stderr, "cannot make the archive in %s\n", qPrintable(work));
        return 1;
    }
    QList<double> tar;
    QList<double> installer;
    for (int i = 0; i < runs; ++i) {
        // Alternating, each into a fresh folder, so both meet the same cache and disk state.
        const QString tarDest = work + QStringLiteral("/tar-out");
        // Clearing and creating the folder happens before the timer starts; the time of tar does
        // include starting its process.
        QDir(tarDest).removeRecursively();
        QDir().mkpath(tarDest);
        QElapsedTimer timer;
        timer.start();
        if (!run(QStringLiteral("tar"), {QStringLiteral("-xzf"), archive}, tarDest)) {
            return 1;
        }
        tar.append(double(timer.nsecsElapsed()) / 1e6);
        QDir(tarDest).removeRecursively();

        const QString dest = work + QStringLiteral("/installed");
        QDir(dest).removeRecursively();
        // The registry goes as well as the files, so no install finds the record of the round
        // before.
        QFile::remove(work + QStringLiteral("/installed.sqlite"));
        const double ms = installOnce(archive, dest, work + QStringLiteral("/installed.sqlite"));
        if (ms < 0) {
            return 1;
        }
        installer.append(ms);
        QDir(dest).removeRecursively();
    }
    // The ratio printed below divides these two medians; it is not a median of per-round ratios.
    // Medians of 400 and 500 ms would print 1.25x.
    const double tarMs = median(tar);
    const double installMs = median(installer);
    std::printf("archive: %.1f MiB, 10000 files\n", double(QFileInfo(archive).size()) / (1 << 20));
    std::printf("tar -xzf:            %8.1f ms (median of %d)\n", tarMs, runs);
    std::printf("Installer (install): %8.1f ms (median of %d), %.2fx tar (goal <= 1.5x)\n", installMs, runs,
        installMs / tarMs);
    return 0;
}

// Records of `count` installed files spread over the providers and their 30 demo items, each
// with the file name the demo server serves, so every one is checked and found current.
int registry(const QString &file, int count, const QStringList &providers)
{
    QFile::remove(file);
    InstallRegistry registry(file);
    if (!registry.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(registry.errorString()));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        InstalledRecord record;
        // Providers take turns record by record. The modulo needs at least one provider, which
        // main() ensures.
        record.setProvider(QUrl(providers.at(i % providers.size())));
        // The id moves on once all providers have had a turn, and wraps after 30. With two
        // providers, records 0 and 1 get 1001, records 2 and 3 get 1002, record 59 gets 1030 and
        // record 60 gets 1001 again; the name and file name still differ by i.
        record.setContentId(QString::number(1001 + (i / providers.size()) % 30));
        record.setName(QStringLiteral("Item %1").arg(i));
        record.setFileName(QStringLiteral("file-%1-1.0.tar.gz").arg(i));
        record.setVersion(QStringLiteral("1.0"));
        record.setKind(QStringLiteral("icons"));
        record.setDestination(QStringLiteral("/nonexistent"));
        if (!registry.add(record)) {
            std::fprintf(stderr, "%s\n", qPrintable(registry.errorString()));
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QStringLiteral("extract")) {
        return extract(args.at(2), args.size() > 3 ? args.at(3).toInt() : 5);
    }
    // Five arguments mean the program, the mode, FILE, COUNT and at least one BASE_URL; everything
    // from index 4 on is a provider.
    if (args.size() >= 5 && args.at(1) == QStringLiteral("registry")) {
        return registry(args.at(2), args.at(3).toInt(), args.mid(4));
    }
    std::fprintf(stderr, "usage: calvix-bench-install extract WORKDIR [RUNS] | registry FILE COUNT BASE_URL...\n");
    return 2;
}
