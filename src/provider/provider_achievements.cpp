#include "achievement.h"
#include "itemdeletejob.h"
#include "itempostjob.h"
#include "itemputjob.h"
#include "listjob.h"
#include "platformdependentv2.h"
#include "provider_p.h"

namespace Calvix
{
namespace
{
// PUT and DELETE exist only from the second platform interface on.
bool canPutAndDelete(PlatformDependent *platform)
{
    return dynamic_cast<PlatformDependentV2 *>(platform) != nullptr;
}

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
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("achievements/content/") + contentId + achievementId);
    return doRequestAchievementList(withQuery(url, {{QStringLiteral("user_id"), userId}}));
}

ListJob<Achievement> *Provider::doRequestAchievementList(const QUrl &url)
{
    return new ListJob<Achievement>(d->internals, createRequest(url));
}

ItemPostJob<Achievement> *Provider::addNewAchievement(const QString &contentId, const Achievement &achievement)
{
    if (!isValid()) {
        return nullptr;
    }
    return new ItemPostJob<Achievement>(
        d->internals, createRequest(QStringLiteral("achievements/content/") + contentId), achievementForm(achievement));
}

ItemPutJob<Achievement> *Provider::editAchievement(const QString &contentId, const QString &achievementId,
                                                   const Achievement &achievement)
{
    if (!isValid() || !canPutAndDelete(d->internals)) {
        return nullptr;
    }
    // The edit path is singular, unlike the others.
    return new ItemPutJob<Achievement>(
        d->internals, createRequest(QStringLiteral("achievement/content/") + contentId + achievementId),
        achievementForm(achievement));
}

ItemDeleteJob<Achievement> *Provider::deleteAchievement(const QString &contentId, const QString &achievementId)
{
    if (!isValid() || !canPutAndDelete(d->internals)) {
        return nullptr;
    }
    return new ItemDeleteJob<Achievement>(
        d->internals, createRequest(QStringLiteral("achievements/progress/") + contentId + achievementId));
}

ItemPostJob<Achievement> *Provider::setAchievementProgress(const QString &id, const QVariant &progress,
                                                           const QDateTime &timestamp)
{
    if (!isValid()) {
        return nullptr;
    }
    const QMap<QString, QString> form{
        {QStringLiteral("progress"), progress.toString()},
        {QStringLiteral("timestamp"), timestamp.toString(Qt::TextDate)},
    };
    return new ItemPostJob<Achievement>(d->internals, createRequest(QStringLiteral("achievements/progress/") + id),
                                        form);
}

ItemDeleteJob<Achievement> *Provider::resetAchievementProgress(const QString &id)
{
    if (!isValid() || !canPutAndDelete(d->internals)) {
        return nullptr;
    }
    return new ItemDeleteJob<Achievement>(d->internals, createRequest(QStringLiteral("achievements/progress/") + id));
}

} // namespace Calvix
