/*
 * Offers the fields of one Content to QML and prepares its description for display as rich text.
 * Most getters read straight from the stored item, while the rich description and the count of
 * blocked pictures are kept ready-made. updateDescription() rebuilds both whenever the item or the
 * remote image setting changes, using withoutRemoteImages() to filter the HTML.
 */
#include "contentdetails.h"

#include <Calvix/downloaddescription.h>

#include <QRegularExpression>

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
    // QML passes undefined when nothing is selected; that cannot convert, so a default Content
    // takes its place.
    m_content = content.canConvert<Content>() ? content.value<Content>() : Content();
    // This goes out before the rich description is rebuilt, so code that needs the new rich text
    // must wait for richDescriptionChanged.
    Q_EMIT contentChanged();
    updateDescription();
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
    return m_content.previewUrls();
}
QList<QUrl> ContentDetails::smallPreviews() const
{
    return m_content.smallPreviewUrls();
}

// Builds the list afresh on each call, so a caller that loops over it should keep the result.
QVariantList ContentDetails::files() const
{
    QVariantList files;
    const QList<DownloadDescription> downloads = m_content.downloadFiles();
    for (const DownloadDescription &download : downloads) {
        const QUrl link(download.link(), QUrl::TolerantMode);
        // QML looks these values up by key, so a renamed key breaks its readers without a compile
        // error. With no name given, a link ending in /a/b.zip yields "b.zip".
        files.append(QVariantMap {
            {QStringLiteral("number"), download.id()},
            {QStringLiteral("name"), download.name().isEmpty() ? link.fileName() : download.name()},
            {QStringLiteral("link"), link},
            {QStringLiteral("size"), download.size()},
            {QStringLiteral("version"), download.version()},
            {QStringLiteral("packageType"), download.packageType()},
            {QStringLiteral("packageArch"), download.packageArch()},
            {QStringLiteral("packageName"), download.packageName()},
            {QStringLiteral("distribution"), download.distributionType()},
            {QStringLiteral("tags"), download.tags()},
            {QStringLiteral("md5"), download.md5Sum().trimmed().toLower()},
        });
    }
    return files;
}

QString ContentDetails::richDescription() const
{
    return m_richDescription;
}
bool ContentDetails::remoteImages() const
{
    return m_remoteImages;
}
void ContentDetails::setRemoteImages(bool load)
{
    if (m_remoteImages != load) {
        m_remoteImages = load;
        // No separate signal is needed: richDescriptionChanged, sent from here, is also the
        // notifier of remoteImages.
        updateDescription();
    }
}
int ContentDetails::blockedImages() const
{
    return m_blockedImages;
}

// A scheme such as mailto or file fails, and so does an http link without a host.
// withoutRemoteImages() uses the same test for picture sources, so a change here affects both.
bool ContentDetails::isWebLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !link.host().isEmpty();
}

void ContentDetails::updateDescription()
{
    int blocked = 0;
    if (m_remoteImages) {
        m_richDescription = m_content.description();
    } else {
        // The item's previews already come from these hosts: their pictures tell nobody new.
        QSet<QString> hosts;
        const QList<QUrl> pictures = m_content.previewUrls() + m_content.smallPreviewUrls();
        for (const QUrl &picture : pictures) {
            // Hosts are compared in lower case. A preview without a host adds an empty string,
            // which matches nothing because isWebLink() requires a host.
            hosts.insert(picture.host().toLower());
        }
        m_richDescription = withoutRemoteImages(m_content.description(), hosts, &blocked);
    }
    // Text and count are both stored before the one signal that announces them, so a handler reads
    // a matching pair.
    m_blockedImages = blocked;
    Q_EMIT richDescriptionChanged();
}

QString ContentDetails::withoutRemoteImages(const QString &html, const QSet<QString> &hosts, int *blocked)
{
    // The patterns are static so that they are compiled once rather than on every call.
    static const QRegularExpression image(QStringLiteral(R"re(<img\b[^>]*>)re"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression source(
        QStringLiteral(R"re(\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alt(
        QStringLiteral(R"re(\balt\s*=\s*(?:"([^"]*)"|'([^']*)'))re"), QRegularExpression::CaseInsensitiveOption);
    // Rich text also fetches the pictures of background attributes and styles.
    static const QRegularExpression background(
        QStringLiteral(R"re(\bbackground\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+)|background(?:-image)?\s*:\s*url\([^)]*\);?)re"),
        QRegularExpression::CaseInsensitiveOption);

    int count = 0;
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = image.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch tag = it.next();
        const QRegularExpressionMatch src = source.match(tag.capturedView());
        // The three groups stand for double-quoted, single-quoted and bare values; at most one of
        // them is filled, so joining them gives the source in each case.
        const QString value = src.hasMatch() ? (src.captured(1) + src.captured(2) + src.captured(3)) : QString();
        const QUrl url(value.trimmed(), QUrl::TolerantMode);
        // A data URL carries its picture with it and needs no request. A relative source, or one
        // starting with //, has no scheme and is therefore replaced.
        if (url.scheme() == u"data" || (isWebLink(url) && hosts.contains(url.host().toLower()))) {
            // Because last stays where it was, the kept tag is copied along with the text before
            // the next blocked picture, or with the rest after the loop.
            continue;
        }
        ++count;
        out += QStringView(html).mid(last, tag.capturedStart() - last);
        const QRegularExpressionMatch text = alt.match(tag.capturedView());
        const QString label = text.hasMatch() ? text.captured(1) + text.captured(2) : QString();
        out += label.isEmpty() ? QStringLiteral("[picture]") : u'[' + label + u']';
        last = tag.capturedEnd();
    }
    out += QStringView(html).mid(last);
    const qsizetype before = out.size();
    // Backgrounds go whatever their host, and all of them together add one to the count: two
    // replaced pictures and three backgrounds give 3.
    out.remove(background);
    if (out.size() != before) {
        ++count;
    }
    if (blocked) {
        *blocked = count;
    }
    return out;
}

} // namespace Calvix
