#ifndef CALVIX_KNOWLEDGEBASEENTRY_H
#define CALVIX_KNOWLEDGEBASEENTRY_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class KnowledgeBaseEntryPrivate;

/// An entry of a knowledge base; children without their own accessor are kept as extended attributes.
class CALVIX_EXPORT KnowledgeBaseEntry
{
public:
    class Parser;

    KnowledgeBaseEntry();
    KnowledgeBaseEntry(const KnowledgeBaseEntry &other);
    KnowledgeBaseEntry(KnowledgeBaseEntry &&other) noexcept;
    KnowledgeBaseEntry &operator=(const KnowledgeBaseEntry &other);
    KnowledgeBaseEntry &operator=(KnowledgeBaseEntry &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~KnowledgeBaseEntry();
    void swap(KnowledgeBaseEntry &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(QString id);
    /// The id of the content item the entry is about.
    int contentId() const;
    void setContentId(int id);
    QString user() const;
    void setUser(const QString &user);
    QString status() const;
    void setStatus(const QString &status);
    QDateTime changed() const;
    void setChanged(const QDateTime &changed);
    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);
    QString answer() const;
    void setAnswer(const QString &answer);
    /// The number of comments the server reports.
    int comments() const;
    void setComments(int comments);
    QUrl detailPage() const;
    void setDetailPage(const QUrl &url);

    /// The value stored under key, or a null string.
    QString extendedAttribute(const QString &key) const;
    QMap<QString, QString> extendedAttributes() const;
    /// Replaces the value of an existing key.
    void addExtendedAttribute(const QString &key, const QString &value);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<KnowledgeBaseEntryPrivate> d;
};

/// Reads "content" items, and "knowledgebase" items as some servers name them.
class CALVIX_EXPORT KnowledgeBaseEntry::Parser : public Calvix::Parser<KnowledgeBaseEntry>
{
public:
    QStringList xmlElement() const override;
    KnowledgeBaseEntry parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::KnowledgeBaseEntry)

#endif
