#ifndef CALVIX_HOMEPAGETYPE_H
#define CALVIX_HOMEPAGETYPE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class HomePageTypePrivate;

/// A kind of home page a content item may link to.
class CALVIX_EXPORT HomePageType
{
public:
    class Parser;

    HomePageType();
    HomePageType(const HomePageType &other);
    HomePageType(HomePageType &&other) noexcept;
    HomePageType &operator=(const HomePageType &other);
    HomePageType &operator=(HomePageType &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~HomePageType();
    void swap(HomePageType &other) noexcept { d.swap(other.d); }

    /// All bits set until an id is read or set.
    unsigned int id() const;
    void setId(unsigned int id);
    QString name() const;
    void setName(const QString &name);

private:
    QSharedDataPointer<HomePageTypePrivate> d;
};

/// Reads "homepagetype" items, and "homepagetypes" as some servers name them.
class CALVIX_EXPORT HomePageType::Parser : public Calvix::Parser<HomePageType>
{
public:
    QStringList xmlElement() const override;
    HomePageType parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::HomePageType)

#endif
