#pragma once

#include "platformdependentv3.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace CalvixTest
{
// Only the base interface: GET and POST, no PUT, DELETE or readiness.
class BaseOnlyPlatform : public Calvix::PlatformDependent
{
public:
    BaseOnlyPlatform() { m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); }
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

private:
    QNetworkAccessManager m_manager;
};

// A full platform whose readiness the test switches.
class SwitchablePlatform : public Calvix::PlatformDependentV3
{
public:
    SwitchablePlatform() { m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); }
    void setReady(bool ready)
    {
        m_ready = ready;
        Q_EMIT readyChanged();
    }
    bool isReady() override { return m_ready; }
    QList<QUrl> getDefaultProviderFiles() override { return defaultFiles; }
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
    QNetworkReply *put(const QNetworkRequest &request, QIODevice *data) override { return m_manager.put(request, data); }
    QNetworkReply *put(const QNetworkRequest &request, const QByteArray &data) override
    {
        return m_manager.put(request, data);
    }
    QNetworkReply *deleteResource(const QNetworkRequest &request) override { return m_manager.deleteResource(request); }
    QNetworkAccessManager *networkAccessManager() override { return &m_manager; }

    QList<QUrl> defaultFiles;

private:
    QNetworkAccessManager m_manager;
    bool m_ready = false;
};
} // namespace CalvixTest
