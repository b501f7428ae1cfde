#ifndef CALVIX_CATEGORY_H
#define CALVIX_CATEGORY_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class CategoryPrivate;

/**
 * A category under which content is filed.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Category
{
public:
    class Parser;

    /// An empty Category with every field at its default.
    Category();
    /// Shares the record of other; the first change to either copy detaches it.
    Category(const Category &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Category(Category &&other) noexcept;
    /// Shares the record of other.
    Category &operator=(const Category &other);
    /// Swaps records with other.
    Category &operator=(Category &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Category();
    /// Swaps the records of this object and other; never fails.
    void swap(Category &other) noexcept { d.swap(other.d); }

    /// The category's id, used in searches.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The category's name.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The name to show to users; may be empty on older servers.
    QString displayName() const;
    /// Sets displayName().
    void setDisplayName(const QString &name);
    /// The id of the parent category ("parent_id"); empty, or an id no category has, at the top level.
    /// \since 6.3
    QString parentId() const;
    /// Sets parentId(). \since 6.3
    void setParentId(const QString &id);
    /// The freedesktop.org type of the items filed here ("xdg_type"), e.g. "icons"; empty when not given.
    /// \since 6.3
    QString xdgType() const;
    /// Sets xdgType(). \since 6.3
    void setXdgType(const QString &type);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<CategoryPrivate> d;
};

/**
 * Reads "category" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Category::Parser : public Calvix::Parser<Category>
{
public:
    QStringList xmlElement() const override;
    Category parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Category)

#endif
