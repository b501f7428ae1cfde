#ifndef CALVIX_PUBLISHERFIELD_H
#define CALVIX_PUBLISHERFIELD_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class PublisherFieldPrivate;

/// One filled-in publishing field saved for a project.
class CALVIX_EXPORT PublisherField
{
public:
    class Parser;

    PublisherField();
    PublisherField(const PublisherField &other);
    PublisherField(PublisherField &&other) noexcept;
    PublisherField &operator=(const PublisherField &other);
    PublisherField &operator=(PublisherField &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PublisherField();
    void swap(PublisherField &other) noexcept { d.swap(other.d); }

    QString name() const;
    void setName(const QString &name);
    QString type() const;
    void setType(const QString &type);
    QString data() const;
    void setData(const QString &data);

    /// Always true: a field without any text is still a field.
    bool isValid() const;

private:
    QSharedDataPointer<PublisherFieldPrivate> d;
};

/// Reads "field" items.
class CALVIX_EXPORT PublisherField::Parser : public Calvix::Parser<PublisherField>
{
public:
    QStringList xmlElement() const override;
    PublisherField parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::PublisherField)

#endif
