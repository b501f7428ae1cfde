#ifndef CALVIX_DOWNLOADDESCRIPTION_H
#define CALVIX_DOWNLOADDESCRIPTION_H

#include <Calvix/calvix_export.h>

#include <QMultiMap>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Calvix
{
class DownloadDescriptionPrivate;

/**
 * One numbered download of a content item: the "download...N" fields of the item that end in
 * the same number N, from Content::downloadFiles() or Content::downloadUrlDescription().
 *
 * @code
 * const QList<Calvix::DownloadDescription> files = content.downloadFiles();
 * for (const Calvix::DownloadDescription &file : files) {
 *     // Size in KiB as the server states it; the MD5 sum, when given, checks the bytes received.
 *     qDebug() << file.id() << file.name() << file.size() << "KiB" << file.version() << file.md5Sum();
 * }
 * @endcode
 *
 * To fetch the file, use Provider::downloadFile() with the item's id and id() here: the link()
 * in an item may have expired (see \ref downloading). Nothing here needs a login.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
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

    /// An empty DownloadDescription with every field at its default.
    DownloadDescription();
    /// Shares the record of other; the first change to either copy detaches it.
    DownloadDescription(const DownloadDescription &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    DownloadDescription(DownloadDescription &&other) noexcept;
    /// Shares the record of other.
    DownloadDescription &operator=(const DownloadDescription &other);
    /// Swaps records with other.
    DownloadDescription &operator=(DownloadDescription &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~DownloadDescription();
    /// Swaps the records of this object and other; never fails.
    void swap(DownloadDescription &other) noexcept { d.swap(other.d); }

    /// The download's number within its content item.
    int id() const;
    /// Sets id().
    void setId(int id);
    /// Whether the download is a link, a package or anything else.
    Type type() const;
    /// Sets type().
    void setType(Type type);
    /// True when the download must be paid for; see priceAmount().
    bool hasPrice() const;
    /// Sets hasPrice().
    void setHasPrice(bool hasPrice);
    /// The download's category as the server names it.
    QString category() const;
    /// Sets category().
    void setCategory(const QString &category);
    /// The file name of the download.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The link as the server sent it; stores sign links and let them expire, so fetch the file
    /// with Provider::downloadFile(), which asks for a fresh one.
    QString link() const;
    /// Sets link().
    void setLink(const QString &link);
    /// The distribution the download is meant for.
    QString distributionType() const;
    /// Sets distributionType().
    void setDistributionType(const QString &distributionType);
    /// Why the download has a price.
    QString priceReason() const;
    /// Sets priceReason().
    void setPriceReason(const QString &priceReason);
    /// The price, as the server wrote it.
    QString priceAmount() const;
    /// Sets priceAmount().
    void setPriceAmount(const QString &priceAmount);
    /// The fingerprint of the key that signed the file.
    QString gpgFingerprint() const;
    /// Sets gpgFingerprint().
    void setGpgFingerprint(const QString &gpgFingerprint);
    /// The file's detached GPG signature.
    QString gpgSignature() const;
    /// Sets gpgSignature().
    void setGpgSignature(const QString &gpgSignature);
    /// The name of the package in its repository.
    QString packageName() const;
    /// Sets packageName().
    void setPackageName(const QString &packageName);
    /// The package repository that holds the package.
    QString repository() const;
    /// Sets repository().
    void setRepository(const QString &repository);
    /// The file's size in KiB (units of 1024 bytes, rounded up), as the item's "downloadsizeN"
    /// states it; 0 when the server gave none or no number. A value for showing: the bytes
    /// received may differ.
    unsigned int size() const;
    /// Sets size().
    void setSize(unsigned int size);
    /// The download's tags.
    QStringList tags() const;
    /// Sets tags().
    void setTags(const QStringList &tags);
    /**
     * The tags read as key/value pairs: "data##mimetype=application/x-xz" gives the key
     * "mimetype" and the value "application/x-xz"; the group before "##" is dropped and a tag
     * without "=" is a key with an empty value. Keys are lower-case; empty tags are left out.
     * Derived from tags(). \since 6.3
     */
    QMultiMap<QString, QString> tagValues() const;
    /// The MD5 sum of the file as hexadecimal text ("downloadmd5sum"), empty when the server gave none.
    /// \since 6.3
    QString md5Sum() const;
    /// Sets the MD5 sum text. \since 6.3
    void setMd5Sum(const QString &md5Sum);
    /// The version of this file ("download_version"), which may differ from the item's version. \since 6.3
    QString version() const;
    /// Sets the file version. \since 6.3
    void setVersion(const QString &version);
    /// The package format, such as "appimage" or "flatpak" ("download_package_type"). \since 6.3
    QString packageType() const;
    /// Sets the package format. \since 6.3
    void setPackageType(const QString &packageType);
    /// The processor architecture the file is built for, such as "x86-64" ("download_package_arch").
    /// \since 6.3
    QString packageArch() const;
    /// Sets the architecture. \since 6.3
    void setPackageArch(const QString &packageArch);

private:
    QSharedDataPointer<DownloadDescriptionPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::DownloadDescription)

#endif
