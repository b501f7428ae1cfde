// Paging and sorting.
#include <Calvix/Calvix>

#include <QDebug>

namespace Snippets
{

//! [pager]
// Loads a search page by page; pages count from 0.
class SearchPager : public QObject
{
public:
    SearchPager(const Calvix::Provider &provider, const QString &text)
        : m_provider(provider)
        , m_text(text)
    {
    }

    void fetch(unsigned int page)
    {
        auto *job = m_provider.searchContents({}, m_text, Calvix::Provider::ByRating, page, PageSize);
        connect(job, &Calvix::BaseJob::finished, this, [this, job, page] {
            Calvix::Metadata metadata = job->metadata();
            if (metadata.error() != Calvix::Metadata::NoError)
                return;
            m_items += job->itemList();
            // totalItems() counts the matches on all pages together.
            const int total = metadata.totalItems();
            if (m_items.size() < total && !job->itemList().isEmpty())
                fetch(page + 1);
            else
                qInfo() << m_items.size() << "of" << total << "items";
        });
        job->start();
    }

private:
    static constexpr unsigned int PageSize = 20;
    Calvix::Provider m_provider;
    QString m_text;
    QList<Calvix::Content> m_items;
};
//! [pager]

void filters(Calvix::Provider provider, const Calvix::Category &wallpapers, const Calvix::License &license)
{
    //! [filters]
    // The newest wallpapers of one author under one licence, second page of ten.
    auto *job = provider.searchContents({wallpapers}, QStringLiteral("priya"), {}, {license}, QString(),
                                        Calvix::Provider::ByNewest, 1, 10);
    //! [filters]
    delete job;
}

void commentsPage(Calvix::Provider provider)
{
    //! [comments]
    // Comments on content item 1004: a content item has no second key, so id2 is "0".
    auto *job = provider.requestComments(Calvix::Comment::OnContent, QStringLiteral("1004"), QStringLiteral("0"),
                                         0, 10);
    //! [comments]
    delete job;
}

} // namespace Snippets
