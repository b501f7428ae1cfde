/*
 * Pairs a home page's type with its address; Content builds these from its attribute map.
 */
#include "homepageentry.h"
#include "valuetype_p.h"

namespace Calvix
{
class HomePageEntryPrivate : public QSharedData
{
public:
    QString type;
    QUrl url;
};

CALVIX_VALUE_TYPE_MEMBERS(HomePageEntry)
CALVIX_PROPERTY(HomePageEntry, QString, type, setType)
CALVIX_PROPERTY(HomePageEntry, QUrl, url, setUrl)

} // namespace Calvix
