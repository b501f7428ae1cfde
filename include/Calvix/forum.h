#ifndef CALVIX_FORUM_H
#define CALVIX_FORUM_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class ForumPrivate;

/// A forum with its sub-forums as a tree of child forums.
class CALVIX_EXPORT Forum
{
public:
    class Parser;

    Forum();
    Forum(const Forum &other);
    Forum(Forum &&other) noexcept;
    Forum &operator=(const Forum &other);
    Forum &operator=(Forum &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Forum();
    void swap(Forum &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);
    QDateTime date() const;
    void setDate(const QDateTime &date);
    QUrl icon() const;
    void setIcon(const QUrl &icon);
    /// The number of sub-forums the server reports.
    int childCount() const;
    void setChildCount(int count);
    /// The number of threads the server reports.
    int topics() const;
    void setTopics(int topics);
    QList<Forum> children() const;
    void setChildren(QList<Forum> children);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ForumPrivate> d;
};

/// Reads "forum" items; sub-forums inside "children" are read by the same reader.
class CALVIX_EXPORT Forum::Parser : public Calvix::Parser<Forum>
{
public:
    QStringList xmlElement() const override;
    Forum parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Forum)

#endif
