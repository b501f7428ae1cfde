#ifndef CALVIX_ACHIEVEMENT_H
#define CALVIX_ACHIEVEMENT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace Calvix
{
class AchievementPrivate;

/// A goal attached to a content item, worth points; its type decides how progress is expressed.
class CALVIX_EXPORT Achievement
{
public:
    class Parser;

    /// How progress is expressed: float, int, QString or QStringList of reached steps.
    enum Type {
        Flowing = 0,
        Stepped = 1,
        NamedSteps = 2,
        Set = 3,
    };

    /// Who may see the achievement.
    enum Visibility {
        Visible = 0,
        Dependents = 1,
        Secret = 2,
    };

    Achievement();
    Achievement(const Achievement &other);
    Achievement(Achievement &&other) noexcept;
    Achievement &operator=(const Achievement &other);
    Achievement &operator=(Achievement &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Achievement();
    void swap(Achievement &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString contentId() const;
    void setContentId(const QString &contentId);
    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);
    /// How to reach the achievement.
    QString explanation() const;
    void setExplanation(const QString &explanation);
    int points() const;
    void setPoints(int points);
    QUrl image() const;
    void setImage(const QUrl &image);

    /// Ids of the achievements this one depends on.
    QStringList dependencies() const;
    void setDependencies(const QStringList &dependencies);
    void addDependency(const QString &dependency);
    /// Removes the first entry equal to dependency.
    void removeDependency(const QString &dependency);

    Visibility visibility() const;
    void setVisibility(Visibility visibility);
    Type type() const;
    void setType(Type type);

    QStringList options() const;
    void setOptions(const QStringList &options);
    void addOption(const QString &option);
    /// Removes the first entry equal to option.
    void removeOption(const QString &option);

    int steps() const;
    void setSteps(int steps);
    /// Stored as given; the reader produces the kind that type() calls for.
    QVariant progress() const;
    void setProgress(const QVariant &progress);

    /// True when the id is not empty.
    bool isValid() const;

    /// "flowing", "stepped", "namedsteps" or "set", case-sensitive; anything else is Flowing.
    static Type stringToAchievementType(const QString &text);
    /// A null text for a value outside the enumeration.
    static QString achievementTypeToString(Type type);
    /// "dependents" or "secret", case-sensitive; anything else is Visible.
    static Visibility stringToAchievementVisibility(const QString &text);
    /// A null text for a value outside the enumeration.
    static QString achievementVisibilityToString(Visibility visibility);

private:
    QSharedDataPointer<AchievementPrivate> d;
};

/// Reads "achievement" items.
class CALVIX_EXPORT Achievement::Parser : public Calvix::Parser<Achievement>
{
public:
    QStringList xmlElement() const override;
    Achievement parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Achievement)

#endif
