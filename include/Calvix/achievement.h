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

/**
 * A goal attached to a content item, worth points; its type decides how progress is expressed.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Achievement
{
public:
    class Parser;

    /// How progress is expressed: float, int, QString or QStringList of reached steps.
    enum Type {
        Flowing = 0, ///< progress is a number (float)
        Stepped = 1, ///< progress is the number of steps done, up to steps()
        NamedSteps = 2, ///< progress is the name of the step reached, one of options()
        Set = 3, ///< progress is the list of options() reached, in any order
    };

    /// Who may see the achievement.
    enum Visibility {
        Visible = 0, ///< everyone
        Dependents = 1, ///< only once the achievements it depends on are reached
        Secret = 2, ///< only once it is reached
    };

    /// An empty Achievement with every field at its default.
    Achievement();
    /// Shares the record of other; the first change to either copy detaches it.
    Achievement(const Achievement &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Achievement(Achievement &&other) noexcept;
    /// Shares the record of other.
    Achievement &operator=(const Achievement &other);
    /// Swaps records with other.
    Achievement &operator=(Achievement &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Achievement();
    /// Swaps the records of this object and other; never fails.
    void swap(Achievement &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The id of the content item the achievement belongs to.
    QString contentId() const;
    /// Sets contentId().
    void setContentId(const QString &contentId);
    /// The name, read from the "name" element.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The description, read from the "description" element.
    QString description() const;
    /// Sets description().
    void setDescription(const QString &description);
    /// How to reach the achievement.
    QString explanation() const;
    /// Sets explanation().
    void setExplanation(const QString &explanation);
    /// The points, read from the "points" element.
    int points() const;
    /// Sets points().
    void setPoints(int points);
    /// The image, read from the "image" element.
    QUrl image() const;
    /// Sets image().
    void setImage(const QUrl &image);

    /// Ids of the achievements this one depends on.
    QStringList dependencies() const;
    /// Sets dependencies().
    void setDependencies(const QStringList &dependencies);
    /// Appends dependency; duplicates are kept.
    void addDependency(const QString &dependency);
    /// Removes the first entry equal to dependency.
    void removeDependency(const QString &dependency);

    /// The visibility, read from the "visibility" element.
    Visibility visibility() const;
    /// Sets visibility().
    void setVisibility(Visibility visibility);
    /// The type, read from the "type" element.
    Type type() const;
    /// Sets type().
    void setType(Type type);

    /// The named steps or set members, read from the "option" elements of "options".
    QStringList options() const;
    /// Sets options().
    void setOptions(const QStringList &options);
    /// Appends option; duplicates are kept.
    void addOption(const QString &option);
    /// Removes the first entry equal to option.
    void removeOption(const QString &option);

    /// The number of steps of a stepped achievement, read from the "steps" element.
    int steps() const;
    /// Sets steps().
    void setSteps(int steps);
    /// Stored as given; the reader produces the kind that type() calls for.
    QVariant progress() const;
    /// Sets progress().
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

/**
 * Reads "achievement" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Achievement::Parser : public Calvix::Parser<Achievement>
{
public:
    QStringList xmlElement() const override;
    Achievement parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Achievement)

#endif
