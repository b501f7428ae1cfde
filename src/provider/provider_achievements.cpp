/*
 * Builds the jobs that list, add, edit and delete achievements and that set or reset a user's
 * progress on them. Each method puts its ids into the path and passes it to the provider's private
 * call(), which makes the job. Adding and editing share achievementForm(), so a field added there
 * reaches both.
 */
#include "achievement.h"
#include "itemdeletejob.h"
#include "itempostjob.h"
#include "itemputjob.h"
#include "listjob.h"
#include "provider_p.h"

namespace Calvix
{
namespace
{
QMap<QString, QString> achievementForm(const Achievement &achievement)
{
    QMap<QString, QString> form;
    form.insert(QStringLiteral("name"), achievement.name());
    form.insert(QStringLiteral("description"), achievement.description());
    form.insert(QStringLiteral("explanation"), achievement.explanation());
    form.insert(QStringLiteral("points"), QString::number(achievement.points()));
    // Only a local image is uploaded; a web address gives an empty value.
    form.insert(QStringLiteral("image"), achievement.image().toLocalFile());
    const QStringList dependencies = achievement.dependencies();
    for (qsizetype i = 0; i < dependencies.size(); ++i) {
        // Lists are flattened into numbered fields: "a" and "b" become dependencies[0]=a and
        // dependencies[1]=b. The index carries the order, because QMap sorts its keys as text and
        // puts dependencies[10] before dependencies[2]. An empty list adds no field.
        form.insert(QStringLiteral("dependencies[%1]").arg(i), dependencies.at(i));
    }
    form.insert(QStringLiteral("type"), Achievement::achievementTypeToString(achievement.type()));
    const QStringList options = achievement.options();
    for (qsizetype i = 0; i < options.size(); ++i) {
        form.insert(QStringLiteral("options[%1]").arg(i), options.at(i));
    }
    form.insert(QStringLiteral("steps"), QString::number(achievement.steps()));
    form.insert(QStringLiteral("visibility"), Achievement::achievementVisibilityToString(achievement.visibility()));
    return form;
}
} // namespace

ListJob<Achievement> *Provider::requestAchievements(const QString &contentId, const QString &achievementId,
                                                    const QString &userId)
{
    const QUrl url = createUrl(QStringLiteral("achievements/content/") + contentId + achievementId);
    // The user goes into the query, not the path, so the URL is built first and passed on instead
    // of a plain path.
    return d->call<ListJob<Achievement>>(withQuery(url, {{QStringLiteral("user_id"), userId}}));
}

ItemPostJob<Achievement> *Provider::addNewAchievement(const QString &contentId, const Achievement &achievement)
{
    return d->call<ItemPostJob<Achievement>>(
        QStringLiteral("achievements/content/") + contentId, achievementForm(achievement));
}

ItemPutJob<Achievement> *Provider::editAchievement(const QString &contentId, const QString &achievementId,
                                                   const Achievement &achievement)
{
    // The edit path is singular, unlike the others.
    return d->call<ItemPutJob<Achievement>>(QStringLiteral("achievement/content/") + contentId + achievementId,
                                            achievementForm(achievement));
}

ItemDeleteJob<Achievement> *Provider::deleteAchievement(const QString &contentId, const QString &achievementId)
{
    return d->call<ItemDeleteJob<Achievement>>(QStringLiteral("achievements/progress/") + contentId + achievementId);
}

ItemPostJob<Achievement> *Provider::setAchievementProgress(const QString &id, const QVariant &progress,
                                                           const QDateTime &timestamp)
{
    // The progress is sent as text, so a number 40 becomes "40", and a variant that has no string
    // form gives an empty value. Qt's text date stops at whole seconds, so milliseconds in the
    // timestamp are lost.
    const QMap<QString, QString> form{
        {QStringLiteral("progress"), progress.toString()},
        {QStringLiteral("timestamp"), timestamp.toString(Qt::TextDate)},
    };
    return d->call<ItemPostJob<Achievement>>(QStringLiteral("achievements/progress/") + id, form);
}

ItemDeleteJob<Achievement> *Provider::resetAchievementProgress(const QString &id)
{
    // Uses the same path as setAchievementProgress() with a delete job, so the id that set the
    // progress also resets it.
    return d->call<ItemDeleteJob<Achievement>>(QStringLiteral("achievements/progress/") + id);
}

} // namespace Calvix
