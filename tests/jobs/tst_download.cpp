// DownloadJob over loopback: a store that hands out expiring links and a file host that answers
// ranges, and what each outcome leaves on the disk.
#include "../provider/policyfixture.h"
#include "downloadjob.h"
#include "fakeplatforms.h"
#include "providermanager.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Calvix;
using namespace CalvixTest;
using Failure = Metadata::Failure;

namespace
{
// The quotes belong to the ETag value. The same bytes are compared with If-Range and with the
// contents of the validator file.
const QByteArray Etag = "\"v1\"";
// Smaller than the body, so that a resumed download still has something to fetch.
constexpr qsizetype PartSize = 100 * 1024;

// Builds the text "0 1 2 3 ...", whose changing numbers make a piece joined at a wrong offset show
// up in a comparison. The size is checked before each append, so the body ends with a whole
// number: it stops at 307202 bytes, just past 300 * 1024 = 307200.
QByteArray fileBody()
{
    QByteArray body;
    for (int i = 0; body.size() < 300 * 1024; ++i) {
        body.append(QByteArray::number(i)).append(' ');
    }
    return body;
}

QByteArray md5Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// The values change how a file request is answered, except FileLink, which changes the link that
// the store hands out.
enum class Host {
    Serve, ///< the file, honouring Range guarded by If-Range
    IgnoreRange, ///< always the whole file
    Forbidden, ///< 403 for every link
    RedirectToFile, ///< 302 to a file: URL
    FileLink, ///< the store's link itself is a file: URL
    CutOff, ///< half the announced length, then the connection closes
    CutOffBare, ///< the same without ETag or Last-Modified
    Html, ///< a login page instead of the file
    Silent, ///< half the body, then nothing
};

// Tells where an MD5 is announced: Right and Wrong put one in the link reply, InContent puts the
// right one in the content item only, and None leaves both empty.
enum class Sum { Right, Wrong, None, InContent };

enum class Before {
    Nothing,
    Target, ///< a file of the target's name
    Part, ///< the first PartSize bytes in TARGET.part, with the host's ETag beside it
    StalePart, ///< a part of an older version of the file, with its older ETag
};

enum class Left {
    Nothing, ///< neither the target nor a part file
    Saved, ///< the target holds the file, no part file
    OldKept, ///< the target holds what was there before
    PartKept, ///< a part file with its validator, no target
};

/// The store and its file host on one test server; links carry a token that the host checks.
struct StoreFixture : PolicyFixture
{
    QByteArray body = fileBody();
    Host host = Host::Serve;
    Sum sum = Sum::Right;
    // Tokens are the running numbers of the link requests and start at 1. With 2 here, the link
    // with t=1 is refused and the one with t=2 is served.
    int expiredBelow = 0; ///< tokens below this get 403, as expired links do
    int linkRequests = 0;
    QList<Request> fileRequests;

    StoreFixture()
    {
        // The handler keeps a pointer to this fixture, so the fixture has to stay at its address
        // as long as the server may call it.
        server.setHandler([this](const Request &request) { return answer(request); });
    }

    // Plays both roles by path: the store's link request, the store's content item and the file
    // itself; other paths get 404. The public members are read anew for each request, so a test
    // can change host or sum between two downloads.
    Response answer(const Request &request)
    {
        if (request.path == "/ocs/v1/content/download/1/1") {
            // Counted before the link is built, so the number doubles as the token of the link
            // handed out now.
            ++linkRequests;
            const QByteArray link = host == Host::FileLink
                ? QByteArray("file:///etc/passwd")
                : server.url(QStringLiteral("/files/pack.tar.gz?t=%1").arg(linkRequests)).toEncoded();
            const QByteArray md5 = sum == Sum::Right ? md5Of(body) : sum == Sum::Wrong ? md5Of("other") : QByteArray();
            return Response::ocs(100, "ok",
                "<content details=\"download\"><downloadway>1</downloadway><downloadlink><![CDATA[" + link
                    + "]]></downloadlink><mimetype>application/x-gzip</mimetype><downloadmd5sum>" + md5
                    + "</downloadmd5sum><packagename/></content>");
        }
        if (request.path == "/ocs/v1/content/data/1") {
            const QByteArray md5 = sum == Sum::InContent ? md5Of(body) : QByteArray();
            return Response::ocs(100, "ok",
                "<content details=\"full\"><id>1</id><name>Pack</name><downloadname1>pack.tar.gz</downloadname1>"
                "<downloadmd5sum1>"
                    + md5 + "</downloadmd5sum1><downloadsize1>300</downloadsize1></content>");
        }
        if (request.path != "/files/pack.tar.gz") {
            return Response::withStatus(404);
        }
        // Recorded before the refusal below, so requests that end in 403 are counted and can be
        // inspected too.
        fileRequests.append(request);
        // A missing or unreadable token converts to 0 and is therefore refused as soon as
        // expiredBelow is above 0.
        if (host == Host::Forbidden || request.queryItems().queryItemValue(QStringLiteral("t")).toInt() < expiredBelow) {
            return Response::withStatus(403, "link expired").withHeader("Content-Type", "text/plain");
        }
        switch (host) {
        case Host::RedirectToFile:
            return Response::redirect(302, "file:///etc/passwd");
        case Host::CutOff:
            return Response::withFault(Response::Fault::CloseMidBody, body).withHeader("ETag", Etag);
        case Host::CutOffBare:
            return Response::withFault(Response::Fault::CloseMidBody, body);
        case Host::Silent:
            return Response::withFault(Response::Fault::ShortBody, body).withHeader("ETag", Etag);
        case Host::Html:
            return Response::ok("<!DOCTYPE html><html><body>Please log in</body></html>", "text/html; charset=utf-8");
        default:
            break;
        }
        const QByteArray range = request.header("Range");
        // A range is honoured only if If-Range names the current ETag. A part of an older version
        // sends another one and falls through to the whole file with status 200, as does a host
        // set to IgnoreRange.
        if (host == Host::Serve && range.startsWith("bytes=") && request.header("If-Range") == Etag) {
            // Takes the digits between "bytes=" and the dash: in "bytes=102400-" the dash is at
            // index 12, so mid(6, 6) gives 102400. What follows the dash is ignored, and the
            // answer runs to the end of the file.
            const qsizetype from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            Response partial = Response::ok(body.mid(from), "application/x-gzip");
            partial.status = 206;
            // The last position in Content-Range is inclusive, hence the size minus one: a resume
            // at 102400 of 307202 bytes is announced as "bytes 102400-307201/307202".
            return partial.withHeader("ETag", Etag)
                .withHeader("Content-Range",
                    "bytes " + QByteArray::number(from) + '-' + QByteArray::number(body.size() - 1) + '/'
                        + QByteArray::number(body.size()));
        }
        return Response::ok(body, "application/x-gzip").withHeader("ETag", Etag).withHeader("Accept-Ranges", "bytes");
    }
};

/// What a finished job reported, kept from its finished() handler.
struct Outcome
{
    bool finished = false;
    Metadata metadata;
    QString savedPath;
    // Starts at -1 so that a job that never finished differs from one that began at byte 0.
    qint64 resumedFrom = -1;
    qint64 received = 0;
    bool verified = false;
    int progressSignals = 0;
};

// Starts the job and spins the event loop until the job object is gone, for at most 15 seconds.
// The loop also drives the test server, which lives in this thread. onProgress is called on each
// progress signal, which lets a test step in during the transfer.
Outcome run(DownloadJob *job, const std::function<void(DownloadJob *)> &onProgress = {})
{
    Outcome outcome;
    // Without a job the outcome keeps finished at false, so the caller's checks fail instead of a
    // null pointer being used.
    if (!job) {
        return outcome;
    }
    QObject::connect(job, &DownloadJob::progress, job, [&outcome, onProgress](DownloadJob *j, qint64, qint64) {
        ++outcome.progressSignals;
        if (onProgress) {
            onProgress(j);
        }
    });
    QObject::connect(job, &DownloadJob::finished, job, [&outcome, job] {
        // All values are copied inside the handler because the job deletes itself after finished()
        // and can't be asked once the wait below is over.
        outcome.finished = true;
        outcome.metadata = job->metadata();
        outcome.savedPath = job->savedPath();
        outcome.resumedFrom = job->resumedFrom();
        outcome.received = job->bytesReceived();
        outcome.verified = job->isChecksumVerified();
    });
    QPointer<DownloadJob> guard(job);
    job->start();
    // Waiting for the deletion rather than for finished() also proves that the job doesn't stay
    // behind. On a timeout the warning makes the test fail, because init() turns warnings into
    // failures.
    if (!QTest::qWaitFor([&guard] { return guard.isNull(); }, 15000)) {
        qWarning("download did not finish");
    }
    return outcome;
}

// A file that is missing or can't be opened reads as empty. Tests that need to tell the two apart
// call exists() or check that the result isn't empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Uses lstat(), which looks at the name itself and doesn't follow links, so a dangling symbolic
// link counts as existing. A check that follows links would report such a name as free.
bool exists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A platform of a plug-in: its own manager, which the job must send through.
class CountingPlatform : public BaseOnlyPlatform
{
public:
    QNetworkReply *get(const QNetworkRequest &request) override
    {
        // Counted before passing the request on, so the number can be set against what the server
        // received.
        ++gets;
        return BaseOnlyPlatform::get(request);
    }
    int gets = 0;
};
} // namespace

// These macros specialise a Qt template and therefore stand outside the anonymous namespace. They
// make the enums usable as column types of the test data.
Q_DECLARE_METATYPE(Host)
Q_DECLARE_METATYPE(Sum)
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Left)

class TestDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The pattern matches any message that isn't
    // empty, so an unexpected warning fails the test that caused it. It is set here because Qt
    // Test drops the setting when a test function ends.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void outcomes_data();
    void outcomes();
    void twoJobsOnOnePath();
    void abortKeepsThePart();
    void fullDisk();
    void unwritableFolder();
    void symbolicLinks();
    void intoDevice();
    void linkNeverFromCache();
    void pluginPlatform();
    void safeFileName_data();
    void safeFileName();
};

// Each row is one complete situation: how the host behaves, what lies in the folder beforehand,
// and what the job has to report and leave behind. The linkRequests column shows whether a link
// was asked for again, and range shows whether a resume was attempted.
void TestDownload::outcomes_data()
{
    QTest::addColumn<Host>("host");
    QTest::addColumn<Sum>("sum");
    QTest::addColumn<int>("expiredBelow");
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("reason"); // a part of statusString()
    QTest::addColumn<Left>("left");
    QTest::addColumn<int>("linkRequests");
    QTest::addColumn<QByteArray>("range"); // the Range header of the last file request
    QTest::addColumn<bool>("verified");

    const QByteArray none;
    // An open-ended range, "bytes=102400-", asks for everything after the part already on the
    // disk.
    const QByteArray fromPart = "bytes=" + QByteArray::number(PartSize) + '-';
    // clang-format off
    QTest::newRow("fresh link, into a folder") << Host::Serve << Sum::Right << 0 << Before::Nothing << false << true
        << Failure::None << QString() << Left::Saved << 1 << none << true;
    QTest::newRow("md5 from the content item") << Host::Serve << Sum::InContent << 0 << Before::Nothing << false << false
        << Failure::None << QString() << Left::Saved << 1 << none << true;
    QTest::newRow("no md5 anywhere is not checked") << Host::Serve << Sum::None << 0 << Before::Nothing << false << false
        << Failure::None << QString() << Left::Saved << 1 << none << false;
    // The first link carries t=1 and gets 403. The job has to ask the store once more and succeed
    // with t=2, hence two link requests.
    QTest::newRow("expired link re-resolved") << Host::Serve << Sum::Right << 2 << Before::Nothing << false << false
        << Failure::None << QString() << Left::Saved << 2 << none << true;
    // The host refuses every link, so the count of two pins down that a link is resolved again
    // only once and that the job then gives up with the server's text.
    QTest::newRow("second 403 fails with the reason") << Host::Forbidden << Sum::Right << 0 << Before::Nothing << false
        << false << Failure::Http << u"link expired"_qs << Left::Nothing << 2 << none << false;
    QTest::newRow("file: link refused") << Host::FileLink << Sum::Right << 0 << Before::Nothing << false << false
        << Failure::Transport << u"file:"_qs << Left::Nothing << 1 << none << false;
    QTest::newRow("file: redirect refused") << Host::RedirectToFile << Sum::Right << 0 << Before::Nothing << false
        << false << Failure::Transport << u"file: link (redirected"_qs << Left::Nothing << 1 << none << false;
    // The ETag came with the headers, so the part can be continued later and is worth keeping.
    QTest::newRow("cut off keeps the part") << Host::CutOff << Sum::Right << 0 << Before::Nothing << false << false
        << Failure::Transport << u"closed after"_qs << Left::PartKept << 1 << none << false;
    // With neither ETag nor Last-Modified, a later request couldn't tell whether the part still
    // belongs to the same file, so no part may remain.
    QTest::newRow("cut off without a validator keeps nothing") << Host::CutOffBare << Sum::Right << 0 << Before::Nothing
        << false << false << Failure::Transport << u"closed after"_qs << Left::Nothing << 1 << none << false;
    QTest::newRow("timeout keeps the part") << Host::Silent << Sum::Right << 0 << Before::Nothing << false << false
        << Failure::Timeout << u"timed out"_qs << Left::PartKept << 1 << none << false;
    QTest::newRow("HTML instead of the file") << Host::Html << Sum::None << 0 << Before::Nothing << false << false
        << Failure::NotAFile << u"HTML"_qs << Left::Nothing << 1 << none << false;
    QTest::newRow("MD5 mismatch leaves nothing") << Host::Serve << Sum::Wrong << 0 << Before::Nothing << false << false
        << Failure::ChecksumMismatch << u"MD5"_qs << Left::Nothing << 1 << none << false;
    // The checksum has to cover the joined file, including the 102400 bytes from before. After a
    // mismatch the part must go as well, or the next attempt would continue from the same bytes.
    QTest::newRow("MD5 mismatch after a resume leaves nothing") << Host::Serve << Sum::Wrong << 0 << Before::Part
        << false << false << Failure::ChecksumMismatch << u"MD5"_qs << Left::Nothing << 1 << fromPart << false;
    // The full path is known in advance, so the clash is reported with no link request at all. In
    // the next row only the folder is known, and one link request is spent before the file's name
    // is settled.
    QTest::newRow("existing target kept") << Host::Serve << Sum::Right << 0 << Before::Target << false << false
        << Failure::TargetExists << u"exists"_qs << Left::OldKept << 0 << none << false;
    QTest::newRow("existing target in a folder kept") << Host::Serve << Sum::Right << 0 << Before::Target << false
        << true << Failure::TargetExists << u"exists"_qs << Left::OldKept << 1 << none << false;
    QTest::newRow("existing target replaced with Overwrite") << Host::Serve << Sum::Right << 0 << Before::Target << true
        << false << Failure::None << QString() << Left::Saved << 1 << none << true;
    QTest::newRow("resume, range honoured") << Host::Serve << Sum::Right << 0 << Before::Part << false << false
        << Failure::None << QString() << Left::Saved << 1 << fromPart << true;
    // The request carries a range but the answer is the whole file, so the job has to start over
    // at byte 0 instead of appending to the part.
    QTest::newRow("resume, range ignored") << Host::IgnoreRange << Sum::Right << 0 << Before::Part << false << false
        << Failure::None << QString() << Left::Saved << 1 << fromPart << true;
    // The part's validator is "v0", which the host doesn't recognise, so it answers with the whole
    // file and the old bytes have to be discarded.
    QTest::newRow("resume, the file changed") << Host::Serve << Sum::Right << 0 << Before::StalePart << false << false
        << Failure::None << QString() << Left::Saved << 1 << fromPart << true;
    // clang-format on
}

void TestDownload::outcomes()
{
    QFETCH(Host, host);
    QFETCH(Sum, sum);
    QFETCH(int, expiredBelow);
    QFETCH(Before, before);
    QFETCH(bool, overwrite);
    QFETCH(bool, intoFolder);
    QFETCH(Failure, failure);
    QFETCH(QString, reason);
    QFETCH(Left, left);
    QFETCH(int, linkRequests);
    QFETCH(QByteArray, range);
    QFETCH(bool, verified);

    StoreFixture f;
    f.host = host;
    f.sum = sum;
    f.expiredBelow = expiredBelow;
    // Short enough for the Silent row to run into its timeout quickly, and well inside the 15
    // seconds that run() waits.
    f.policy->transferTimeoutMs = 500;
    QTemporaryDir folder;
    // The same path is expected whether the job gets this target or only the folder, because the
    // served file is called pack.tar.gz.
    const QString target = folder.filePath(QStringLiteral("pack.tar.gz"));
    const QString part = target + u".part";
    const QString validator = part + u".validator";
    const QByteArray old = "what was there before";
    switch (before) {
    case Before::Nothing:
        break;
    case Before::Target:
        QVERIFY(writeFile(target, old));
        break;
    case Before::Part:
        QVERIFY(writeFile(part, f.body.left(PartSize)));
        QVERIFY(writeFile(validator, Etag + '\n'));
        break;
    case Before::StalePart:
        // Right length but wrong bytes: if the job kept any of them, the comparison with the body
        // would fail.
        QVERIFY(writeFile(part, QByteArray(PartSize, 'x')));
        QVERIFY(writeFile(validator, "\"v0\"\n"));
        break;
    }

    // The job's options and target come from the row: a folder leaves the choice of the file name
    // to the job, while a full path fixes it.
    const Outcome outcome = run(f.provider.downloadFile(QStringLiteral("1"), 1, intoFolder ? folder.path() : target,
        overwrite ? DownloadJob::Overwrite : DownloadJob::NoOptions));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.metadata.failure(), failure);
    QVERIFY2(outcome.metadata.statusString().contains(reason), qPrintable(outcome.metadata.statusString()));
    // The two ways to ask for success must agree: NoError comes with Failure::None, and each
    // failure in this table with an error. An abort is different, see abortKeepsThePart().
    QCOMPARE(outcome.metadata.error() == Metadata::NoError, failure == Failure::None);
    QCOMPARE(f.linkRequests, linkRequests);
    // Looks at the last file request only. When a link expired, that is the repeated request and
    // not the refused one.
    QCOMPARE(f.fileRequests.isEmpty() ? QByteArray() : f.fileRequests.last().header("Range"), range);
    QCOMPARE(outcome.verified, verified);
    // Compressed transfer would make byte offsets differ from those of the stored file, so a range
    // could not continue a part. Hence each file request has to ask for the plain bytes.
    for (const Request &request : std::as_const(f.fileRequests)) {
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
    }

    switch (left) {
    case Left::Nothing:
        QVERIFY(!exists(target));
        QVERIFY(!exists(part));
        QVERIFY(!exists(validator));
        break;
    case Left::Saved:
        QCOMPARE(outcome.savedPath, target);
        QVERIFY(contents(target) == f.body);
        QVERIFY(!exists(part));
        QVERIFY(!exists(validator));
        // Counts the bytes of the part too: after a resume at 102400 only 204802 bytes are sent,
        // yet the job reports 307202.
        QCOMPARE(outcome.received, f.body.size());
        // A resume counts only if a range was sent and the host honoured it, which gives 102400. A
        // host that ignores ranges, or a part of an older version, makes the job begin at 0
        // although the request had a range.
        QCOMPARE(outcome.resumedFrom, range.isEmpty() || host == Host::IgnoreRange || before == Before::StalePart ? 0 : PartSize);
        QVERIFY(outcome.progressSignals > 0);
        break;
    case Left::OldKept:
        QCOMPARE(contents(target), old);
        QVERIFY(!exists(part));
        break;
    case Left::PartKept: {
        QVERIFY(!exists(target));
        const QByteArray kept = contents(part);
        QVERIFY(!kept.isEmpty());
        // How much arrived before the fault isn't fixed, but whatever was kept has to be an exact
        // beginning of the file; otherwise a resume would join wrong data.
        QVERIFY(f.body.startsWith(kept));
        QCOMPARE(contents(validator).trimmed(), Etag);
        // and the next download of the same file to the same target goes on from there
        f.host = Host::Serve;
        const Outcome next = run(f.provider.downloadFile(QStringLiteral("1"), 1, target));
        QCOMPARE(next.metadata.failure(), Failure::None);
        QCOMPARE(next.resumedFrom, kept.size());
        QVERIFY(contents(target) == f.body);
        QVERIFY(!exists(part));
        break;
    }
    }
}

// Two jobs writing to one part file would mix their data, so the second has to be turned away
// while the first is running, and the path has to be released afterwards.
void TestDownload::twoJobsOnOnePath()
{
    StoreFixture f;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pack.tar.gz"));
    // Started by hand instead of through run(), which would return only after the job had ended.
    DownloadJob *first = f.provider.downloadFile(QStringLiteral("1"), 1, target);
    Outcome firstOutcome;
    connect(first, &DownloadJob::finished, this, [&firstOutcome](DownloadJob *job) {
        firstOutcome.finished = true;
        firstOutcome.metadata = job->metadata();
    });
    first->start();
    // Gives the event loop a turn so that the first job can get under way before the second one
    // starts.
    QTest::qWait(0);
    // The second learns at once, without sending anything.
    const int before = f.server.requestCount();
    // With Overwrite an existing file is no obstacle, so TargetExists can only come from the other
    // job.
    const Outcome second = run(f.provider.downloadFile(QStringLiteral("1"), 1, target, DownloadJob::Overwrite));
    QCOMPARE(second.metadata.failure(), Failure::TargetExists);
    QVERIFY2(second.metadata.statusString().contains(u"Another download"), qPrintable(second.metadata.statusString()));
    // Leaves room for one request, because the first job goes on working while run() spins the
    // event loop for the second.
    QVERIFY(f.server.requestCount() <= before + 1);
    QTRY_VERIFY(firstOutcome.finished);
    QCOMPARE(firstOutcome.metadata.failure(), Failure::None);
    QVERIFY(contents(target) == f.body);
    // Once the first is done, the path is free again.
    QCOMPARE(run(f.provider.downloadFile(QStringLiteral("1"), 1, target, DownloadJob::Overwrite)).metadata.failure(),
        Failure::None);
}

void TestDownload::abortKeepsThePart()
{
    StoreFixture f;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pack.tar.gz"));
    // The host sends the file slowly, so that the job is aborted in the middle.
    f.server.setHandler([&f](const Request &request) {
        Response response = f.answer(request);
        if (request.path.startsWith("/files/")) {
            // About 20 pieces of some 15 KiB, 50 ms apart, stretch the transfer to roughly a
            // second, which leaves time to abort in between.
            response.bodyChunkDelayMs = 50;
            response.bodyPieces = 20;
        }
        return response;
    });
    const Outcome aborted = run(f.provider.downloadFile(QStringLiteral("1"), 1, target), [](DownloadJob *job) {
        // Waits for the first bytes, since an earlier abort would leave no part to resume. The
        // abort comes from inside the job's own progress signal, so the job has to cope with being
        // stopped there.
        if (job->bytesReceived() > 0) {
            job->abort();
        }
    });
    QVERIFY(aborted.finished);
    QCOMPARE(aborted.metadata.failure(), Failure::Aborted);
    // An abort isn't reported as an error: error() stays NoError and only failure() tells it from
    // success. Code that looks at error() alone would take an aborted download for a finished one.
    QCOMPARE(aborted.metadata.error(), Metadata::NoError);
    QVERIFY(!exists(target));
    const QByteArray kept = contents(target + u".part");
    QVERIFY(!kept.isEmpty());
    QVERIFY(kept.size() < f.body.size());
    QCOMPARE(contents(target + u".part.validator").trimmed(), Etag);

    // Back to answering at full speed, with the same body and ETag, so that the part can be
    // continued.
    f.server.setHandler([&f](const Request &request) { return f.answer(request); });
    const Outcome resumed = run(f.provider.downloadFile(QStringLiteral("1"), 1, target));
    QCOMPARE(resumed.metadata.failure(), Failure::None);
    QCOMPARE(resumed.resumedFrom, kept.size());
    QVERIFY(contents(target) == f.body);

    // An unstarted job that is aborted just goes away.
    QPointer<DownloadJob> unstarted = f.provider.downloadFile(QStringLiteral("1"), 1, target);
    // No finished() handler is involved here, only the job's lifetime: a job that was never
    // started still has to delete itself, and QTRY_VERIFY gives the deferred deletion time to
    // happen.
    unstarted->abort();
    QTRY_VERIFY(unstarted.isNull());
}

void TestDownload::fullDisk()
{
    StoreFixture f;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pack.tar.gz"));
    // The file size limit makes the disk look full from this process: writes past it fail.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 64 * 1024;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it makes
    // the write fail with an error that the job can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome outcome = run(f.provider.downloadFile(QStringLiteral("1"), 1, target));
    // Restored before the first check, because a failing check returns from the function at once
    // and would leave later tests under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(outcome.metadata.failure(), Failure::WriteFailed);
    QVERIFY2(outcome.metadata.statusString().contains(u"Cannot write"), qPrintable(outcome.metadata.statusString()));
    QVERIFY(!exists(target));
    // What fitted stays for a resume once there is room.
    const QByteArray kept = contents(target + u".part");
    // The part is filled up to the limit exactly, 65536 bytes, so data that did fit isn't thrown
    // away with the write that failed.
    QCOMPARE(kept.size(), 64 * 1024);
    QVERIFY(f.body.startsWith(kept));
    const Outcome resumed = run(f.provider.downloadFile(QStringLiteral("1"), 1, target));
    QCOMPARE(resumed.metadata.failure(), Failure::None);
    QCOMPARE(resumed.resumedFrom, 64 * 1024);
    QVERIFY(contents(target) == f.body);
}

void TestDownload::unwritableFolder()
{
    StoreFixture f;
    QTemporaryDir folder;
    // Read and search rights only, so no file can be created in the folder.
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0555) == 0);
    // The superuser writes anywhere: take the rights of nobody for this job.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Changes the effective user only. The real user remains root, which is what permits the
        // return to it below.
        QCOMPARE(::seteuid(65534), 0);
    }
    // No check stands between giving up the rights and taking them back, as a failing one would
    // leave the function with the wrong user.
    const Outcome outcome = run(f.provider.downloadFile(QStringLiteral("1"), 1, folder.path()));
    if (root) {
        QCOMPARE(::seteuid(0), 0);
    }
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    QCOMPARE(outcome.metadata.failure(), Failure::WriteFailed);
    QVERIFY2(outcome.metadata.statusString().contains(u"pack.tar.gz.part"), qPrintable(outcome.metadata.statusString()));
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The part file is tried before the file is requested, so a folder that can't be written costs
    // no transfer.
    QVERIFY(f.fileRequests.isEmpty());
}

void TestDownload::symbolicLinks()
{
    StoreFixture f;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pack.tar.gz"));
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
    // A dangling link in the target's place counts as a file there ...
    QVERIFY(QFile::link(elsewhere, target));
    // The link points to nothing, so a test that follows links would see a free name here. The job
    // has to look at the link itself.
    QCOMPARE(run(f.provider.downloadFile(QStringLiteral("1"), 1, target)).metadata.failure(), Failure::TargetExists);
    QVERIFY(!exists(elsewhere));
    // ... and Overwrite replaces the link, not what it points to.
    QCOMPARE(run(f.provider.downloadFile(QStringLiteral("1"), 1, target, DownloadJob::Overwrite)).metadata.failure(),
        Failure::None);
    QVERIFY(!QFileInfo(target).isSymLink());
    QVERIFY(!exists(elsewhere));
    // A link in place of the part file is not written through.
    const QString other = folder.filePath(QStringLiteral("other.tar.gz"));
    QVERIFY(QFile::link(elsewhere, other + u".part"));
    // Opening the part through the link would create the file elsewhere. The job has to refuse
    // instead, and the checks below make sure that neither name came into being.
    const Outcome outcome = run(f.provider.downloadFile(QStringLiteral("1"), 1, other));
    QCOMPARE(outcome.metadata.failure(), Failure::WriteFailed);
    QVERIFY2(outcome.metadata.statusString().contains(u"symbolic link"), qPrintable(outcome.metadata.statusString()));
    QVERIFY(!exists(elsewhere));
    QVERIFY(!exists(other));
}

// Writes to a device that the caller has opened. There is no path in this case, so savedPath stays
// empty, while the checksum is still verified.
void TestDownload::intoDevice()
{
    StoreFixture f;
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    const Outcome outcome = run(f.provider.downloadFile(QStringLiteral("1"), 1, &buffer));
    QCOMPARE(outcome.metadata.failure(), Failure::None);
    QVERIFY(outcome.verified);
    QVERIFY(outcome.savedPath.isEmpty());
    QVERIFY(buffer.data() == f.body);
}

void TestDownload::linkNeverFromCache()
{
    // Replies that the cache would keep for half an hour, in the mode that prefers the cache.
    StoreFixture f;
    QTemporaryDir cache;
    f.platform.setCacheDirectory(cache.path(), 10 * 1024 * 1024);
    // Chosen so that a stored reply would be used if the job allowed it. A cached link could have
    // expired already, so each download needs a fresh one.
    f.policy->networkMode = ProviderManager::PreferCache;
    f.server.setHandler([&f](const Request &request) {
        return f.answer(request).withHeader("Cache-Control", "max-age=1800, public");
    });
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pack.tar.gz"));
    // The second round asks for the same URLs with a filled cache. Overwrite is needed because the
    // first round left the target in place.
    for (int i = 1; i <= 2; ++i) {
        QCOMPARE(run(f.provider.downloadFile(QStringLiteral("1"), 1, target, DownloadJob::Overwrite)).metadata.failure(),
            Failure::None);
        // An exact count per round: had the link come from the cache, the number would still be 1
        // in the second round.
        QCOMPARE(f.linkRequests, i);
        QCOMPARE(f.fileRequests.size(), i);
    }
}

void TestDownload::pluginPlatform()
{
    StoreFixture f;
    CountingPlatform platform;
    // This provider sends through the counting platform but talks to the fixture's server, so both
    // sides can be counted.
    Provider provider = providerFor(&platform, f.server);
    QTemporaryDir folder;
    f.sum = Sum::InContent; // so that the content item is asked for too
    const Outcome outcome = run(provider.downloadFile(QStringLiteral("1"), 1, folder.path()));
    QCOMPARE(outcome.metadata.failure(), Failure::None);
    // One each for the link, the content item and the file. The server's equal count below shows
    // that no request went out past the platform.
    QCOMPARE(platform.gets, 3);
    QCOMPARE(f.server.requestCount(), 3);
    QCOMPARE(f.fileRequests.size(), 1);
}

// The item number is 2 throughout, passed by safeFileName(). When nothing usable remains of the
// suggestion, the name becomes "content-", the id, a dash and that number, as in content-7-2.
void TestDownload::safeFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("contentId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"pack-1.tar.gz"_qs << u"7"_qs << u"pack-1.tar.gz"_qs;
    QTest::newRow("folders dropped") << u"../../etc/passwd"_qs << u"7"_qs << u"passwd"_qs;
    QTest::newRow("backslashes dropped") << u"C:\\Users\\x\\a.exe"_qs << u"7"_qs << u"a.exe"_qs;
    QTest::newRow("leading dots") << u"..bashrc"_qs << u"7"_qs << u"bashrc"_qs;
    // U+202E reverses the display of what follows, so this name would look like "rtlexe.png"
    // although it ends in .exe. The character is dropped and the real ending shows.
    QTest::newRow("bidi override") << u"rtl\u202egnp.exe"_qs << u"7"_qs << u"rtlgnp.exe"_qs;
    QTest::newRow("control characters") << u"a\u0001b\nc.txt"_qs << u"7"_qs << u"abc.txt"_qs;
    QTest::newRow("only dots") << u".."_qs << u"7"_qs << u"content-7-2"_qs;
    QTest::newRow("empty") << QString() << u"7"_qs << u"content-7-2"_qs;
    // The limit counts bytes, not characters: 200 times U+00E9 is 400 bytes in UTF-8, past the
    // usual 255 for a file name. The next row has exactly 255 bytes and is kept.
    QTest::newRow("too long") << QString(200, u'\u00e9') << u"7"_qs << u"content-7-2"_qs;
    QTest::newRow("255 bytes") << QString(255, u'a') << u"7"_qs << QString(255, u'a');
    // The id becomes part of the fallback name, so it is filtered as well: only "x" remains of it.
    QTest::newRow("hostile id") << QString() << u"../x\u202e"_qs << u"content-x-2"_qs;
}

void TestDownload::safeFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, contentId);
    QFETCH(QString, expected);
    QCOMPARE(DownloadJob::safeFileName(suggested, contentId, 2), expected);
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
