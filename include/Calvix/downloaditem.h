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

/**
 * The answer to a download-link request: where to fetch the file and how to check it.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT DownloadItem
{
public:
    class Parser;

    /// An empty DownloadItem with every field at its default.
    DownloadItem();
    /// Shares the record of other; the first change to either copy detaches it.
    DownloadItem(const DownloadItem &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    DownloadItem(DownloadItem &&other) noexcept;
    /// Shares the record of other.
    DownloadItem &operator=(const DownloadItem &other);
    /// Swaps records with other.
    DownloadItem &operator=(DownloadItem &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~DownloadItem();
    /// Swaps the records of this object and other; never fails.
    void swap(DownloadItem &other) noexcept { d.swap(other.d); }

    /// Where to fetch the file, read from the "downloadlink" element.
    QUrl url() const;
    /// Sets url().
    void setUrl(const QUrl &url);
    /// The mime type, read from the "mimetype" element.
    QString mimeType() const;
    /// Sets mimeType().
    void setMimeType(const QString &mimeType);
    /// The package name, read from the "packagename" element.
    QString packageName() const;
    /// Sets packageName().
    void setPackageName(const QString &packageName);
    /// The repository of a package download ("packagerepository"; many servers send "repository").
    QString packageRepository() const;
    /// Sets packageRepository().
    void setPackageRepository(const QString &packageRepository);
    /// The gpg fingerprint, read from the "gpgfingerprint" element.
    QString gpgFingerprint() const;
    /// Sets gpgFingerprint().
    void setGpgFingerprint(const QString &gpgFingerprint);
    /// The gpg signature, read from the "gpgsignature" element.
    QString gpgSignature() const;
    /// Sets gpgSignature().
    void setGpgSignature(const QString &gpgSignature);
    /// The MD5 sum of the file as hexadecimal text ("downloadmd5sum"), empty when the server gave none.
    /// \since 6.3
    QString md5Sum() const;
    /// Sets the MD5 sum text. \since 6.3
    void setMd5Sum(const QString &md5Sum);
    /// The version of the file ("download_version"). \since 6.3
    QString version() const;
    /// Sets the file version. \since 6.3
    void setVersion(const QString &version);
    /// The package format, such as "appimage" ("download_package_type"). \since 6.3
    QString packageType() const;
    /// Sets the package format. \since 6.3
    void setPackageType(const QString &packageType);
    /// The processor architecture the file is built for ("download_package_arch"). \since 6.3
    QString packageArch() const;
    /// Sets the architecture. \since 6.3
    void setPackageArch(const QString &packageArch);
    /// The download's tags ("downloadtags", split at commas); empty when absent or empty. \since 6.3
    QStringList tags() const;
    /// Sets the tags. \since 6.3
    void setTags(const QStringList &tags);
    /// The download-way number as the server sent it, also beyond the named values.
    DownloadDescription::Type type();
    /// Sets type().
    void setType(DownloadDescription::Type type);

private:
    QSharedDataPointer<DownloadItemPrivate> d;
};

/**
 * Reads a download-link reply; the item runs to the end of the reply, so a later "content" overwrites.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT DownloadItem::Parser : public Calvix::Parser<DownloadItem>
{
public:
    QStringList xmlElement() const override;
    DownloadItem parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::DownloadItem)

#endif
