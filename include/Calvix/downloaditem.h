#ifndef CALVIX_DOWNLOADITEM_H
#define CALVIX_DOWNLOADITEM_H

#include <Calvix/calvix_export.h>
#include <Calvix/downloaddescription.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Calvix
{
class DownloadItemPrivate;

/// The answer to a download-link request: where to fetch the file and how to check it.
class CALVIX_EXPORT DownloadItem
{
public:
    class Parser;

    DownloadItem();
    DownloadItem(const DownloadItem &other);
    DownloadItem(DownloadItem &&other) noexcept;
    DownloadItem &operator=(const DownloadItem &other);
    DownloadItem &operator=(DownloadItem &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~DownloadItem();
    void swap(DownloadItem &other) noexcept { d.swap(other.d); }

    QUrl url() const;
    void setUrl(const QUrl &url);
    QString mimeType() const;
    void setMimeType(const QString &mimeType);
    QString packageName() const;
    void setPackageName(const QString &packageName);
    /// The repository of a package download ("packagerepository"; many servers send "repository").
    QString packageRepository() const;
    void setPackageRepository(const QString &packageRepository);
    QString gpgFingerprint() const;
    void setGpgFingerprint(const QString &gpgFingerprint);
    QString gpgSignature() const;
    void setGpgSignature(const QString &gpgSignature);
    /// The MD5 sum of the file as hexadecimal text ("downloadmd5sum"), empty when the server gave none.
    QString md5Sum() const;
    /// Sets the MD5 sum text.
    void setMd5Sum(const QString &md5Sum);
    /// The version of the file ("download_version").
    QString version() const;
    /// Sets the file version.
    void setVersion(const QString &version);
    /// The package format, such as "appimage" ("download_package_type").
    QString packageType() const;
    /// Sets the package format.
    void setPackageType(const QString &packageType);
    /// The processor architecture the file is built for ("download_package_arch").
    QString packageArch() const;
    /// Sets the architecture.
    void setPackageArch(const QString &packageArch);
    /// The download's tags ("downloadtags", split at commas); empty when absent or empty.
    QStringList tags() const;
    /// Sets the tags.
    void setTags(const QStringList &tags);
    /// The download-way number as the server sent it, also beyond the named values.
    DownloadDescription::Type type();
    void setType(DownloadDescription::Type type);

private:
    QSharedDataPointer<DownloadItemPrivate> d;
};

/// Reads a download-link reply; the item runs to the end of the reply, so a later "content" overwrites.
class CALVIX_EXPORT DownloadItem::Parser : public Calvix::Parser<DownloadItem>
{
public:
    QStringList xmlElement() const override;
    DownloadItem parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::DownloadItem)

#endif
