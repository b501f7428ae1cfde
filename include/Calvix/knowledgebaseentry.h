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

/**
 * An entry of a knowledge base; children without their own accessor are kept as extended attributes.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT KnowledgeBaseEntry
{
public:
    class Parser;

    /// An empty KnowledgeBaseEntry with every field at its default.
    KnowledgeBaseEntry();
    /// Shares the record of other; the first change to either copy detaches it.
    KnowledgeBaseEntry(const KnowledgeBaseEntry &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    KnowledgeBaseEntry(KnowledgeBaseEntry &&other) noexcept;
    /// Shares the record of other.
    KnowledgeBaseEntry &operator=(const KnowledgeBaseEntry &other);
    /// Swaps records with other.
    KnowledgeBaseEntry &operator=(KnowledgeBaseEntry &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~KnowledgeBaseEntry();
    /// Swaps the records of this object and other; never fails.
    void swap(KnowledgeBaseEntry &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(QString id);
    /// The id of the content item the entry is about.
    int contentId() const;
    /// Sets contentId().
    void setContentId(int id);
    /// The login of the entry's author, read from the "user" element.
    QString user() const;
    /// Sets user().
    void setUser(const QString &user);
    /// The status, read from the "status" element.
    QString status() const;
    /// Sets status().
    void setStatus(const QString &status);
    /// When the entry was last changed, read from the "changed" element.
    QDateTime changed() const;
    /// Sets changed().
    void setChanged(const QDateTime &changed);
    /// The question or title, read from the "name" element.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The description, read from the "description" element.
    QString description() const;
    /// Sets description().
    void setDescription(const QString &description);
    /// The answer, read from the "answer" element.
    QString answer() const;
    /// Sets answer().
    void setAnswer(const QString &answer);
    /// The number of comments the server reports.
    int comments() const;
    /// Sets comments().
    void setComments(int comments);
    /// The detail page, read from the "detailpage" element.
    QUrl detailPage() const;
    /// Sets detailPage().
    void setDetailPage(const QUrl &url);

    /// The value stored under key, or a null string.
    QString extendedAttribute(const QString &key) const;
    /// Every field without its own accessor, keyed by element name.
    QMap<QString, QString> extendedAttributes() const;
    /// Replaces the value of an existing key.
    void addExtendedAttribute(const QString &key, const QString &value);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<KnowledgeBaseEntryPrivate> d;
};

/**
 * Reads "content" items, and "knowledgebase" items as some servers name them.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT KnowledgeBaseEntry::Parser : public Calvix::Parser<KnowledgeBaseEntry>
{
public:
    QStringList xmlElement() const override;
    KnowledgeBaseEntry parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::KnowledgeBaseEntry)

#endif
