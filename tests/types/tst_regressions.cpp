// Inputs that once made a reader crash or misbehave, one file each under tests/data/regressions/.
// The part of a file name before the first '-' names the reader that gets the input:
//   <type>-*.xml        a reply, to the value type's parse() and parseList() (type in lower case)
//   providers-*.xml     a provider file, to ProviderManager::addProviderFromXml()
//   date-*.txt          line 1 to Utils::parseIsoDateTime(); line 2, if any, the instant expected
// Every input must read to the end; the sanitizer build also catches memory errors and undefined
// behaviour on the way.
#include "textconversions_p.h"

#include <Calvix/accountbalance.h>
#include <Calvix/achievement.h>
#include <Calvix/activity.h>
#include <Calvix/buildservice.h>
#include <Calvix/buildservicejob.h>
#include <Calvix/buildservicejoboutput.h>
#include <Calvix/category.h>
#include <Calvix/comment.h>
#include <Calvix/config.h>
#include <Calvix/content.h>
#include <Calvix/distribution.h>
#include <Calvix/downloaditem.h>
#include <Calvix/event.h>
#include <Calvix/folder.h>
#include <Calvix/forum.h>
#include <Calvix/homepagetype.h>
#include <Calvix/knowledgebaseentry.h>
#include <Calvix/license.h>
#include <Calvix/message.h>
#include <Calvix/person.h>
#include <Calvix/privatedata.h>
#include <Calvix/project.h>
#include <Calvix/providermanager.h>
#include <Calvix/publisher.h>
#include <Calvix/publisherfield.h>
#include <Calvix/remoteaccount.h>
#include <Calvix/topic.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Calvix;

namespace
{
using Reader = void (*)(const QByteArray &input);

// Feeds each file of the regressions directory to the reader that its name selects. The data
// function makes one row per file, the test slot looks up a function through readerFor() and hands
// it the raw bytes, and that function decodes them as UTF-8. For replies it is enough that both
// parse calls return, so their results are dropped; provider files and dates have results checked
// as well. A new file with a known prefix needs no code, while a new prefix needs an entry in the
// readers table.
template<class T>
void readReply(const QByteArray &input)
{
    const QString xml = QString::fromUtf8(input);
    typename T::Parser().parse(xml);
    typename T::Parser().parseList(xml);
}

void readProviderFile(const QByteArray &input)
{
    ProviderManager manager(ProviderManager::DisablePlugins);
    manager.addProviderFromXml(QString::fromUtf8(input));
    // A file that yields no provider passes, since the loop then has nothing to check. Any
    // provider that was accepted must have a base URL.
    for (const Provider &provider : manager.providers()) {
        QVERIFY(!provider.baseUrl().isEmpty());
    }
}

void readDate(const QByteArray &input)
{
    const QList<QByteArray> lines = input.split('\n');
    const QDateTime instant = Utils::parseIsoDateTime(QString::fromUtf8(lines.at(0)));
    // Rejecting the text is acceptable, but a date that is accepted must come back with an offset
    // of zero.
    QVERIFY(!instant.isValid() || instant.offsetFromUtc() == 0);
    if (lines.size() > 1 && !lines.at(1).isEmpty()) {
        QCOMPARE(instant, QDateTime::fromString(QString::fromUtf8(lines.at(1)), Qt::ISODate));
    }
}

struct Entry {
    // A view does not own its text. The entries below point to string literals, which live as long
    // as the program.
    QStringView prefix;
    Reader read;
};

// Prefixes are compared whole, so the order of entries does not matter: "buildservice" does not
// catch a file meant for "buildservicejob".
const Entry readers[] = {
    {u"accountbalance", &readReply<AccountBalance>},
    {u"achievement", &readReply<Achievement>},
    {u"activity", &readReply<Activity>},
    {u"buildservice", &readReply<BuildService>},
    {u"buildservicejob", &readReply<BuildServiceJob>},
    {u"buildservicejoboutput", &readReply<BuildServiceJobOutput>},
    {u"category", &readReply<Category>},
    {u"comment", &readReply<Comment>},
    {u"config", &readReply<Config>},
    {u"content", &readReply<Content>},
    {u"distribution", &readReply<Distribution>},
    {u"downloaditem", &readReply<DownloadItem>},
    {u"event", &readReply<Event>},
    {u"folder", &readReply<Folder>},
    {u"forum", &readReply<Forum>},
    {u"homepagetype", &readReply<HomePageType>},
    {u"knowledgebaseentry", &readReply<KnowledgeBaseEntry>},
    {u"license", &readReply<License>},
    {u"message", &readReply<Message>},
    {u"person", &readReply<Person>},
    {u"privatedata", &readReply<PrivateData>},
    {u"project", &readReply<Project>},
    {u"publisher", &readReply<Publisher>},
    {u"publisherfield", &readReply<PublisherField>},
    {u"remoteaccount", &readReply<RemoteAccount>},
    {u"topic", &readReply<Topic>},
    {u"providers", &readProviderFile},
    {u"date", &readDate},
};

Reader readerFor(const QString &fileName)
{
    // For "date-x.txt" this gives "date". Without a '-' indexOf() returns -1 and left() then keeps
    // the whole name, so "date.txt" matches no entry and the result is null.
    const QStringView prefix = QStringView(fileName).left(fileName.indexOf(QLatin1Char('-')));
    for (const Entry &entry : readers) {
        if (entry.prefix == prefix) {
            return entry.read;
        }
    }
    return nullptr;
}
} // namespace

class TestRegressions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inputReadsToTheEnd_data();
    void inputReadsToTheEnd();
};

void TestRegressions::inputReadsToTheEnd_data()
{
    QTest::addColumn<QString>("path");
    // The macro has to expand to a string literal, because it is joined to the suffix at compile
    // time.
    const QDir dir(QStringLiteral(CALVIX_TEST_DATA_DIR "/regressions"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // A missing or empty directory would otherwise produce no rows and leave the inputs untested
    // without a failure.
    QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
    for (const QString &file : files) {
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
    }
}

void TestRegressions::inputReadsToTheEnd()
{
    QFETCH(QString, path);
    const Reader read = readerFor(QFileInfo(path).fileName());
    // A misnamed file fails its row here; without the check the null pointer would be called
    // below.
    QVERIFY2(read, "the file name does not start with a known reader");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    // A check that fails inside the reader returns only from that function, but Qt Test still
    // records the failure for this row.
    read(file.readAll());
}

QTEST_GUILESS_MAIN(TestRegressions)
#include "tst_regressions.moc"
