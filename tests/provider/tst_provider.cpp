// Provider identity, sharing and credentials.
#include "../jobs/fakeplatforms.h"
#include "provider.h"
#include "qtplatformdependent_p.h"

#include <QTest>

using namespace Calvix;

namespace
{
Provider makeProvider(PlatformDependent *platform, const QString &base)
{
    return Provider(platform, QUrl(base), QStringLiteral("P"), QUrl(), QStringLiteral("1.5"), QString(), QString(),
                    QString(), QString(), QStringLiteral("1.6"), QString(), QString(), QString(), QString(), QString());
}
} // namespace

class TestProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultProviderIsInvalid()
    {
        Provider provider;
        QVERIFY(!provider.isValid());
        QVERIFY(!provider.isEnabled());
        QVERIFY(!provider.hasCredentials());
        QString user, password;
        QVERIFY(!provider.loadCredentials(user, password));
        QVERIFY(!provider.saveCredentials(QStringLiteral("u"), QStringLiteral("p")));
        provider.setEnabled(false);
    }

    void credentialsComeFromThePlatformAtConstruction()
    {
        QtPlatformDependent platform;
        const QString base = QStringLiteral("https://ocs.example/v1/");
        QVERIFY(platform.saveCredentials(QUrl(base), QStringLiteral("stored"), QStringLiteral("pw")));
        Provider provider = makeProvider(&platform, base);
        const QNetworkRequest request = provider.createRequest(QStringLiteral("config"));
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
        Provider copy = provider;
        QVERIFY(!copy.saveCredentials(QStringLiteral("new"), QStringLiteral("pw")));
        QString user, password;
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
        QVERIFY(!request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1)).isValid());
        QVERIFY(!request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 2)).isValid());
    }
};

QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
