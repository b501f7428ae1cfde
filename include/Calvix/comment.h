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

/// A comment with its replies as a tree of child comments.
class CALVIX_EXPORT Comment
{
public:
    class Parser;

    /// The kind of object a comment belongs to; the underlying type is fixed so that any int,
    /// also one outside the list, is a value commentTypeToString() can refuse.
    enum Type : int {
        OnContent = 0,
        OnForum,
        OnKnowledgeBase,
        OnEvent,
    };

    Comment();
    Comment(const Comment &other);
    Comment(Comment &&other) noexcept;
    Comment &operator=(const Comment &other);
    Comment &operator=(Comment &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Comment();
    void swap(Comment &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString subject() const;
    void setSubject(const QString &subject);
    QString text() const;
    void setText(const QString &text);
    /// The number of replies the server reports, which need not match children().
    int childCount() const;
    void setChildCount(int count);
    QString user() const;
    void setUser(const QString &user);
    QDateTime date() const;
    void setDate(const QDateTime &date);
    int score() const;
    void setScore(int score);
    QList<Comment> children() const;
    void setChildren(QList<Comment> children);
    /// True when the id is not empty.
    bool isValid() const;

    /// The protocol's code of a type ("1", "4", "7", "8"); null for a value outside Type.
    static QString commentTypeToString(Type type);

private:
    QSharedDataPointer<CommentPrivate> d;
};

/// Reads "comment" items; replies inside "children" are read by the same reader.
class CALVIX_EXPORT Comment::Parser : public Calvix::Parser<Comment>
{
public:
    QStringList xmlElement() const override;
    Comment parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Comment)

#endif
