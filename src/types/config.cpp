#include "config.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class ConfigPrivate : public QSharedData
{
public:
    QString version;
    QString website;
    QString host;
    QString contact;
    bool ssl = false;
};

CALVIX_VALUE_TYPE_MEMBERS(Config)
CALVIX_PROPERTY(Config, QString, version, setVersion)
CALVIX_PROPERTY(Config, QString, website, setWebsite)
CALVIX_PROPERTY(Config, QString, host, setHost)
CALVIX_PROPERTY(Config, QString, contact, setContact)
CALVIX_SCALAR_PROPERTY(Config, bool, ssl, setSsl)

bool Config::isValid() const
{
    return !d->version.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<Config> configChildren[] = {
    {u"version", text<&Config::setVersion>},
    {u"website", text<&Config::setWebsite>},
    {u"host", text<&Config::setHost>},
    {u"contact", text<&Config::setContact>},
    {u"ssl", text<&Config::setSsl, &Text::isTrue>},
};
// The reply's "data" element is the configuration itself.
const ItemFormat<Config> configFormat{{u"data"}, configChildren, count(configChildren)};
} // namespace

CALVIX_TABLE_PARSER(Config, configFormat)

} // namespace Calvix
