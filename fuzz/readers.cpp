// One OCS reply read by the reader of one value type: the first input byte picks the type, the
// rest is the reply. Both parse() and parseList() run, and every item read is copied and read.
#include "common.h"

#include <Calvix/accountbalance.h>
#include <Calvix/achievement.h>
#include <Calvix/activity.h>
#include <Calvix/buildservice.h>
#include <Calvix/buildservicejob.h>
#include <Calvix/buildservicejoboutput.h>
#include <Calvix/category.h>
#include <Calvix/comment.h>
#include <Calvix/config.h>
#include <Calvix/content.h>
#include <Calvix/distribution.h>
#include <Calvix/downloaditem.h>
#include <Calvix/event.h>
#include <Calvix/folder.h>
#include <Calvix/forum.h>
#include <Calvix/homepagetype.h>
#include <Calvix/knowledgebaseentry.h>
#include <Calvix/license.h>
#include <Calvix/message.h>
#include <Calvix/person.h>
#include <Calvix/privatedata.h>
#include <Calvix/project.h>
#include <Calvix/publisher.h>
#include <Calvix/publisherfield.h>
#include <Calvix/remoteaccount.h>
#include <Calvix/topic.h>

#include <iterator>

using namespace Calvix;
using Fuzz::use;

namespace
{
// Reads one reply as one of 26 value types and calls the getters of what comes out, so that bad
// data left by a reader is noticed when used. The first input byte picks an entry of readers, an
// instance of read() for one type, which parses the rest and passes items and metadata to touch().
// There is one touch() overload for each type, and overloads for types with nested values call
// others. All of them must be declared above read(): they are outside the Calvix namespace, so
// argument-dependent lookup would not find later ones.
void touch(const AccountBalance &i)
{
    use(i.balance(), i.currency());
}
void touch(const Achievement &i)
{
    use(i.id(), i.contentId(), i.name(), i.description(), i.explanation(), i.points(), i.image(),
        i.dependencies(), i.visibility(), i.type(), i.options(), i.steps(), i.progress(), i.isValid());
}
// Stands ahead of Activity, whose overload calls this one: a plain function has to be declared
// before its first call.
void touch(const Person &i)
{
    use(i.id(), i.firstName(), i.lastName(), i.birthday(), i.country(), i.latitude(), i.longitude(),
        i.avatarUrl(), i.homepage(), i.city(), i.extendedAttributes(), i.isValid());
}
void touch(const Activity &i)
{
    touch(i.associatedPerson());
    use(i.id(), i.timestamp(), i.message(), i.link(), i.isValid());
}
// Shared by BuildService and Publisher, which both carry a list of targets, and therefore placed
// before them. An empty list reads nothing.
void touch(const QList<Target> &targets)
{
    for (const Target &target : targets) {
        use(target.id, target.name);
    }
}
void touch(const BuildService &i)
{
    touch(i.targets());
    use(i.id(), i.name(), i.url(), i.isValid());
}
void touch(const BuildServiceJob &i)
{
    use(i.id(), i.name(), i.isRunning(), i.isCompleted(), i.isFailed(), i.progress(), i.projectId(),
        i.target(), i.buildServiceId(), i.url(), i.message(), i.isValid());
}
void touch(const BuildServiceJobOutput &i)
{
    use(i.output(), i.isValid());
}
void touch(const Category &i)
{
    use(i.id(), i.name(), i.displayName(), i.isValid());
}
void touch(const Comment &i)
{
    use(i.id(), i.subject(), i.text(), i.childCount(), i.user(), i.date(), i.score(), i.isValid());
    // Calls itself for the replies to a comment, so the depth of the recursion is the depth of the
    // parsed tree. A comment without children ends it.
    for (const Comment &child : i.children()) {
        touch(child);
    }
}
void touch(const Config &i)
{
    use(i.version(), i.website(), i.host(), i.contact(), i.ssl(), i.isValid());
}
void touch(const Content &i)
{
    use(i.id(), i.name(), i.rating(), i.downloads(), i.numberOfComments(), i.created(), i.updated(), i.tags(),
        i.attributes(), i.isValid(), i.summary(), i.description(), i.detailpage(), i.changelog(), i.depend(),
        i.version(), i.author(), i.license(), i.licenseName(), i.previewPicture(QStringLiteral("1")),
        i.smallPreviewPicture(QStringLiteral("1")));
    // Icons and download descriptions are objects of their own, so their getters are called one by
    // one instead of streaming the list.
    for (const Icon &icon : i.icons()) {
        use(icon.url(), icon.width(), icon.height());
    }
    for (const DownloadDescription &d : i.downloadUrlDescriptions()) {
        use(d.id(), d.type(), d.hasPrice(), d.category(), d.name(), d.link(), d.distributionType(), d.priceReason(),
            d.priceAmount(), d.gpgFingerprint(), d.gpgSignature(), d.packageName(), d.repository(), d.size(),
            d.tags());
    }
    // Asks for entry 1 without looking whether the reply had one, so that the lookup also runs for
    // contents with no downloads or home pages.
    use(i.downloadUrlDescription(1).link(), i.homePageEntry(1).url());
    Content copy = i; // homePageEntries() detaches; the original must stay as it was
    for (const HomePageEntry &entry : copy.homePageEntries()) {
        use(entry.type(), entry.url());
    }
}
void touch(const Distribution &i)
{
    use(i.id(), i.name());
}
void touch(const DownloadItem &i)
{
    use(i.url(), i.mimeType(), i.packageName(), i.packageRepository(), i.gpgFingerprint(), i.gpgSignature());
}
void touch(const Event &i)
{
    use(i.id(), i.name(), i.description(), i.user(), i.startDate(), i.endDate(), i.latitude(), i.longitude(),
        i.homepage(), i.country(), i.city(), i.extendedAttributes(), i.isValid());
}
void touch(const Folder &i)
{
    use(i.id(), i.name(), i.messageCount(), i.type(), i.isValid());
}
void touch(const Forum &i)
{
    use(i.id(), i.name(), i.description(), i.date(), i.icon(), i.childCount(), i.topics(), i.isValid());
    // Walks subforums as touch(Comment) walks replies, down to the forums that have no children.
    for (const Forum &child : i.children()) {
        touch(child);
    }
}
void touch(const HomePageType &i)
{
    use(i.id(), i.name());
}
void touch(const KnowledgeBaseEntry &i)
{
    use(i.id(), i.contentId(), i.user(), i.status(), i.changed(), i.name(), i.description(), i.answer(),
        i.comments(), i.detailPage(), i.extendedAttributes(), i.isValid());
}
void touch(const License &i)
{
    use(i.id(), i.name(), i.url());
}
void touch(const Message &i)
{
    use(i.id(), i.from(), i.to(), i.sent(), i.status(), i.subject(), i.body(), i.isValid());
}
void touch(const PrivateData &i)
{
    // The keys come from the object itself, so both lookups are made with names that it holds.
    for (const QString &key : i.keys()) {
        use(key, i.attribute(key), i.timestamp(key));
    }
}
void touch(const Project &i)
{
    use(i.id(), i.name(), i.version(), i.license(), i.url(), i.summary(), i.description(), i.developers(),
        i.requirements(), i.specFile(), i.extendedAttributes(), i.isValid());
}
void touch(const Publisher &i)
{
    // A Field has plain members rather than getters, so they are streamed directly.
    for (const Field &field : i.fields()) {
        use(field.type, field.name, field.fieldsize, field.required, field.options);
    }
    touch(i.targets());
    use(i.id(), i.name(), i.url(), i.isValid());
}
void touch(const PublisherField &i)
{
    use(i.name(), i.type(), i.data(), i.isValid());
}
void touch(const RemoteAccount &i)
{
    use(i.id(), i.type(), i.remoteServiceId(), i.data(), i.login(), i.password(), i.isValid());
}
void touch(const Topic &i)
{
    use(i.id(), i.forumId(), i.user(), i.date(), i.subject(), i.content(), i.comments(), i.isValid());
}

// Called twice by read(), once for each parser, so the metadata is read for replies that gave no
// item as well.
void touch(Metadata metadata)
{
    use(metadata.error(), metadata.statusString(), metadata.statusCode(), metadata.message(), metadata.totalItems(),
        metadata.itemsPerPage(), metadata.resultingId());
}

// Runs the same text through both entry points of a type's parser: parse() for a single item and
// parseList() for a list. T needs a nested Parser, a default constructor and a touch() overload.
// Nothing is checked for validity first, because items from malformed replies are to be read too.
template<class T>
void read(const QString &xml)
{
    typename T::Parser parser;
    T item = parser.parse(xml);
    touch(parser.metadata());
    // The copy is read only after the item it came from has been replaced. It must hold its data
    // by itself or share ownership of it; a copy that leaned on the original would be reading data
    // that is gone.
    const T copy = item;
    item = T();
    touch(copy);

    // A new parser, so that the list's metadata cannot contain anything left over from parse().
    typename T::Parser listParser;
    const QList<T> items = listParser.parseList(xml);
    touch(listParser.metadata());
    for (const T &each : items) {
        touch(each);
    }
}

// The order is the meaning of the first byte: append, never reorder (corpora depend on it).
constexpr void (*readers[])(const QString &) = {
    &read<AccountBalance>, &read<Achievement>, &read<Activity>, &read<BuildService>,
    &read<BuildServiceJob>, &read<BuildServiceJobOutput>, &read<Category>, &read<Comment>,
    &read<Config>, &read<Content>, &read<Distribution>, &read<DownloadItem>,
    &read<Event>, &read<Folder>, &read<Forum>, &read<HomePageType>,
    &read<KnowledgeBaseEntry>, &read<License>, &read<Message>, &read<Person>,
    &read<PrivateData>, &read<Project>, &read<Publisher>, &read<PublisherField>,
    &read<RemoteAccount>, &read<Topic>,
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no type to pick, and data[0] must not be read.
    if (size == 0) {
        return 0;
    }
    // The remainder keeps the index within the table's 26 entries: byte 2 picks Activity, and so
    // does byte 28, as 28 % 26 is 2. An input of one byte is valid and gives the reader an empty
    // text.
    readers[data[0] % std::size(readers)](Fuzz::text(data + 1, size - 1));
    return 0;
}
