#ifndef CALVIX_BASEJOB_H
#define CALVIX_BASEJOB_H

#include <Calvix/calvix_export.h>
#include <Calvix/metadata.h>

#include <QObject>

#include <memory>

class QAuthenticator;
class QNetworkReply;

namespace Calvix
{
class PlatformDependent;
class BaseJobPrivate;

/**
 * One protocol request. Provider calls create jobs unstarted; nothing is sent until start().
 *
 * @code
 * auto *job = provider.requestContent(id);
 * connect(job, &Calvix::BaseJob::finished, this, [job] {
 *     if (job->metadata().error() == Calvix::Metadata::NoError)
 *         show(job->result());
 * });
 * job->start();
 * @endcode
 *
 * A started job emits finished() exactly once and then deletes itself at the next pass of the
 * event loop; an aborted job deletes itself too. Do not delete a job from its finished() handler
 * and do not use the pointer after control returned to the event loop. A job that is never
 * started belongs to its creator, who deletes it. Every failure ends in metadata().
 */
class CALVIX_EXPORT BaseJob : public QObject
{
    Q_OBJECT
public:
    explicit BaseJob(PlatformDependent *internals);
    ~BaseJob() override;

    /// Copy of the outcome; meaningful from the finished() handler on.
    Metadata metadata() const;
    bool isAborted() const;
    /**
     * Whether the reply was answered from the disk cache (ProviderManager::setCacheDirectory()):
     * a fresh entry, an entry the server confirmed with 304 Not Modified, or any entry in the
     * PreferCache and CacheOnly modes. False for replies from the network and before finished().
     */
    bool isFromCache() const;

Q_SIGNALS:
    void finished(Calvix::BaseJob *job);

public Q_SLOTS:
    /// Schedules the request; never sends synchronously. A second call does nothing.
    void start();
    /// Cancels the request; emits finished() only if a running reply reports back.
    void abort();

protected Q_SLOTS:
    void dataFinished();

protected:
    /// Sends the request through the platform; may return null when the verb is unsupported.
    virtual QNetworkReply *executeRequest() = 0;
    /// Reads the reply body and stores its metadata with setMetadata().
    virtual void parse(const QString &xml) = 0;
    void setMetadata(const Metadata &data) const;
    PlatformDependent *internals();

private Q_SLOTS:
    void doWork();
    void authenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);

private:
    void finish();
    void followRedirect(QNetworkReply *reply, const QUrl &target);
    void watch(QNetworkReply *reply);
    QString failureText(QNetworkReply *reply) const;
    std::unique_ptr<BaseJobPrivate> const d;
};

} // namespace Calvix

#endif
