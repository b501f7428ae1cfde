#ifndef CALVIX_REMOTEACCOUNT_H
#define CALVIX_REMOTEACCOUNT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class RemoteAccountPrivate;

/// An account on another service that build results can be published to.
class CALVIX_EXPORT RemoteAccount
{
public:
    class Parser;

    RemoteAccount();
    RemoteAccount(const RemoteAccount &other);
    RemoteAccount(RemoteAccount &&other) noexcept;
    RemoteAccount &operator=(const RemoteAccount &other);
    RemoteAccount &operator=(RemoteAccount &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~RemoteAccount();
    void swap(RemoteAccount &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString type() const;
    void setType(const QString &type);
    /// The id of the service the account is on ("typeid" on the wire).
    QString remoteServiceId() const;
    void setRemoteServiceId(const QString &remoteServiceId);
    QString data() const;
    void setData(const QString &data);
    QString login() const;
    void setLogin(const QString &login);
    QString password() const;
    void setPassword(const QString &password);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<RemoteAccountPrivate> d;
};

/// Reads "remoteaccount" items (also sent as "user").
class CALVIX_EXPORT RemoteAccount::Parser : public Calvix::Parser<RemoteAccount>
{
public:
    QStringList xmlElement() const override;
    RemoteAccount parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::RemoteAccount)

#endif
