/*
 * Test platforms that send requests through a QNetworkAccessManager they own and answer the other
 * platform questions with fixed values. The template holds the overrides common to both
 * interfaces, so a derived class adds just what its interface has beyond them. The manager is a
 * member and parents its replies, so the platform must outlive the jobs that use it.
 */
#pragma once

#include "platformdependentv3.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace CalvixTest
{
// The base interface over a manager that does not follow redirects: no provider files, every
// provider enabled, no credentials.
template<typename Interface>
class FakePlatform : public Interface
{
public:
    // With the manual policy a 3xx answer comes back as an ordinary reply, which leaves following
    // it to the caller.
    FakePlatform() { m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); }
    QList<QUrl> getDefaultProviderFiles() override { return {}; }
    void addDefaultProviderFile(const QUrl &) override { }
    void removeDefaultProviderFile(const QUrl &) override { }
    void enableProvider(const QUrl &, bool) override { }
    bool isEnabled(const QUrl &) override { return true; }
    bool hasCredentials(const QUrl &) override { return false; }
    bool loadCredentials(const QUrl &, QString &, QString &) override { return false; }
    bool askForCredentials(const QUrl &, QString &, QString &) override { return false; }
    bool saveCredentials(const QUrl &, const QString &, const QString &) override { return false; }
    QNetworkReply *get(const QNetworkRequest &request) override { return m_manager.get(request); }
    QNetworkReply *post(const QNetworkRequest &request, QIODevice *data) override { return m_manager.post(request, data); }
    QNetworkReply *post(const QNetworkRequest &request, const QByteArray &data) override
    {
        return m_manager.post(request, data);
    }
    QNetworkAccessManager *networkAccessManager() override { return &m_manager; }

protected:
    QNetworkAccessManager m_manager;
};

// Only the base interface: GET and POST, no PUT, DELETE or readiness.
class BaseOnlyPlatform : public FakePlatform<Calvix::PlatformDependent>
{
};

// A full platform whose readiness the test switches.
class SwitchablePlatform : public FakePlatform<Calvix::PlatformDependentV3>
{
public:
    void setReady(bool ready)
    {
        // The flag is stored before the signal goes out, so a directly connected slot that calls
        // isReady() sees the new value. The signal is sent even when the value stays the same.
        m_ready = ready;
        Q_EMIT readyChanged();
    }
    bool isReady() override { return m_ready; }
    QList<QUrl> getDefaultProviderFiles() override { return defaultFiles; }
    QNetworkReply *put(const QNetworkRequest &request, QIODevice *data) override { return m_manager.put(request, data); }
    QNetworkReply *put(const QNetworkRequest &request, const QByteArray &data) override
    {
        return m_manager.put(request, data);
    }
    QNetworkReply *deleteResource(const QNetworkRequest &request) override { return m_manager.deleteResource(request); }

    QList<QUrl> defaultFiles;

private:
    // A new platform is not ready until the test calls setReady(true).
    bool m_ready = false;
};
} // namespace CalvixTest
