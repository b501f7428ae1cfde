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

/// A software project kept on the build service.
class CALVIX_EXPORT Project
{
public:
    class Parser;

    Project();
    Project(const Project &other);
    Project(Project &&other) noexcept;
    Project &operator=(const Project &other);
    Project &operator=(Project &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Project();
    void swap(Project &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    QString version() const;
    void setVersion(const QString &version);
    QString license() const;
    void setLicense(const QString &license);
    QString url() const;
    void setUrl(const QString &url);
    QString summary() const;
    void setSummary(const QString &summary);
    QString description() const;
    void setDescription(const QString &description);
    QStringList developers() const;
    void setDevelopers(const QStringList &developers);
    QString requirements() const;
    void setRequirements(const QString &requirements);
    /// Null until set; an empty but non-null specfile is still sent to the server.
    QString specFile() const;
    void setSpecFile(const QString &specFile);

    /// Inserts or replaces; kept by the application only, never read from or sent to the server.
    void addExtendedAttribute(const QString &key, const QString &value);
    /// A null text when the key is absent.
    QString extendedAttribute(const QString &key) const;
    QMap<QString, QString> extendedAttributes() const;

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ProjectPrivate> d;
};

/// Reads "project" items (also sent as "user").
class CALVIX_EXPORT Project::Parser : public Calvix::Parser<Project>
{
public:
    QStringList xmlElement() const override;
    Project parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Project)

#endif
