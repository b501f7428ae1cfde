#ifndef CALVIX_REMOTEACCOUNT_H
#define CALVIX_REMOTEACCOUNT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class RemoteAccountPrivate;

/**
 * An account on another service that build results can be published to.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT RemoteAccount
{
public:
    class Parser;

    /// An empty RemoteAccount with every field at its default.
    RemoteAccount();
    /// Shares the record of other; the first change to either copy detaches it.
    RemoteAccount(const RemoteAccount &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    RemoteAccount(RemoteAccount &&other) noexcept;
    /// Shares the record of other.
    RemoteAccount &operator=(const RemoteAccount &other);
    /// Swaps records with other.
    RemoteAccount &operator=(RemoteAccount &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~RemoteAccount();
    /// Swaps the records of this object and other; never fails.
    void swap(RemoteAccount &other) noexcept { d.swap(other.d); }

    /// The account's id on this server.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The kind of remote service.
    QString type() const;
    /// Sets type().
    void setType(const QString &type);
    /// The id of the service the account is on ("typeid" on the wire).
    QString remoteServiceId() const;
    /// Sets remoteServiceId().
    void setRemoteServiceId(const QString &remoteServiceId);
    /// Extra data the remote service needs, as text.
    QString data() const;
    /// Sets data().
    void setData(const QString &data);
    /// The login on the remote service.
    QString login() const;
    /// Sets login().
    void setLogin(const QString &login);
    /// The password on the remote service; sent when the account is created or edited.
    QString password() const;
    /// Sets password().
    void setPassword(const QString &password);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<RemoteAccountPrivate> d;
};

/**
 * Reads "remoteaccount" items (also sent as "user").
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT RemoteAccount::Parser : public Calvix::Parser<RemoteAccount>
{
public:
    QStringList xmlElement() const override;
    RemoteAccount parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::RemoteAccount)

#endif
