// Internal header, not part of the public API.
#ifndef CALVIX_CONTENTDETAILS_H
#define CALVIX_CONTENTDETAILS_H

#include <Calvix/content.h>

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Calvix
{
/**
 * The fields of one Content for QML, e.g. from the "content" role of a ContentModel.
 *
 * @code
 * ContentDetails { id: details; content: grid.currentItem ? grid.currentItem.content : undefined }
 * Label { text: details.description; textFormat: Text.RichText }
 * @endcode
 */
class ContentDetails : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The item shown; anything but a Content clears the fields.
    Q_PROPERTY(QVariant content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY contentChanged)
    Q_PROPERTY(QString id READ id NOTIFY contentChanged)
    Q_PROPERTY(QString name READ name NOTIFY contentChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY contentChanged)
    /// The description as the server sent it, often HTML.
    Q_PROPERTY(QString description READ description NOTIFY contentChanged)
    /**
     * The description to show as rich text: pictures from other places than the item's own
     * previews' hosts are replaced by their alternative text unless remoteImages is true, so
     * that opening an item tells no third party who reads it.
     */
    Q_PROPERTY(QString richDescription READ richDescription NOTIFY richDescriptionChanged)
    /// Whether richDescription keeps every picture; false unless set (say, after the user asks).
    Q_PROPERTY(bool remoteImages READ remoteImages WRITE setRemoteImages NOTIFY richDescriptionChanged)
    /// How many pictures richDescription leaves out; 0 once remoteImages is true.
    Q_PROPERTY(int blockedImages READ blockedImages NOTIFY richDescriptionChanged)
    Q_PROPERTY(QString changelog READ changelog NOTIFY contentChanged)
    Q_PROPERTY(QString version READ version NOTIFY contentChanged)
    /// The publisher's id.
    Q_PROPERTY(QString author READ author NOTIFY contentChanged)
    Q_PROPERTY(QString licenseName READ licenseName NOTIFY contentChanged)
    /// 0 to 100.
    Q_PROPERTY(int rating READ rating NOTIFY contentChanged)
    Q_PROPERTY(int downloads READ downloads NOTIFY contentChanged)
    Q_PROPERTY(int numberOfComments READ numberOfComments NOTIFY contentChanged)
    Q_PROPERTY(QDateTime created READ created NOTIFY contentChanged)
    Q_PROPERTY(QDateTime updated READ updated NOTIFY contentChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY contentChanged)
    Q_PROPERTY(QUrl detailPage READ detailPage NOTIFY contentChanged)
    /// The preview pictures in number order, empty ones left out.
    Q_PROPERTY(QList<QUrl> previews READ previews NOTIFY contentChanged)
    /// The small preview pictures in number order.
    Q_PROPERTY(QList<QUrl> smallPreviews READ smallPreviews NOTIFY contentChanged)
    /**
     * The downloads in number order (2 before 10), also those with a link but no name, one map
     * each: number, name (the link's file name when the server gave none), link (url), size (in
     * kilobytes, as servers report it), version (the file's own, empty when not given),
     * packageType ("appimage", ...), packageArch, packageName, distribution, tags (a list) and
     * md5 (lower-case hex, empty when the item gives none).
     */
    Q_PROPERTY(QVariantList files READ files NOTIFY contentChanged)

public:
    explicit ContentDetails(QObject *parent = nullptr);

    QVariant content() const;
    void setContent(const QVariant &content);
    bool isValid() const;
    QString id() const;
    QString name() const;
    QString summary() const;
    QString description() const;
    QString changelog() const;
    QString version() const;
    QString author() const;
    QString licenseName() const;
    int rating() const;
    int downloads() const;
    int numberOfComments() const;
    QDateTime created() const;
    QDateTime updated() const;
    QStringList tags() const;
    QUrl detailPage() const;
    QList<QUrl> previews() const;
    QList<QUrl> smallPreviews() const;
    QVariantList files() const;
    QString richDescription() const;
    bool remoteImages() const;
    void setRemoteImages(bool load);
    int blockedImages() const;

    /// Whether a link of a description may be opened: http and https only, in the browser.
    Q_INVOKABLE static bool isWebLink(const QUrl &link);
    /**
     * html with every picture whose source is not on one of hosts replaced by its alternative
     * text, and background pictures dropped; blocked counts what was left out.
     */
    static QString withoutRemoteImages(const QString &html, const QSet<QString> &hosts, int *blocked = nullptr);

Q_SIGNALS:
    void contentChanged();
    void richDescriptionChanged();

private:
    void updateDescription();

    Content m_content;
    QString m_richDescription;
    int m_blockedImages = 0;
    bool m_remoteImages = false;
};

} // namespace Calvix

#endif
