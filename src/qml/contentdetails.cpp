/*
 * Exposes one Content to QML as properties. Setting the content replaces the stored copy and emits
 * one signal that all properties share, so bindings read their values again. Most getters just
 * forward to the stored item, while the pictures and downloads are assembled from its numbered
 * attributes on each read.
 */
#include "contentdetails.h"

#include <Calvix/downloaddescription.h>

#include <QMap>

#include <algorithm>

namespace Calvix
{
ContentDetails::ContentDetails(QObject *parent)
    : QObject(parent)
{ }

QVariant ContentDetails::content() const
{
    return QVariant::fromValue(m_content);
}

void ContentDetails::setContent(const QVariant &content)
{
    // Undefined or a value of another type gives a default Content, so no field of the previous
    // item stays visible. The signal follows the assignment because bindings read the new values
    // at once, and it is sent even for an equal item.
    m_content = content.canConvert<Content>() ? content.value<Content>() : Content();
    Q_EMIT contentChanged();
}

bool ContentDetails::isValid() const
{
    return m_content.isValid();
}
QString ContentDetails::id() const
{
    return m_content.id();
}
QString ContentDetails::name() const
{
    return m_content.name();
}
QString ContentDetails::summary() const
{
    return m_content.summary();
}
QString ContentDetails::description() const
{
    return m_content.description();
}
QString ContentDetails::changelog() const
{
    return m_content.changelog();
}
QString ContentDetails::version() const
{
    return m_content.version();
}
QString ContentDetails::author() const
{
    return m_content.author();
}
QString ContentDetails::licenseName() const
{
    return m_content.licenseName();
}
int ContentDetails::rating() const
{
    return m_content.rating();
}
int ContentDetails::downloads() const
{
    return m_content.downloads();
}
int ContentDetails::numberOfComments() const
{
    return m_content.numberOfComments();
}
QDateTime ContentDetails::created() const
{
    return m_content.created();
}
QDateTime ContentDetails::updated() const
{
    return m_content.updated();
}
QStringList ContentDetails::tags() const
{
    return m_content.tags();
}
QUrl ContentDetails::detailPage() const
{
    return m_content.detailpage();
}
QList<QUrl> ContentDetails::previews() const
{
    return numberedPictures(m_content, u"previewpic");
}
QList<QUrl> ContentDetails::smallPreviews() const
{
    return numberedPictures(m_content, u"smallpreviewpic");
}

QList<QUrl> ContentDetails::numberedPictures(const Content &content, QStringView prefix)
{
    // Kept in a local so that the start and end iterators belong to the same map.
    const QMap<QString, QString> attributes = content.attributes();
    QList<QPair<int, QString>> numbered;
    // The map is sorted by key, so all keys with the prefix are adjacent and the loop can stop at
    // the first one without it. "smallpreviewpic1" is not matched by "previewpic", since the
    // prefix must be at the start.
    for (auto it = attributes.lowerBound(prefix.toString()); it != attributes.cend() && it.key().startsWith(prefix);
         ++it) {
        bool ok = false;
        // A key whose rest is not a number, such as the bare prefix, fails the conversion and is
        // skipped.
        const int number = QStringView(it.key()).mid(prefix.size()).toInt(&ok);
        if (ok && !it.value().isEmpty()) {
            numbered.append({number, it.value()});
        }
    }
    // Key order is text order, which puts 10 before 2; sorting the pairs gives 1, 2, 10. Equal
    // numbers, as from "1" and "01", are ordered by their URL text.
    std::sort(numbered.begin(), numbered.end());
    QList<QUrl> urls;
    for (const auto &[number, url] : std::as_const(numbered)) {
        urls.append(QUrl(url, QUrl::TolerantMode));
    }
    return urls;
}

QVariantList ContentDetails::files() const
{
    QVariantList files;
    const QList<DownloadDescription> downloads = m_content.downloadUrlDescriptions();
    for (const DownloadDescription &download : downloads) {
        // The download's id is the suffix of its extra attributes: id 3 reads downloadversion3,
        // downloadmimetype3 and downloadmd5sum3. A missing version falls back to that of the whole
        // item.
        const QString number = QString::number(download.id());
        const QString version = m_content.attribute(u"downloadversion"_qs + number);
        // The package name wins; the distribution type is used only when the name is empty.
        const QString packageType
            = download.packageName().isEmpty() ? download.distributionType() : download.packageName();
        files.append(QVariantMap {
            {QStringLiteral("number"), download.id()},
            {QStringLiteral("name"), download.name()},
            {QStringLiteral("link"), QUrl(download.link(), QUrl::TolerantMode)},
            {QStringLiteral("size"), download.size()},
            {QStringLiteral("version"), version.isEmpty() ? m_content.version() : version},
            {QStringLiteral("packageType"), packageType},
            {QStringLiteral("mimeType"), m_content.attribute(u"downloadmimetype"_qs + number)},
            {QStringLiteral("md5"), m_content.attribute(u"downloadmd5sum"_qs + number).trimmed().toLower()},
        });
    }
    return files;
}

} // namespace Calvix
