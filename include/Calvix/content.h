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
 * One published content item, as a search (Provider::searchContents()) lists it or
 * Provider::requestContent() reads it: name, summary, rating, dates, previews and numbered
 * downloads.
 *
 * @code
 * for (const Calvix::Content &item : job->itemList()) {
 *     qDebug() << item.name() << item.rating() << item.updated();
 *     for (const Calvix::DownloadDescription &file : item.downloadFiles())
 *         qDebug() << "  " << file.name() << file.size() << "KiB" << file.link();
 * }
 * @endcode
 *
 * Besides the few fields stored on their own, every other field the server sends is kept in
 * the attribute map under its element name; the descriptive accessors look up fixed keys there,
 * and the numbered downloads and home pages are assembled from it on demand. The same map is
 * what adding or editing content sends.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Content
{
public:
    class Parser;

    /// An empty Content with every field at its default.
    Content();
    /// Shares the record of other; the first change to either copy detaches it.
    Content(const Content &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Content(Content &&other) noexcept;
    /// Shares the record of other.
    Content &operator=(const Content &other);
    /// Swaps records with other.
    Content &operator=(Content &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Content();
    /// Swaps the records of this object and other; never fails.
    void swap(Content &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The name, read from the "name" element.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The score, 0 to 100 on servers that follow the protocol.
    int rating() const;
    /// Sets rating().
    void setRating(int rating);
    /// How often the item was downloaded, read from the "downloads" element.
    int downloads() const;
    /// Sets downloads().
    void setDownloads(int downloads);
    /// The number of comments, read from the "comments" element.
    int numberOfComments() const;
    /// Sets numberOfComments().
    void setNumberOfComments(int comments);
    /// Read to the second, without the server's offset, as local time.
    QDateTime created() const;
    /// Sets created().
    void setCreated(const QDateTime &created);
    /// Read as created(); equals created() when the server sent no change time.
    QDateTime updated() const;
    /// Sets updated().
    void setUpdated(const QDateTime &updated);
    /// The item's icons in the sizes the server offers.
    QList<Icon> icons() const;
    /// The same icons from a non-const Content; a copy that shares its data detaches first.
    QList<Icon> icons();
    /// Sets icons().
    void setIcons(QList<Icon> icons);
    /// Links to the item's videos, one per "video" element of the reply, in document order;
    /// empty when it names none. Not const: a copy that shares its data detaches first.
    QList<QUrl> videos();
    /// Sets videos().
    void setVideos(QList<QUrl> videos);
    /// The item's tags, read from the comma-separated "tags" element.
    QStringList tags() const;
    /// Sets tags().
    void setTags(const QStringList &tags);
    /// The freedesktop.org type of the item ("xdg_type"), e.g. "icons", when the server sends it
    /// with the item; otherwise empty and the category's Category::xdgType() tells. \since 6.3
    QString xdgType() const;
    /// Sets xdgType(). \since 6.3
    void setXdgType(const QString &xdgType);
    /// The id of the item's category ("typeid"); empty when the server sent none. It stays in
    /// attributes() too. \since 6.3
    QString categoryId() const;
    /// The name of the item's category ("typename"); empty when the server sent none. It stays in
    /// attributes() too. \since 6.3
    QString categoryName() const;

    /// Every further field, keyed by element name, in key order.
    QMap<QString, QString> attributes() const;
    /// Stores value under key, replacing an earlier value.
    void addAttribute(const QString &key, const QString &value);
    /// The value under key; a null string when absent.
    QString attribute(const QString &key) const;

    /// True when the id is not empty.
    bool isValid() const;

    /// The short description ("summary" attribute).
    QString summary() const;
    /// The long description ("description" attribute).
    QString description() const;
    /// The item's page on the server's web site ("detailpage" attribute).
    QUrl detailpage() const;
    /// The change log ("changelog" attribute).
    QString changelog() const;
    /// What the item depends on, as text ("depend" attribute).
    QString depend() const;
    /// The item's version ("version" attribute).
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
    /// (2 before 10). downloads() stays the download count. To fetch one, call
    /// Provider::downloadFile() with id() and its id(); see \ref downloading. \since 6.3
    QList<DownloadDescription> downloadFiles() const;
    /// Home page number; for 1 without "homepage1", the unnumbered "homepage" and "homepagetype".
    HomePageEntry homePageEntry(int number) const;
    /// Every numbered home page whose type is not empty, in the key order of the map. Detaches a shared object.
    /// homePages() also lists the unnumbered first home page, in numeric order.
    QList<HomePageEntry> homePageEntries();
    /// The home pages: the unnumbered "homepage" first (when present and "homepage1" is absent), then
    /// "homepageN" in numeric order; entries with an empty URL are skipped. \since 6.3
    QList<HomePageEntry> homePages() const;
    /// The non-empty "previewpicN" URLs in numeric order. \since 6.3
    QList<QUrl> previewUrls() const;
    /// The non-empty "smallpreviewpicN" URLs in numeric order. \since 6.3
    QList<QUrl> smallPreviewUrls() const;

private:
    QSharedDataPointer<ContentPrivate> d;
};

/**
 * Reads "content" items; children it does not know go to the attribute map.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Content::Parser : public Calvix::Parser<Content>
{
public:
    QStringList xmlElement() const override;
    Content parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Content)

#endif
