#ifndef CALVIX_CONFIG_H
#define CALVIX_CONFIG_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class ConfigPrivate;

/// A server's description of itself.
class CALVIX_EXPORT Config
{
public:
    class Parser;

    Config();
    Config(const Config &other);
    Config(Config &&other) noexcept;
    Config &operator=(const Config &other);
    Config &operator=(Config &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Config();
    void swap(Config &other) noexcept { d.swap(other.d); }

    /// Protocol version the server speaks.
    QString version() const;
    void setVersion(const QString &version);
    QString website() const;
    void setWebsite(const QString &website);
    QString host() const;
    void setHost(const QString &host);
    QString contact() const;
    void setContact(const QString &contact);
    /// Whether the server offers the protocol over TLS.
    bool ssl() const;
    void setSsl(bool ssl);
    /// True when the version is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ConfigPrivate> d;
};

/// Reads the whole "data" element of a configuration reply as one item.
class CALVIX_EXPORT Config::Parser : public Calvix::Parser<Config>
{
public:
    QStringList xmlElement() const override;
    Config parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Config)

#endif
