/*
 * Keeps the version, website, host, contact and SSL flag of a configuration and fills them from a
 * reply through a table of child tags.
 */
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
    // Stays false when the reply has no "ssl" element, so a missing element and a negative answer
    // look alike.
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
    // There is no id here, so the version takes that role.
    return !d->version.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<ConfigPrivate> configChildren[] = {
    {u"version", text<&ConfigPrivate::version>},
    {u"website", text<&ConfigPrivate::website>},
    {u"host", text<&ConfigPrivate::host>},
    {u"contact", text<&ConfigPrivate::contact>},
    {u"ssl", text<&ConfigPrivate::ssl, &Text::isTrue>},
};
// The reply's "data" element is the configuration itself.
const ItemFormat<ConfigPrivate> configFormat({u"data"}, configChildren);
} // namespace

CALVIX_TABLE_PARSER(Config, configFormat)

} // namespace Calvix
