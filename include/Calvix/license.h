#ifndef CALVIX_LICENSE_H
#define CALVIX_LICENSE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class LicensePrivate;

/// A licence content may carry.
class CALVIX_EXPORT License
{
public:
    class Parser;

    License();
    License(const License &other);
    License(License &&other) noexcept;
    License &operator=(const License &other);
    License &operator=(License &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~License();
    void swap(License &other) noexcept { d.swap(other.d); }

    /// All bits set until an id is read or set.
    unsigned int id() const;
    void setId(unsigned int id);
    QString name() const;
    void setName(const QString &name);
    /// Where the licence text is published.
    QUrl url() const;
    void setUrl(const QUrl &url);

private:
    QSharedDataPointer<LicensePrivate> d;
};

/// Reads "license" items.
class CALVIX_EXPORT License::Parser : public Calvix::Parser<License>
{
public:
    QStringList xmlElement() const override;
    License parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::License)

#endif
