// Internal header, not part of the public API.
#ifndef CALVIX_CONTENTDETAILS_H
#define CALVIX_CONTENTDETAILS_H

#include <Calvix/content.h>

#include <QDateTime>
#include <QObject>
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
     * The downloads, one map each: number, name, link (url), size (in kilobytes, as servers
     * report it), version, packageType, mimeType, md5 (empty when the item gives none).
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

    /// The pictures named prefix + number, in number order, empty ones left out.
    static QList<QUrl> numberedPictures(const Content &content, QStringView prefix);

Q_SIGNALS:
    void contentChanged();

private:
    Content m_content;
};

} // namespace Calvix

#endif
