#ifndef CALVIX_CONTENT_H
#define CALVIX_CONTENT_H

#include <Calvix/calvix_export.h>
#include <Calvix/downloaddescription.h>
#include <Calvix/homepageentry.h>
#include <Calvix/icon.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Calvix
{
class ContentPrivate;

/**
 * One published content item.
 *
 * Besides the few fields stored on their own, every other field the server sends is kept in
 * the attribute map under its element name; the descriptive accessors look up fixed keys there,
 * and the numbered downloads and home pages are assembled from it on demand. The same map is
 * what adding or editing content sends.
 */
class CALVIX_EXPORT Content
{
public:
    class Parser;

    Content();
    Content(const Content &other);
    Content(Content &&other) noexcept;
    Content &operator=(const Content &other);
    Content &operator=(Content &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Content();
    void swap(Content &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    /// The score, 0 to 100 on servers that follow the protocol.
    int rating() const;
    void setRating(int rating);
    int downloads() const;
    void setDownloads(int downloads);
    int numberOfComments() const;
    void setNumberOfComments(int comments);
    /// Read to the second, without the server's offset, as local time.
    QDateTime created() const;
    void setCreated(const QDateTime &created);
    /// Read as created(); equals created() when the server sent no change time.
    QDateTime updated() const;
    void setUpdated(const QDateTime &updated);
    QList<Icon> icons() const;
    /// Detaches a shared object before reading.
    QList<Icon> icons();
    void setIcons(QList<Icon> icons);
    /// Detaches a shared object before reading.
    QList<QUrl> videos();
    void setVideos(QList<QUrl> videos);
    QStringList tags() const;
    void setTags(const QStringList &tags);

    /// Every further field, keyed by element name, in key order.
    QMap<QString, QString> attributes() const;
    /// Stores value under key, replacing an earlier value.
    void addAttribute(const QString &key, const QString &value);
    /// The value under key; a null string when absent.
    QString attribute(const QString &key) const;

    /// True when the id is not empty.
    bool isValid() const;

    QString summary() const;
    QString description() const;
    QUrl detailpage() const;
    QString changelog() const;
    QString depend() const;
    QString version() const;
    /// The id of the person who published the item ("personid").
    QString author() const;
    /// The licence type ("licensetype"); licenseName() has the licence's name.
    QString license() const;
    /// The licence's name ("license").
    QString licenseName() const;
    /// The preview picture "previewpic" + number.
    QString previewPicture(const QString &number) const;
    /// The small preview picture "smallpreviewpic" + number.
    QString smallPreviewPicture(const QString &number) const;

    /// The download with this number, from the "download..." fields ending in it; just the id when there are none.
    DownloadDescription downloadUrlDescription(int number) const;
    /// Every download that has a name, in the key order of the map ("downloadname10" before "downloadname2").
    /// downloadFiles() also lists downloads without a name, in numeric order.
    QList<DownloadDescription> downloadUrlDescriptions() const;
    /// Every download N whose "downloadlinkN" or "downloadnameN" is not empty, in numeric order
    /// (2 before 10). downloads() stays the download count.
    QList<DownloadDescription> downloadFiles() const;
    /// Home page number; for 1 without "homepage1", the unnumbered "homepage" and "homepagetype".
    HomePageEntry homePageEntry(int number) const;
    /// Every numbered home page whose type is not empty, in the key order of the map. Detaches a shared object.
    /// homePages() also lists the unnumbered first home page, in numeric order.
    QList<HomePageEntry> homePageEntries();
    /// The home pages: the unnumbered "homepage" first (when present and "homepage1" is absent), then
    /// "homepageN" in numeric order; entries with an empty URL are skipped.
    QList<HomePageEntry> homePages() const;
    /// The non-empty "previewpicN" URLs in numeric order.
    QList<QUrl> previewUrls() const;

private:
    QSharedDataPointer<ContentPrivate> d;
};

/// Reads "content" items; children it does not know go to the attribute map.
class CALVIX_EXPORT Content::Parser : public Calvix::Parser<Content>
{
public:
    QStringList xmlElement() const override;
    Content parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Content)

#endif
