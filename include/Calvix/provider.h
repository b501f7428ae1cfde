#ifndef CALVIX_PROVIDER_H
#define CALVIX_PROVIDER_H

#include <Calvix/calvix_export.h>
#include <Calvix/comment.h>
#include <Calvix/message.h>

#include <QDate>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Calvix
{
class AccountBalance;
class Achievement;
class Activity;
class BuildService;
class BuildServiceJob;
class BuildServiceJobOutput;
class Category;
class Config;
class Content;
class Distribution;
class DownloadItem;
class Event;
class Folder;
class Forum;
class HomePageType;
class KnowledgeBaseEntry;
class License;
class Person;
class PlatformDependent;
class PrivateData;
class Project;
class Publisher;
class PublisherField;
class RemoteAccount;
class Topic;
class PostJob;
template<class T> class ListJob;
template<class T> class ItemJob;
template<class T> class ItemPostJob;
template<class T> class ItemPutJob;
template<class T> class ItemDeleteJob;
class ProviderPrivate;

/**
 * Handle on one OCS server and the factory of every protocol request.
 *
 * Each call builds a request below baseUrl() and returns a new, unstarted job (null when the
 * provider is not valid); nothing is sent until the job is started. Copies share one record
 * without copy-on-write: credentials and agent information set through one copy are seen by all.
 *
 * @code
 * Calvix::ListJob<Calvix::Content> *job = provider.searchContents({}, QStringLiteral("theme"),
 *                                                                 Calvix::Provider::ByRating, 0, 20);
 * connect(job, &Calvix::BaseJob::finished, this, [job] { qDebug() << job->itemList().size(); });
 * job->start();
 * @endcode
 */
class CALVIX_EXPORT Provider
{
public:
    enum SortMode {
        ByNewest = 0,
        ByName = 1,
        ByRating = 2,
        ByDownloads = 3,
    };

    Provider();
    Provider(const Provider &other);
    Provider(Provider &&other) noexcept;
    Provider &operator=(const Provider &other);
    Provider &operator=(Provider &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Provider();
    void swap(Provider &other) noexcept { d.swap(other.d); }

    Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
             const QString &person, const QString &friendV, const QString &message, const QString &achievement,
             const QString &activity, const QString &content, const QString &fan, const QString &forum,
             const QString &knowledgebase, const QString &event, const QString &comment);
    Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
             const QString &person, const QString &friendV, const QString &message, const QString &achievement,
             const QString &activity, const QString &content, const QString &fan, const QString &forum,
             const QString &knowledgebase, const QString &event, const QString &comment, const QString &registerUrl);
    Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
             const QString &person, const QString &friendV, const QString &message, const QString &achievement,
             const QString &activity, const QString &content, const QString &fan, const QString &forum,
             const QString &knowledgebase, const QString &event, const QString &comment, const QString &registerUrl,
             const QString &additionalAgentInformation);

    // Identity
    QUrl baseUrl() const;
    QString name() const;
    QUrl icon() const;
    /// True when the base URL is a valid URL.
    bool isValid() const;
    /// Where an account can be registered, as the provider file gives it.
    const QString &getRegisterAccountUrl() const;
    /// Text appended to the User-Agent as "(+text)"; shared by all copies.
    void setAdditionalAgentInformation(const QString &information);
    QString additionalAgentInformation() const;

    // Services: a service is offered when its version text is not empty.
    QString personServiceVersion() const;
    QString friendServiceVersion() const;
    QString messageServiceVersion() const;
    QString achievementServiceVersion() const;
    QString activityServiceVersion() const;
    QString contentServiceVersion() const;
    QString fanServiceVersion() const;
    QString forumServiceVersion() const;
    QString knowledgebaseServiceVersion() const;
    QString commentServiceVersion() const;
    bool hasPersonService() const;
    bool hasFriendService() const;
    bool hasMessageService() const;
    bool hasAchievementService() const;
    bool hasActivityService() const;
    bool hasContentService() const;
    bool hasFanService() const;
    bool hasForumService() const;
    bool hasKnowledgebaseService() const;
    bool hasCommentService() const;

    // Enablement and credentials, kept by the platform under the base URL.
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool hasCredentials();
    bool hasCredentials() const;
    bool loadCredentials(QString &user, QString &password);
    /// Keeps the credentials in this provider whatever the platform answers.
    bool saveCredentials(const QString &user, const QString &password);

    // Requests
    /// The base URL text followed by path, parsed tolerantly; no separator is added.
    QUrl createUrl(const QString &path);
    /// Carries the current login, if any, as its own Basic Authorization header (UTF-8); the
    /// network layer's cache of logins is kept out of it.
    QNetworkRequest createRequest(const QUrl &url);
    QNetworkRequest createRequest(const QString &path);

    // Server
    ItemJob<Config> *requestConfig();
    PostJob *checkLogin(const QString &user, const QString &password);
    PostJob *registerAccount(const QString &id, const QString &password, const QString &mail, const QString &firstName,
                             const QString &lastName);

    // Content
    /// While a category request for this server runs in this thread, the same job is handed out.
    ListJob<Category> *requestCategories();
    ListJob<License> *requestLicenses();
    ListJob<Distribution> *requestDistributions();
    ListJob<HomePageType> *requestHomePageTypes();
    ListJob<Content> *searchContents(const QList<Category> &categories, const QString &search = QString(),
                                     SortMode mode = ByNewest, unsigned int page = 0, unsigned int pageSize = 10);
    ListJob<Content> *searchContents(const QList<Category> &categories, const QString &person,
                                     const QList<Distribution> &distributions, const QList<License> &licenses,
                                     const QString &search = QString(), SortMode mode = ByNewest,
                                     unsigned int page = 0, unsigned int pageSize = 10);
    ListJob<Content> *searchContentsByPerson(const QList<Category> &categories, const QString &person,
                                             const QString &search = QString(), SortMode mode = ByNewest,
                                             unsigned int page = 0, unsigned int pageSize = 10);
    ItemJob<Content> *requestContent(const QString &contentId);
    ItemPostJob<Content> *addNewContent(const Category &category, const Content &newContent);
    ItemPostJob<Content> *editContent(const Category &updatedCategory, const QString &contentId,
                                      const Content &updatedContent);
    PostJob *deleteContent(const QString &contentId);
    PostJob *setDownloadFile(const QString &contentId, const QString &fileName, const QByteArray &payload);
    PostJob *deleteDownloadFile(const QString &contentId);
    PostJob *setPreviewImage(const QString &contentId, const QString &previewId, const QString &fileName,
                             const QByteArray &image);
    PostJob *deletePreviewImage(const QString &contentId, const QString &previewId);
    /// Ratings above 100 are sent as 100.
    PostJob *voteForContent(const QString &contentId, unsigned int rating);
    ItemJob<DownloadItem> *downloadLink(const QString &contentId, const QString &itemId = QStringLiteral("1"));

    // People and friends
    ItemJob<Person> *requestPerson(const QString &id);
    ItemJob<Person> *requestPersonSelf();
    ItemJob<AccountBalance> *requestAccountBalance();
    ListJob<Person> *requestPersonSearchByName(const QString &name);
    ListJob<Person> *requestPersonSearchByLocation(double latitude, double longitude, double distance = 0.0,
                                                   int page = 0, int pageSize = 20);
    PostJob *postLocation(double latitude, double longitude, const QString &city = QString(),
                          const QString &country = QString());
    ListJob<Person> *requestFriends(const QString &id, int page = 0, int pageSize = 20);
    ListJob<Person> *requestSentInvitations(int page = 0, int pageSize = 20);
    ListJob<Person> *requestReceivedInvitations(int page = 0, int pageSize = 20);
    PostJob *inviteFriend(const QString &to, const QString &message);
    PostJob *approveFriendship(const QString &to);
    PostJob *declineFriendship(const QString &to);
    PostJob *cancelFriendship(const QString &to);
    ListJob<Activity> *requestActivities();
    PostJob *postActivity(const QString &message);
    ListJob<Folder> *requestFolders();
    ListJob<Message> *requestMessages(const Folder &folder);
    ListJob<Message> *requestMessages(const Folder &folder, Message::Status status);
    ItemJob<Message> *requestMessage(const Folder &folder, const QString &id);
    PostJob *postMessage(const Message &message);
    ListJob<Person> *requestFans(const QString &contentId, unsigned int page = 0, unsigned int pageSize = 10);
    PostJob *becomeFan(const QString &contentId);

    // Forums, knowledge base, events and comments
    ListJob<Forum> *requestForums(unsigned int page = 0, unsigned int pageSize = 10);
    ListJob<Topic> *requestTopics(const QString &forum, const QString &search, const QString &description,
                                  SortMode mode, int page, int pageSize);
    PostJob *postTopic(const QString &forumId, const QString &subject, const QString &content);
    ItemJob<KnowledgeBaseEntry> *requestKnowledgeBaseEntry(const QString &id);
    ListJob<KnowledgeBaseEntry> *searchKnowledgeBase(const Content &content, const QString &search, SortMode mode,
                                                     int page, int pageSize);
    ItemJob<Event> *requestEvent(const QString &id);
    ListJob<Event> *requestEvent(const QString &country, const QString &search, const QDate &startAt, SortMode mode,
                                 int page, int pageSize);
    /// Null for a type outside Comment::Type.
    ListJob<Comment> *requestComments(Comment::Type commentType, const QString &id, const QString &id2, int page,
                                      int pageSize);
    ItemPostJob<Comment> *addNewComment(Comment::Type commentType, const QString &id, const QString &id2,
                                        const QString &parentId, const QString &subject, const QString &message);
    /// Null for a rating above 100.
    PostJob *voteForComment(const QString &id, unsigned int rating);

    // Achievements; editing, deleting and resetting need a platform with PUT and DELETE.
    ListJob<Achievement> *requestAchievements(const QString &contentId, const QString &achievementId,
                                              const QString &userId);
    ItemPostJob<Achievement> *addNewAchievement(const QString &contentId, const Achievement &achievement);
    ItemPutJob<Achievement> *editAchievement(const QString &contentId, const QString &achievementId,
                                             const Achievement &achievement);
    ItemDeleteJob<Achievement> *deleteAchievement(const QString &contentId, const QString &achievementId);
    ItemPostJob<Achievement> *setAchievementProgress(const QString &id, const QVariant &progress,
                                                     const QDateTime &timestamp);
    ItemDeleteJob<Achievement> *resetAchievementProgress(const QString &id);

    // Build service and publishing
    ListJob<Project> *requestProjects();
    ItemJob<Project> *requestProject(const QString &id);
    PostJob *createProject(const Project &project);
    PostJob *editProject(const Project &project);
    PostJob *deleteProject(const Project &project);
    PostJob *uploadTarballToBuildService(const QString &projectId, const QString &fileName, const QByteArray &payload);
    ListJob<BuildService> *requestBuildServices();
    ItemJob<BuildService> *requestBuildService(const QString &id);
    ListJob<BuildServiceJob> *requestBuildServiceJobs(const Project &project);
    ItemJob<BuildServiceJob> *requestBuildServiceJob(const QString &id);
    ItemJob<BuildServiceJobOutput> *requestBuildServiceJobOutput(const QString &id);
    PostJob *createBuildServiceJob(const BuildServiceJob &buildJob);
    PostJob *cancelBuildServiceJob(const BuildServiceJob &buildJob);
    ListJob<Publisher> *requestPublishers();
    ItemJob<Publisher> *requestPublisher(const QString &id);
    PostJob *savePublisherField(const Project &project, const PublisherField &field);
    PostJob *publishBuildJob(const BuildServiceJob &buildJob, const Publisher &publisher);
    ListJob<RemoteAccount> *requestRemoteAccounts();
    ItemJob<RemoteAccount> *requestRemoteAccount(const QString &id);
    PostJob *createRemoteAccount(const RemoteAccount &account);
    PostJob *editRemoteAccount(const RemoteAccount &account);
    PostJob *deleteRemoteAccount(const QString &id);

    // Private data
    PostJob *setPrivateData(const QString &app, const QString &key, const QString &value);
    ItemJob<PrivateData> *requestPrivateData(const QString &app, const QString &key);

private:
    ItemJob<Config> *doRequestConfig(const QUrl &url);
    ItemJob<Person> *doRequestPerson(const QUrl &url);
    ListJob<Person> *doRequestPersonList(const QUrl &url);
    ItemJob<AccountBalance> *doRequestAccountBalance(const QUrl &url);
    ListJob<Activity> *doRequestActivityList(const QUrl &url);
    ListJob<Folder> *doRequestFolderList(const QUrl &url);
    ListJob<Message> *doRequestMessageList(const QUrl &url);
    ListJob<Achievement> *doRequestAchievementList(const QUrl &url);
    ListJob<Forum> *doRequestForumList(const QUrl &url);
    ListJob<Topic> *doRequestTopicList(const QUrl &url);

    friend class ProviderPrivate;
    QExplicitlySharedDataPointer<ProviderPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Provider)

#endif
