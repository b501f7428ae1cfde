#ifndef CALVIX_CATEGORY_H
#define CALVIX_CATEGORY_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class CategoryPrivate;

/// A category under which content is filed.
class CALVIX_EXPORT Category
{
public:
    class Parser;

    Category();
    Category(const Category &other);
    Category(Category &&other) noexcept;
    Category &operator=(const Category &other);
    Category &operator=(Category &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Category();
    void swap(Category &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    QString displayName() const;
    void setDisplayName(const QString &name);
    /// The id of the parent category ("parent_id"); empty, or an id no category has, at the top level.
    QString parentId() const;
    /// Sets the parent's id.
    void setParentId(const QString &id);
    /// The freedesktop.org type of the items filed here ("xdg_type"), e.g. "icons"; empty when not given.
    QString xdgType() const;
    /// Sets the XDG type.
    void setXdgType(const QString &type);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<CategoryPrivate> d;
};

/// Reads "category" items.
class CALVIX_EXPORT Category::Parser : public Calvix::Parser<Category>
{
public:
    QStringList xmlElement() const override;
    Category parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Category)

#endif
