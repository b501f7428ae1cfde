#ifndef CALVIX_EVENT_H
#define CALVIX_EVENT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDate>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class EventPrivate;

/// An entry of an event calendar; children without their own accessor are kept as extended attributes.
class CALVIX_EXPORT Event
{
public:
    class Parser;

    Event();
    Event(const Event &other);
    Event(Event &&other) noexcept;
    Event &operator=(const Event &other);
    Event &operator=(Event &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Event();
    void swap(Event &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);
    QString user() const;
    void setUser(const QString &user);
    QDate startDate() const;
    void setStartDate(const QDate &date);
    QDate endDate() const;
    void setEndDate(const QDate &date);
    double latitude() const;
    void setLatitude(double latitude);
    double longitude() const;
    void setLongitude(double longitude);
    QUrl homepage() const;
    void setHomepage(const QUrl &url);
    QString country() const;
    void setCountry(const QString &country);
    QString city() const;
    void setCity(const QString &city);

    /// The value stored under key, or a null string.
    QString extendedAttribute(const QString &key) const;
    QMap<QString, QString> extendedAttributes() const;
    /// Replaces the value of an existing key.
    void addExtendedAttribute(const QString &key, const QString &value);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<EventPrivate> d;
};

/// Reads "event" items.
class CALVIX_EXPORT Event::Parser : public Calvix::Parser<Event>
{
public:
    QStringList xmlElement() const override;
    Event parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Event)

#endif
