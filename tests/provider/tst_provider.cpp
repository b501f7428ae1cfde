// Provider identity, sharing and credentials.
#include "../jobs/fakeplatforms.h"
#include "provider.h"
#include "provider_p.h"
#include "qtplatformdependent_p.h"

#include <QTest>
#include <QUrlQuery>

using namespace Calvix;

namespace
{
using QueryItems = QList<QPair<QString, QString>>;
}

namespace
{
// The version arguments are told apart by position alone. The fifth argument, 1.5, is the person
// service and the tenth, 1.6, the content service; the services left empty count as absent.
Provider makeProvider(PlatformDependent *platform, const QString &base)
{
    return Provider(platform, QUrl(base), QStringLiteral("P"), QUrl(), QStringLiteral("1.5"), QString(), QString(),
                    QString(), QString(), QStringLiteral("1.6"), QString(), QString(), QString(), QString(), QString());
}
} // namespace

// Covers the query builder and the credentials of a Provider. Credentials are observed through the
// attributes that createRequest() puts on a request, so no test here needs a server.
class TestProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryAsQUrlQueryWritesIt_data()
    {
        using Items = QueryItems;
        QTest::addColumn<QString>("base");
        QTest::addColumn<QueryItems>("items");
        const QString base = QStringLiteral("http://127.0.0.1:8080/ocs/v1/content/data");
        const auto s = [](const char *text) { return QString::fromUtf8(text); };
        QTest::newRow("plain") << base << Items{{s("search"), s("theme")}, {s("page"), s("0")}, {s("pagesize"), s("10")}};
        // Null and empty values stand side by side because both must keep their key with an equals
        // sign.
        QTest::newRow("empty and null values")
            << base << Items{{s("categories"), QString()}, {s("license"), s("")}, {s("page"), s("1")}};
        QTest::newRow("unreserved marks") << base << Items{{s("a-b"), s("x.y_z~")}};
        QTest::newRow("space") << base << Items{{s("search"), s("glass theme")}};
        QTest::newRow("delimiters") << base << Items{{s("search"), s("a&b=c#d?e/f")}};
        QTest::newRow("non-ASCII") << base << Items{{s("search"), s("caf\u00e9 \u4e2d")}};
        // Existing items stay in front: x=1 is followed by page=2, not replaced by it.
        QTest::newRow("URL already has a query") << base + s("?x=1") << Items{{s("page"), s("2")}};
        QTest::newRow("no items") << base << Items{};
        // The %20 in the path must survive as it is, neither decoded nor escaped a second time,
        // and the login must stay in the URL.
        QTest::newRow("base with a login and an escape")
            << s("https://u:p@h.example/ocs/v1/p%20q/") << Items{{s("id"), s("7")}};
    }

    // Items without '%' and '+' must come out exactly as QUrlQuery writes them.
    void queryAsQUrlQueryWritesIt()
    {
        QFETCH(QString, base);
        QFETCH(QueryItems, items);
        const QUrl url(base, QUrl::TolerantMode);
        QUrl expected = url;
        // Starts from the query already in the URL, so that the expected result appends to it as
        // withQuery() should.
        QUrlQuery query(expected);
        for (const auto &item : items) {
            query.addQueryItem(item.first, item.second);
        }
        expected.setQuery(query);
        const QUrl actual = Calvix::withQuery(url, items);
        QCOMPARE(actual, expected);
        QCOMPARE(actual.toEncoded(), expected.toEncoded());
        QCOMPARE(actual.toString(), expected.toString());
        QCOMPARE(actual.query(QUrl::FullyEncoded), expected.query(QUrl::FullyEncoded));
        // An absent query and an empty one differ by a lone question mark. This and the next check
        // keep them apart, which matters for the row without items.
        QCOMPARE(actual.query().isNull(), expected.query().isNull());
        QCOMPARE(actual.hasQuery(), expected.hasQuery());
    }
    void defaultProviderIsInvalid()
    {
        Provider provider;
        QVERIFY(!provider.isValid());
        QVERIFY(!provider.isEnabled());
        QVERIFY(!provider.hasCredentials());
        QString user, password;
        QVERIFY(!provider.loadCredentials(user, password));
        QVERIFY(!provider.saveCredentials(QStringLiteral("u"), QStringLiteral("p")));
        // Nothing is checked afterwards: it is enough that the call on an invalid provider
        // returns.
        provider.setEnabled(false);
    }

    void credentialsComeFromThePlatformAtConstruction()
    {
        QtPlatformDependent platform;
        const QString base = QStringLiteral("https://ocs.example/v1/");
        // Must come before the provider is made, because the constructor is what reads the stored
        // login.
        QVERIFY(platform.saveCredentials(QUrl(base), QStringLiteral("stored"), QStringLiteral("pw")));
        Provider provider = makeProvider(&platform, base);
        const QNetworkRequest request = provider.createRequest(QStringLiteral("config"));
        // The user name travels in attribute User + 1 and the password in User + 2.
        QCOMPARE(request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1)).toString(), QStringLiteral("stored"));
        QVERIFY(provider.hasCredentials());
        QVERIFY(provider.isEnabled());
        QVERIFY(provider.hasPersonService());
        QVERIFY(!provider.hasFriendService());
        QCOMPARE(provider.contentServiceVersion(), QStringLiteral("1.6"));
    }

    void refusedLoadKeepsEarlierCredentialsAndSaveKeepsNewOnes()
    {
        CalvixTest::BaseOnlyPlatform platform; // refuses to load and to save
        Provider provider = makeProvider(&platform, QStringLiteral("https://ocs.example/"));
        // Copies share their state: the login is saved through the copy and later read from the
        // original.
        Provider copy = provider;
        // False only says that the platform did not store the login. The provider still keeps it
        // in memory for its next requests.
        QVERIFY(!copy.saveCredentials(QStringLiteral("new"), QStringLiteral("pw")));
        QString user, password;
        // A failed load must leave the login in memory alone; clearing it would empty both
        // attributes checked below.
        QVERIFY(!provider.loadCredentials(user, password));
        const QNetworkRequest request = provider.createRequest(QStringLiteral("x"));
        QCOMPARE(request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1)).toString(), QStringLiteral("new"));
        QCOMPARE(request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 2)).toString(), QStringLiteral("pw"));
    }

    void passwordWithoutUserSendsNoCredentials()
    {
        CalvixTest::BaseOnlyPlatform platform;
        Provider provider = makeProvider(&platform, QStringLiteral("https://ocs.example/"));
        provider.saveCredentials(QString(), QStringLiteral("pw"));
        const QNetworkRequest request = provider.createRequest(QStringLiteral("x"));
        // An attribute that was never set comes back as an invalid QVariant. Without a user name
        // the password is held back as well, not sent alone.
        QVERIFY(!request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1)).isValid());
        QVERIFY(!request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 2)).isValid());
    }
};

QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
