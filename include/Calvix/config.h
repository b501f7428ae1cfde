#ifndef CALVIX_CONFIG_H
#define CALVIX_CONFIG_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class ConfigPrivate;

/**
 * A server's description of itself.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Config
{
public:
    class Parser;

    /// An empty Config with every field at its default.
    Config();
    /// Shares the record of other; the first change to either copy detaches it.
    Config(const Config &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Config(Config &&other) noexcept;
    /// Shares the record of other.
    Config &operator=(const Config &other);
    /// Swaps records with other.
    Config &operator=(Config &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Config();
    /// Swaps the records of this object and other; never fails.
    void swap(Config &other) noexcept { d.swap(other.d); }

    /// Protocol version the server speaks.
    QString version() const;
    /// Sets version().
    void setVersion(const QString &version);
    /// The server's web site.
    QString website() const;
    /// Sets website().
    void setWebsite(const QString &website);
    /// The host the server runs on.
    QString host() const;
    /// Sets host().
    void setHost(const QString &host);
    /// How to contact the server's operators.
    QString contact() const;
    /// Sets contact().
    void setContact(const QString &contact);
    /// Whether the server offers the protocol over TLS.
    bool ssl() const;
    /// Sets ssl().
    void setSsl(bool ssl);
    /// True when the version is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ConfigPrivate> d;
};

/**
 * Reads the whole "data" element of a configuration reply as one item.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Config::Parser : public Calvix::Parser<Config>
{
public:
    QStringList xmlElement() const override;
    Config parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Config)

#endif
