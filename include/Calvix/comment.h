#ifndef CALVIX_COMMENT_H
#define CALVIX_COMMENT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class CommentPrivate;

/**
 * A comment with its replies as a tree of child comments.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Comment
{
public:
    class Parser;

    /// The kind of object a comment belongs to; the underlying type is fixed so that any int,
    /// also one outside the list, is a value commentTypeToString() can refuse.
    enum Type : int {
        OnContent = 0, ///< a content item; sent as type "1"
        OnForum, ///< a forum topic; sent as type "4"
        OnKnowledgeBase, ///< a knowledge base entry; sent as type "7"
        OnEvent, ///< an event; sent as type "8"
    };

    /// An empty Comment with every field at its default.
    Comment();
    /// Shares the record of other; the first change to either copy detaches it.
    Comment(const Comment &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Comment(Comment &&other) noexcept;
    /// Shares the record of other.
    Comment &operator=(const Comment &other);
    /// Swaps records with other.
    Comment &operator=(Comment &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Comment();
    /// Swaps the records of this object and other; never fails.
    void swap(Comment &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The subject, read from the "subject" element.
    QString subject() const;
    /// Sets subject().
    void setSubject(const QString &subject);
    /// The text, read from the "text" element.
    QString text() const;
    /// Sets text().
    void setText(const QString &text);
    /// The number of replies the server reports, which need not match children().
    int childCount() const;
    /// Sets childCount().
    void setChildCount(int count);
    /// The login of the comment's author, read from the "user" element.
    QString user() const;
    /// Sets user().
    void setUser(const QString &user);
    /// When the comment was written, read from the "date" element.
    QDateTime date() const;
    /// Sets date().
    void setDate(const QDateTime &date);
    /// The comment's rating from votes, read from the "score" element.
    int score() const;
    /// Sets score().
    void setScore(int score);
    /// The replies to this comment, each with its own replies.
    QList<Comment> children() const;
    /// Sets children().
    void setChildren(QList<Comment> children);
    /// True when the id is not empty.
    bool isValid() const;

    /// The protocol's code of a type ("1", "4", "7", "8"); null for a value outside Type.
    static QString commentTypeToString(Type type);

private:
    QSharedDataPointer<CommentPrivate> d;
};

/**
 * Reads "comment" items; replies inside "children" are read by the same reader.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Comment::Parser : public Calvix::Parser<Comment>
{
public:
    QStringList xmlElement() const override;
    Comment parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Comment)

#endif
