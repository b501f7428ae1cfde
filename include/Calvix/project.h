#ifndef CALVIX_PROJECT_H
#define CALVIX_PROJECT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Calvix
{
class ProjectPrivate;

/**
 * A software project kept on the build service.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Project
{
public:
    class Parser;

    /// An empty Project with every field at its default.
    Project();
    /// Shares the record of other; the first change to either copy detaches it.
    Project(const Project &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Project(Project &&other) noexcept;
    /// Shares the record of other.
    Project &operator=(const Project &other);
    /// Swaps records with other.
    Project &operator=(Project &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Project();
    /// Swaps the records of this object and other; never fails.
    void swap(Project &other) noexcept { d.swap(other.d); }

    /// The id, read from the "projectid" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The name, read from the "name" element.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The version, read from the "version" element.
    QString version() const;
    /// Sets version().
    void setVersion(const QString &version);
    /// The license, read from the "license" element.
    QString license() const;
    /// Sets license().
    void setLicense(const QString &license);
    /// The url, read from the "url" element.
    QString url() const;
    /// Sets url().
    void setUrl(const QString &url);
    /// The summary, read from the "summary" element.
    QString summary() const;
    /// Sets summary().
    void setSummary(const QString &summary);
    /// The description, read from the "description" element.
    QString description() const;
    /// Sets description().
    void setDescription(const QString &description);
    /// The developers, read from the "developers" element.
    QStringList developers() const;
    /// Sets developers().
    void setDevelopers(const QStringList &developers);
    /// What building the project requires, as text.
    QString requirements() const;
    /// Sets requirements().
    void setRequirements(const QString &requirements);
    /// Null until set; an empty but non-null specfile is still sent to the server.
    QString specFile() const;
    /// Sets specFile().
    void setSpecFile(const QString &specFile);

    /// Inserts or replaces; kept by the application only, never read from or sent to the server.
    void addExtendedAttribute(const QString &key, const QString &value);
    /// A null text when the key is absent.
    QString extendedAttribute(const QString &key) const;
    /// Every field without its own accessor, keyed by element name.
    QMap<QString, QString> extendedAttributes() const;

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ProjectPrivate> d;
};

/**
 * Reads "project" items (also sent as "user").
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Project::Parser : public Calvix::Parser<Project>
{
public:
    QStringList xmlElement() const override;
    Project parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Project)

#endif
