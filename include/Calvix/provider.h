#ifndef CALVIX_PROVIDER_H
#define CALVIX_PROVIDER_H

#include <Calvix/calvix_export.h>
#include <Calvix/comment.h>
#include <Calvix/downloadjob.h>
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

class QIODevice;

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
 * No call checks whether the server offers its service, or which version; the has...Service()
 * and ...ServiceVersion() members tell.
 *
 * Pages count from 0; the finished job's Metadata::totalItems() counts the items of all pages
 * (see \ref paging). Calls marked "Needs a login" act for the user whose credentials the
 * provider holds (see \ref login). Use a provider and its jobs only in the thread of the
 * ProviderManager that made it (see \ref threads).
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
    /**
     * Order of a list. Each call turns it into the server's "sortmode" text: content search sends
     * "new", "alpha", "high" and "down"; topic and event lists send only ByNewest and ByName
     * ("new", "alpha") and no order for the others; the knowledge base sends "new", "alpha",
     * "high", and "new" for ByDownloads.
     */
    enum SortMode {
        ByNewest = 0, ///< most recently changed first
        ByName = 1, ///< alphabetically by name
        ByRating = 2, ///< best rated first
        ByDownloads = 3, ///< most downloaded first
    };

    /// An invalid provider: every call on it returns a null job.
    Provider();
    /// Shares the record of other: there is no copy-on-write, so both see later changes.
    Provider(const Provider &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Provider(Provider &&other) noexcept;
    /// Shares the record of other.
    Provider &operator=(const Provider &other);
    /// Swaps records with other.
    Provider &operator=(Provider &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this handle's share of the record.
    ~Provider();
    /// Swaps the records of this handle and other; never fails.
    void swap(Provider &other) noexcept { d.swap(other.d); }

    /**
     * A provider for the server at baseUrl, as a provider file describes it; applications get
     * providers from ProviderManager instead. Each service text is the version the server offers
     * (empty: not offered). Loads the credentials internals stores for baseUrl; internals must
     * outlive the provider and its jobs.
     */
    Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
             const QString &person, const QString &friendV, const QString &message, const QString &achievement,
             const QString &activity, const QString &content, const QString &fan, const QString &forum,
             const QString &knowledgebase, const QString &event, const QString &comment);
    /**
     * A provider for the server at baseUrl, as a provider file describes it; applications get
     * providers from ProviderManager instead. Each service text is the version the server offers
     * (empty: not offered). Loads the credentials internals stores for baseUrl; internals must
     * outlive the provider and its jobs.
     */
    Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
             const QString &person, const QString &friendV, const QString &message, const QString &achievement,
             const QString &activity, const QString &content, const QString &fan, const QString &forum,
             const QString &knowledgebase, const QString &event, const QString &comment, const QString &registerUrl);
    /**
     * A provider for the server at baseUrl, as a provider file describes it; applications get
     * providers from ProviderManager instead. Each service text is the version the server offers
     * (empty: not offered). Loads the credentials internals stores for baseUrl; internals must
     * outlive the provider and its jobs.
     */
    Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
             const QString &person, const QString &friendV, const QString &message, const QString &achievement,
             const QString &activity, const QString &content, const QString &fan, const QString &forum,
             const QString &knowledgebase, const QString &event, const QString &comment, const QString &registerUrl,
             const QString &additionalAgentInformation);

    // Identity
    /// The URL every protocol path is appended to as text, so it is expected to end in "/".
    QUrl baseUrl() const;
    /// The server's display name from the provider file.
    QString name() const;
    /// The server's icon from the provider file.
    QUrl icon() const;
    /// True when the base URL is a valid URL.
    bool isValid() const;
    /// Where an account can be registered, as the provider file gives it.
    const QString &getRegisterAccountUrl() const;
    /// Text appended to the User-Agent as "(+text)"; shared by all copies.
    void setAdditionalAgentInformation(const QString &information);
    /// The text set with setAdditionalAgentInformation().
    QString additionalAgentInformation() const;

    // Services: a service is offered when its version text is not empty.
    /// The version of the person service the server announces; empty when it offers none.
    QString personServiceVersion() const;
    /// The version of the friend service; empty when not offered.
    QString friendServiceVersion() const;
    /// The version of the message service; empty when not offered.
    QString messageServiceVersion() const;
    /// The version of the achievement service; empty when not offered.
    QString achievementServiceVersion() const;
    /// The version of the activity service; empty when not offered.
    QString activityServiceVersion() const;
    /// The version of the content service; empty when not offered.
    QString contentServiceVersion() const;
    /// The version of the fan service; empty when not offered.
    QString fanServiceVersion() const;
    /// The version of the forum service; empty when not offered.
    QString forumServiceVersion() const;
    /// The version of the knowledge base service; empty when not offered.
    QString knowledgebaseServiceVersion() const;
    /// The version of the comment service; empty when not offered.
    QString commentServiceVersion() const;
    /// True when the server offers the person service. No call checks this for you.
    bool hasPersonService() const;
    /// True when the server offers the friend service.
    bool hasFriendService() const;
    /// True when the server offers the message service.
    bool hasMessageService() const;
    /// True when the server offers the achievement service.
    bool hasAchievementService() const;
    /// True when the server offers the activity service.
    bool hasActivityService() const;
    /// True when the server offers the content service.
    bool hasContentService() const;
    /// True when the server offers the fan service.
    bool hasFanService() const;
    /// True when the server offers the forum service.
    bool hasForumService() const;
    /// True when the server offers the knowledge base service.
    bool hasKnowledgebaseService() const;
    /// True when the server offers the comment service.
    bool hasCommentService() const;

    // Enablement and credentials, kept by the platform under the base URL.
    /// Whether the platform has this provider enabled; false for an invalid provider.
    bool isEnabled() const;
    /// Tells the platform to enable or disable this provider; nothing for an invalid provider.
    void setEnabled(bool enabled);
    /// True when the platform stores credentials for this server (not whether this provider holds any).
    bool hasCredentials();
    /// The same as the non-const overload.
    bool hasCredentials() const;
    /// Fetches the stored credentials from the platform into user and password; on success the
    /// provider's requests carry them from now on. False for an invalid provider or none stored.
    bool loadCredentials(QString &user, QString &password);
    /// Makes every later request of this provider (and its copies) log in as user, then asks the
    /// platform to store the credentials and returns its answer; the credentials are kept in this
    /// provider whatever the platform answers. False, and nothing kept, for an invalid provider.
    bool saveCredentials(const QString &user, const QString &password);

    // Requests
    /// The base URL text followed by path, parsed tolerantly; no separator is added.
    QUrl createUrl(const QString &path);
    /// A request for url with the headers of every protocol call: the form Content-Type, the
    /// User-Agent ("application/version", plus the additional agent information) and the
    /// current login of this provider, if any, as its own Basic Authorization header (UTF-8); the
    /// network layer's cache of logins is kept out of it.
    QNetworkRequest createRequest(const QUrl &url);
    /// createRequest() for createUrl(path).
    QNetworkRequest createRequest(const QString &path);

    // Server
    /// The server's configuration (GET "config"); no login needed.
    ItemJob<Config> *requestConfig();
    /// Asks the server whether user and password are a valid login (POST "person/check"); an
    /// invalid one ends in OcsError, typically status 102. Stores nothing. Person service.
    PostJob *checkLogin(const QString &user, const QString &password);
    /// Registers a new account with login id (POST "person/add"). Person service; no login needed.
    PostJob *registerAccount(const QString &id, const QString &password, const QString &mail, const QString &firstName,
                             const QString &lastName);

    // Content
    /// The content categories (GET "content/categories"). While a category request for this server
    /// runs in this thread, every caller gets the same job; connect and start() it as usual (a
    /// second start() does nothing). Content service; no login needed.
    ListJob<Category> *requestCategories();
    /// The licences content items can carry (GET "content/licenses"). Content service.
    ListJob<License> *requestLicenses();
    /// The distributions downloads can be packaged for (GET "content/distributions"). Content service.
    ListJob<Distribution> *requestDistributions();
    /// The kinds of home page a content item can link (GET "content/homepages"). Content service.
    ListJob<HomePageType> *requestHomePageTypes();
    /**
     * One page of content items (GET "content/data"): those in any of categories (all when the
     * list is empty) matching search, in mode order. page counts from 0; Metadata::totalItems()
     * of the finished job is the number of matches across all pages. Content service; no login.
     */
    ListJob<Content> *searchContents(const QList<Category> &categories, const QString &search = QString(),
                                     SortMode mode = ByNewest, unsigned int page = 0, unsigned int pageSize = 10);
    /// searchContents() narrowed to items by person (when not empty) with a download for one of
    /// distributions and one of licenses (when the lists are not empty).
    ListJob<Content> *searchContents(const QList<Category> &categories, const QString &person,
                                     const QList<Distribution> &distributions, const QList<License> &licenses,
                                     const QString &search = QString(), SortMode mode = ByNewest,
                                     unsigned int page = 0, unsigned int pageSize = 10);
    /// searchContents() narrowed to the items published by the person with the login person.
    ListJob<Content> *searchContentsByPerson(const QList<Category> &categories, const QString &person,
                                             const QString &search = QString(), SortMode mode = ByNewest,
                                             unsigned int page = 0, unsigned int pageSize = 10);
    /// The content item with this id (GET "content/data/ID"); an unknown id ends in OcsError.
    ItemJob<Content> *requestContent(const QString &contentId);
    /// Publishes a new item in category from newContent's name and attribute map (POST "content/add");
    /// metadata().resultingId() or result() identify it. Null when category is not valid. Needs a login.
    ItemPostJob<Content> *addNewContent(const Category &category, const Content &newContent);
    /// Replaces the fields of item contentId, as addNewContent() sends them (POST "content/edit/ID"). Needs a login.
    ItemPostJob<Content> *editContent(const Category &updatedCategory, const QString &contentId,
                                      const Content &updatedContent);
    /// Deletes item contentId (multipart POST "content/delete/ID"). Needs a login.
    PostJob *deleteContent(const QString &contentId);
    /// Uploads payload as the download file of item contentId, named fileName (multipart POST). Needs a login.
    PostJob *setDownloadFile(const QString &contentId, const QString &fileName, const QByteArray &payload);
    /// Removes the download file of item contentId (multipart POST). Needs a login.
    PostJob *deleteDownloadFile(const QString &contentId);
    /// Uploads image, named fileName, as preview previewId of item contentId (multipart POST). Needs a login.
    PostJob *setPreviewImage(const QString &contentId, const QString &previewId, const QString &fileName,
                             const QByteArray &image);
    /// Removes preview previewId of item contentId (multipart POST). Needs a login.
    PostJob *deletePreviewImage(const QString &contentId, const QString &previewId);
    /// Rates item contentId from 0 (bad) to 100 (good) (POST "content/vote/ID"); ratings above 100 are
    /// sent as 100, with a warning. Some servers need a login.
    PostJob *voteForContent(const QString &contentId, unsigned int rating);
    /// Where to fetch download itemId (counting from "1") of item contentId (GET "content/download/ID/N");
    /// the job's result() has the URL, MIME type and package details. Some servers need a login.
    ItemJob<DownloadItem> *downloadLink(const QString &contentId, const QString &itemId = QStringLiteral("1"));
    /**
     * Downloads file number (counting from 1) of item contentId to target, a folder or a file
     * path; see DownloadJob for the rules it keeps. Into a folder, the file is named after its
     * link (DownloadJob::safeFileName()). The link is resolved just before the transfer with
     * "content/download/ID/N", never from the cache, and resolved again once when the file host
     * answers 403, 404 or 410. The job is unstarted; null for an invalid provider. Some servers
     * need a login. See the guide \ref downloading. \since 6.3
     */
    DownloadJob *downloadFile(const QString &contentId, int number, const QString &target,
                              DownloadJob::Options options = {});
    /**
     * downloadFile() into device, which must be open for writing and outlive the job. No part
     * file, no resumption: what arrived before a failure is in the device, and a checksum
     * mismatch is reported after the bytes were written. \since 6.3
     */
    DownloadJob *downloadFile(const QString &contentId, int number, QIODevice *device);
    /**
     * Downloads from link, a link the application already has, to target as downloadFile()
     * does, through this provider's platform. The link is fetched as it is: an expired one fails
     * with the file host's 403. Prefer the content id and number where they are known. \since 6.3
     */
    DownloadJob *downloadFile(const QUrl &link, const QString &target, DownloadJob::Options options = {});

    // People and friends
    /// The profile of the person with login id (GET "person/data/ID"). Person service; needs a login.
    ItemJob<Person> *requestPerson(const QString &id);
    /// The profile of the logged-in user (GET "person/self"). Person service; needs a login.
    ItemJob<Person> *requestPersonSelf();
    /// The logged-in user's account balance (GET "person/balance"). Person service; needs a login.
    ItemJob<AccountBalance> *requestAccountBalance();
    /// People whose name matches name (GET "person/data"). Person service; needs a login.
    ListJob<Person> *requestPersonSearchByName(const QString &name);
    /// One page of people near latitude/longitude, within distance (no limit when 0) (GET
    /// "person/data"); page counts from 0. Person service; needs a login.
    ListJob<Person> *requestPersonSearchByLocation(double latitude, double longitude, double distance = 0.0,
                                                   int page = 0, int pageSize = 20);
    /// Sets the logged-in user's location (POST "person/self"). Person service; needs a login.
    PostJob *postLocation(double latitude, double longitude, const QString &city = QString(),
                          const QString &country = QString());
    /// One page (from 0) of the friends of the person with login id. Friend service; needs a login.
    ListJob<Person> *requestFriends(const QString &id, int page = 0, int pageSize = 20);
    /// One page (from 0) of the people the logged-in user invited. Friend service; needs a login.
    ListJob<Person> *requestSentInvitations(int page = 0, int pageSize = 20);
    /// One page (from 0) of the people who invited the logged-in user. Friend service; needs a login.
    ListJob<Person> *requestReceivedInvitations(int page = 0, int pageSize = 20);
    /// Invites the person with login to to become a friend, with message. Friend service; needs a login.
    PostJob *inviteFriend(const QString &to, const QString &message);
    /// Accepts the invitation of the person with login to. Friend service; needs a login.
    PostJob *approveFriendship(const QString &to);
    /// Declines the invitation of the person with login to. Friend service; needs a login.
    PostJob *declineFriendship(const QString &to);
    /// Ends the friendship with the person with login to. Friend service; needs a login.
    PostJob *cancelFriendship(const QString &to);
    /// The activity stream of the logged-in user and their friends (GET "activity"). Activity service; needs a login.
    ListJob<Activity> *requestActivities();
    /// Adds message to the logged-in user's activity stream. Activity service; needs a login.
    PostJob *postActivity(const QString &message);
    /// The logged-in user's message folders (GET "message"). Message service; needs a login.
    ListJob<Folder> *requestFolders();
    /// The messages in folder. Message service; needs a login.
    ListJob<Message> *requestMessages(const Folder &folder);
    /// The messages in folder with this status. Message service; needs a login.
    ListJob<Message> *requestMessages(const Folder &folder, Message::Status status);
    /// The message id in folder. Message service; needs a login.
    ItemJob<Message> *requestMessage(const Folder &folder, const QString &id);
    /// Sends message (its to(), subject() and body()) from the logged-in user. Message service; needs a login.
    PostJob *postMessage(const Message &message);
    /// One page (from 0) of the fans of item contentId. Fan service; needs a login.
    ListJob<Person> *requestFans(const QString &contentId, unsigned int page = 0, unsigned int pageSize = 10);
    /// Makes the logged-in user a fan of item contentId (multipart POST). Fan service; needs a login.
    PostJob *becomeFan(const QString &contentId);

    // Forums, knowledge base, events and comments
    /// One page (from 0) of the forums, with their sub-forums (GET "forum/list"). Forum service.
    ListJob<Forum> *requestForums(unsigned int page = 0, unsigned int pageSize = 10);
    /// One page (from 0) of the topics of forum matching search and description (empty: any), in
    /// mode order (ByNewest or ByName; the others send no order). Forum service.
    ListJob<Topic> *requestTopics(const QString &forum, const QString &search, const QString &description,
                                  SortMode mode, int page, int pageSize);
    /// Opens a topic in forum forumId. Forum service; needs a login.
    PostJob *postTopic(const QString &forumId, const QString &subject, const QString &content);
    /// The knowledge base entry with this id. Knowledge base service.
    ItemJob<KnowledgeBaseEntry> *requestKnowledgeBaseEntry(const QString &id);
    /// One page (from 0) of knowledge base entries matching search, about content when it is valid
    /// (else about any item), in mode order. Knowledge base service.
    ListJob<KnowledgeBaseEntry> *searchKnowledgeBase(const Content &content, const QString &search, SortMode mode,
                                                     int page, int pageSize);
    /// The event with this id (GET "event/data/ID"). Event service.
    ItemJob<Event> *requestEvent(const QString &id);
    /// One page (from 0) of the events from startAt on, in country and matching search (each
    /// ignored when empty), in mode order (ByNewest or ByName). Event service.
    ListJob<Event> *requestEvent(const QString &country, const QString &search, const QDate &startAt, SortMode mode,
                                 int page, int pageSize);
    /**
     * One page (from 0) of the comments on an object, with their replies in Comment::children().
     * commentType says what kind of object; id and id2 are its two keys, passed unchanged: for a
     * content item id is the item and id2 is "0", as it has no second key. Comment service; no
     * login needed. Null for a type outside Comment::Type.
     */
    ListJob<Comment> *requestComments(Comment::Type commentType, const QString &id, const QString &id2, int page,
                                      int pageSize);
    /// Comments on the object (commentType, id, id2) as for requestComments(); parentId is the comment
    /// answered, or "0" for a top-level one. result() is the new comment. Comment service;
    /// needs a login. Null for a type outside Comment::Type.
    ItemPostJob<Comment> *addNewComment(Comment::Type commentType, const QString &id, const QString &id2,
                                        const QString &parentId, const QString &subject, const QString &message);
    /// Rates comment id from 0 to 100. Comment service; needs a login. Null for a rating above 100.
    PostJob *voteForComment(const QString &id, unsigned int rating);

    // Achievements; editing, deleting and resetting need a platform with PUT and DELETE.
    /// The achievements of item contentId, or the one achievementId (appended to the item id;
    /// empty for all), for the user userId (sent also when empty). Achievement service.
    ListJob<Achievement> *requestAchievements(const QString &contentId, const QString &achievementId,
                                              const QString &userId);
    /// Adds achievement to item contentId. Achievement service; needs a login.
    ItemPostJob<Achievement> *addNewAchievement(const QString &contentId, const Achievement &achievement);
    /// Replaces achievementId of item contentId (PUT). Achievement service; needs a login and a V2 platform.
    ItemPutJob<Achievement> *editAchievement(const QString &contentId, const QString &achievementId,
                                             const Achievement &achievement);
    /// Deletes achievementId of item contentId (DELETE). Achievement service; needs a login and a V2 platform.
    ItemDeleteJob<Achievement> *deleteAchievement(const QString &contentId, const QString &achievementId);
    /// Records the logged-in user's progress on achievement id at timestamp; progress is sent as
    /// text, of the kind the achievement's type calls for. Achievement service; needs a login.
    ItemPostJob<Achievement> *setAchievementProgress(const QString &id, const QVariant &progress,
                                                     const QDateTime &timestamp);
    /// Clears the logged-in user's progress on achievement id (DELETE). Needs a login and a V2 platform.
    ItemDeleteJob<Achievement> *resetAchievementProgress(const QString &id);

    // Build service and publishing
    /// The logged-in user's build service projects. Needs a login.
    ListJob<Project> *requestProjects();
    /// The build service project with this id. Needs a login.
    ItemJob<Project> *requestProject(const QString &id);
    /// Creates project; metadata().resultingId() is the new project's id. Needs a login.
    PostJob *createProject(const Project &project);
    /// Replaces the fields of the project with project.id(). Needs a login.
    PostJob *editProject(const Project &project);
    /// Deletes the project with project.id(). Needs a login.
    PostJob *deleteProject(const Project &project);
    /// Uploads payload, named fileName, as the source of project projectId (multipart POST). Needs a login.
    PostJob *uploadTarballToBuildService(const QString &projectId, const QString &fileName, const QByteArray &payload);
    /// The build services and the targets each builds for. Needs a login.
    ListJob<BuildService> *requestBuildServices();
    /// The build service with this id. Needs a login.
    ItemJob<BuildService> *requestBuildService(const QString &id);
    /// The build jobs of project. Needs a login.
    ListJob<BuildServiceJob> *requestBuildServiceJobs(const Project &project);
    /// The build job with this id, with its status and progress. Needs a login.
    ItemJob<BuildServiceJob> *requestBuildServiceJob(const QString &id);
    /// The output of build job id. Needs a login.
    ItemJob<BuildServiceJobOutput> *requestBuildServiceJobOutput(const QString &id);
    /// Starts a build of buildJob.projectId() on buildJob.buildServiceId() for buildJob.target();
    /// metadata().resultingId() is the new build job's id. Needs a login.
    PostJob *createBuildServiceJob(const BuildServiceJob &buildJob);
    /// Cancels the build job with buildJob.id(). Needs a login.
    PostJob *cancelBuildServiceJob(const BuildServiceJob &buildJob);
    /// The publishing services and the fields each asks for. Needs a login.
    ListJob<Publisher> *requestPublishers();
    /// The publisher with this id. Needs a login.
    ItemJob<Publisher> *requestPublisher(const QString &id);
    /// Saves field's name, type and data for project. Needs a login.
    PostJob *savePublisherField(const Project &project, const PublisherField &field);
    /// Publishes the result of buildJob through publisher. Needs a login.
    PostJob *publishBuildJob(const BuildServiceJob &buildJob, const Publisher &publisher);
    /// The logged-in user's accounts on other services that results can be published to. Needs a login.
    ListJob<RemoteAccount> *requestRemoteAccounts();
    /// The remote account with this id. Needs a login.
    ItemJob<RemoteAccount> *requestRemoteAccount(const QString &id);
    /// Adds account. Needs a login.
    PostJob *createRemoteAccount(const RemoteAccount &account);
    /// Replaces the fields of the remote account with account.id(). Needs a login.
    PostJob *editRemoteAccount(const RemoteAccount &account);
    /// Removes the remote account id. Needs a login.
    PostJob *deleteRemoteAccount(const QString &id);

    // Private data
    /// Stores value under app and key for the logged-in user, on the server (multipart POST
    /// "privatedata/setattribute/APP/KEY"). Needs a login.
    PostJob *setPrivateData(const QString &app, const QString &key, const QString &value);
    /// The value stored under app and key for the logged-in user. Needs a login.
    ItemJob<PrivateData> *requestPrivateData(const QString &app, const QString &key);

private:
    friend class ProviderPrivate;
    QExplicitlySharedDataPointer<ProviderPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Provider)

#endif
