#ifndef CALVIX_PUBLISHER_H
#define CALVIX_PUBLISHER_H

#include <Calvix/calvix_export.h>
#include <Calvix/field.h>
#include <Calvix/parser.h>
#include <Calvix/target.h>

#include <QList>
#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class PublisherPrivate;

/// A publishing service, with the form fields it asks for and the targets it supports.
class CALVIX_EXPORT Publisher
{
public:
    class Parser;

    Publisher();
    Publisher(const Publisher &other);
    Publisher(Publisher &&other) noexcept;
    Publisher &operator=(const Publisher &other);
    Publisher &operator=(Publisher &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Publisher();
    void swap(Publisher &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    /// Where an account on the service can be registered.
    QString url() const;
    void setUrl(const QString &url);
    QList<Field> fields() const;
    void addField(const Field &field);
    /// Targets as the reply names them; their ids stay empty.
    QList<Target> targets() const;
    void addTarget(const Target &target);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<PublisherPrivate> d;
};

/// Reads "publisher" items (also sent as "user").
class CALVIX_EXPORT Publisher::Parser : public Calvix::Parser<Publisher>
{
public:
    QStringList xmlElement() const override;
    Publisher parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Publisher)

#endif
