/*
 * Holds a license's id, name and address and reads them from a "license" element through a
 * three-row table.
 */
#include "license.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <limits>

namespace Calvix
{
class LicensePrivate : public QSharedData
{
public:
    // The largest value stands for an id not yet set, which leaves 0 free for a real one.
    unsigned int id = std::numeric_limits<unsigned int>::max();
    QString name;
    QUrl url;
};

CALVIX_VALUE_TYPE_MEMBERS(License)
CALVIX_SCALAR_PROPERTY(License, unsigned int, id, setId)
CALVIX_PROPERTY(License, QString, name, setName)
CALVIX_PROPERTY(License, QUrl, url, setUrl)

namespace
{
using namespace Reading;
// The address arrives under the tag "link", not "url".
const ChildRule<LicensePrivate> licenseChildren[] = {
    {u"id", text<&LicensePrivate::id, &Text::toIntAsUnsigned>},
    {u"name", text<&LicensePrivate::name>},
    {u"link", text<&LicensePrivate::url, &Text::toUrl>},
};
const ItemFormat<LicensePrivate> licenseFormat({u"license"}, licenseChildren);
} // namespace

CALVIX_TABLE_PARSER(License, licenseFormat)

} // namespace Calvix
