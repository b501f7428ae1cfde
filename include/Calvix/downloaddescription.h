#ifndef CALVIX_DOWNLOADDESCRIPTION_H
#define CALVIX_DOWNLOADDESCRIPTION_H

#include <Calvix/calvix_export.h>

#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Calvix
{
class DownloadDescriptionPrivate;

/// One numbered download of a content item.
class CALVIX_EXPORT DownloadDescription
{
public:
    /// How a download is obtained: the protocol's download-way number. Only stored, never acted on;
    /// the int base lets a number outside the named values pass through unchanged.
    enum Type : int {
        FileDownload = 0, ///< the link is the file itself
        LinkDownload = 1, ///< the link leads to a page to get the file from
        PackageDownload = 2, ///< a distribution package, named by packageName() in repository()
    };

    DownloadDescription();
    DownloadDescription(const DownloadDescription &other);
    DownloadDescription(DownloadDescription &&other) noexcept;
    DownloadDescription &operator=(const DownloadDescription &other);
    DownloadDescription &operator=(DownloadDescription &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~DownloadDescription();
    void swap(DownloadDescription &other) noexcept { d.swap(other.d); }

    /// The download's number within its content item.
    int id() const;
    void setId(int id);
    Type type() const;
    void setType(Type type);
    bool hasPrice() const;
    void setHasPrice(bool hasPrice);
    QString category() const;
    void setCategory(const QString &category);
    QString name() const;
    void setName(const QString &name);
    /// The link as the server sent it.
    QString link() const;
    void setLink(const QString &link);
    /// The distribution the download is meant for.
    QString distributionType() const;
    void setDistributionType(const QString &distributionType);
    QString priceReason() const;
    void setPriceReason(const QString &priceReason);
    QString priceAmount() const;
    void setPriceAmount(const QString &priceAmount);
    QString gpgFingerprint() const;
    void setGpgFingerprint(const QString &gpgFingerprint);
    QString gpgSignature() const;
    void setGpgSignature(const QString &gpgSignature);
    QString packageName() const;
    void setPackageName(const QString &packageName);
    QString repository() const;
    void setRepository(const QString &repository);
    /// Size as the server states it.
    unsigned int size() const;
    void setSize(unsigned int size);
    QStringList tags() const;
    void setTags(const QStringList &tags);
    /// The MD5 sum of the file as hexadecimal text ("downloadmd5sum"), empty when the server gave none.
    QString md5Sum() const;
    /// Sets the MD5 sum text.
    void setMd5Sum(const QString &md5Sum);
    /// The version of this file ("download_version"), which may differ from the item's version.
    QString version() const;
    /// Sets the file version.
    void setVersion(const QString &version);
    /// The package format, such as "appimage" or "flatpak" ("download_package_type").
    QString packageType() const;
    /// Sets the package format.
    void setPackageType(const QString &packageType);
    /// The processor architecture the file is built for, such as "x86-64" ("download_package_arch").
    QString packageArch() const;
    /// Sets the architecture.
    void setPackageArch(const QString &packageArch);

private:
    QSharedDataPointer<DownloadDescriptionPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::DownloadDescription)

#endif
