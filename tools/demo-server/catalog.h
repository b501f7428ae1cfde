// The demo server's data: the catalog read from the data directory, and the state that
// requests change (votes, comments, private data), kept in memory only.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <optional>

namespace Calvix::Demo
{

struct Category
{
    QString id;
    QString name;
    QString displayName;
    QString parentId; // empty for a top category
    QString xdgType;
};

// A license, distribution or home page type: a numeric id and a name.
struct CatalogEntry
{
    uint id = 0;
    QString name;
    QString link;
};

struct HomePage
{
    uint type = 0;
    QString url;
};

struct DownloadFile
{
    QString name;
    QString path; // committed file; empty for generated filler of the given size
    QString mimeType;
    QString packageName;
    QString version; // the item's version unless the file has its own
    QStringList tags;
    QString packageType;
    QString packageArch;
    QString repository;
    QByteArray md5; // hex, of the bytes served
    uint distribution = 0;
    qint64 size = 0;
    bool unnamed = false; // announced with a link but an empty name, as some stores do
};

struct ContentItem
{
    QString id;
    QString name;
    QString category;
    QString personId;
    QString version;
    QString summary;
    QString description;
    QString changelog;
    QString detailPage;
    QString created;
    QString changed;
    QDateTime changedTime;
    uint license = 0;
    int score = 50; // the mean of the votes, rounded; what replies show
    // The votes themselves, so that each one counts however many came before: a mean rounded
    // at every vote would never move on an item with many.
    qint64 voteSum = 0;
    int votes = 0;
    int downloads = 0;
    QStringList tags;
    QStringList previews;
    QList<HomePage> homePages;
    QList<DownloadFile> files;
};

struct Comment
{
    QString id;
    QString type;
    QString content;
    QString content2;
    QString parent; // empty for a top-level comment
    QString user;
    QString date;
    QString subject;
    QString text;
    int score = 50;
};

struct PrivateValue
{
    QString app;
    QString key;
    QString value;
    QDateTime timestamp;
};

// Profile fields in the order they are sent; "personid" comes first.
using Profile = QList<QPair<QString, QString>>;

struct SearchQuery
{
    QStringList categories;
    QString user;
    QList<uint> distributions;
    QList<uint> licenses;
    QString search;
    QString sortMode;
};

class Catalog
{
public:
    bool load(const QString &dataDir, QString *error);

    QString providerField(const QString &key) const { return m_provider.value(key); }
    QList<QPair<QString, QString>> providerServices() const { return m_services; }
    QList<QPair<QString, QString>> config() const { return m_config; }
    QList<Category> categories() const { return m_categories; }
    QList<CatalogEntry> licenses() const { return m_licenses; }
    QList<CatalogEntry> distributions() const { return m_distributions; }
    QList<CatalogEntry> homePageTypes() const { return m_homePageTypes; }
    QString categoryName(const QString &id) const;
    QString licenseName(uint id) const;
    QString distributionName(uint id) const;
    QString homePageTypeName(uint id) const;

    // The time of the newest change: the data's newest date at start, then later with every
    // write, by at least a second each, so that a client's If-Modified-Since sees every write.
    QDateTime modified() const { return m_modified; }

    // A category in the query takes in all categories below it.
    QList<const ContentItem *> search(const SearchQuery &query) const;
    const ContentItem *content(const QString &id) const;
    // The committed file, or filler bytes of the advertised size.
    QByteArray fileData(const DownloadFile &file) const;
    void countDownload(const QString &contentId);
    // Records a vote of 0..100; the item's score becomes the rounded mean of all its votes.
    bool vote(const QString &contentId, int value);

    // Puts out a new version of an item, as its author would: the last number of each file's
    // version goes up, a file whose name carries the version is renamed, and one whose name
    // does not gets new bytes. Returns the new version, or an empty string for an unknown item.
    QString publish(const QString &contentId);

    QByteArray preview(const QString &fileName) const { return m_previews.value(fileName); }

    std::optional<Profile> person(const QString &id) const;

    // Top-level comments (parent empty) or the replies to `parent`, oldest first.
    QList<Comment> comments(
        const QString &type, const QString &content, const QString &content2, const QString &parent = {}) const;
    int commentCount(const QString &type, const QString &content) const;
    const Comment *comment(const QString &id) const;
    Comment addComment(Comment comment);

    void setPrivateValue(const QString &user, const QString &app, const QString &key, const QString &value);
    bool removePrivateValue(const QString &user, const QString &app, const QString &key);
    // Values of one user; an empty app or key matches every app or key.
    QList<PrivateValue> privateValues(const QString &user, const QString &app, const QString &key) const;

private:
    void touch();
    QStringList withDescendants(const QStringList &categories) const;

    QHash<QString, QString> m_provider;
    QList<QPair<QString, QString>> m_services;
    QList<QPair<QString, QString>> m_config;
    QList<Category> m_categories;
    QList<CatalogEntry> m_licenses;
    QList<CatalogEntry> m_distributions;
    QList<CatalogEntry> m_homePageTypes;
    QList<ContentItem> m_contents;
    QList<Profile> m_people;
    QList<Comment> m_comments;
    QHash<QString, QByteArray> m_previews;
    // user -> (app, key) -> value; a map so that listings come out sorted
    QHash<QString, QMap<QPair<QString, QString>, PrivateValue>> m_privateData;
    int m_nextCommentId = 1;
    QDateTime m_modified;
    std::shared_ptr<QTemporaryDir> m_published; // the files of published versions
};

} // namespace Calvix::Demo
