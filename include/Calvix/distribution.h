#ifndef CALVIX_DISTRIBUTION_H
#define CALVIX_DISTRIBUTION_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class DistributionPrivate;

/// A distribution a download may target.
class CALVIX_EXPORT Distribution
{
public:
    class Parser;

    Distribution();
    Distribution(const Distribution &other);
    Distribution(Distribution &&other) noexcept;
    Distribution &operator=(const Distribution &other);
    Distribution &operator=(Distribution &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Distribution();
    void swap(Distribution &other) noexcept { d.swap(other.d); }

    /// All bits set until an id is read or set.
    unsigned int id() const;
    void setId(unsigned int id);
    QString name() const;
    void setName(const QString &name);

private:
    QSharedDataPointer<DistributionPrivate> d;
};

/// Reads "distribution" items.
class CALVIX_EXPORT Distribution::Parser : public Calvix::Parser<Distribution>
{
public:
    QStringList xmlElement() const override;
    Distribution parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Distribution)

#endif
