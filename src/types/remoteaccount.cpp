#include "remoteaccount.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class RemoteAccountPrivate : public QSharedData
{
public:
    QString id;
    QString type;
    QString remoteServiceId;
    QString data;
    QString login;
    QString password;
};

CALVIX_VALUE_TYPE_MEMBERS(RemoteAccount)
CALVIX_PROPERTY(RemoteAccount, QString, id, setId)
CALVIX_PROPERTY(RemoteAccount, QString, type, setType)
CALVIX_PROPERTY(RemoteAccount, QString, remoteServiceId, setRemoteServiceId)
CALVIX_PROPERTY(RemoteAccount, QString, data, setData)
CALVIX_PROPERTY(RemoteAccount, QString, login, setLogin)
CALVIX_PROPERTY(RemoteAccount, QString, password, setPassword)

bool RemoteAccount::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<RemoteAccount> remoteAccountChildren[] = {
    {u"id", text<&RemoteAccount::setId>},
    {u"type", text<&RemoteAccount::setType>},
    {u"typeid", text<&RemoteAccount::setRemoteServiceId>},
    {u"data", text<&RemoteAccount::setData>},
    {u"login", text<&RemoteAccount::setLogin>},
    {u"password", text<&RemoteAccount::setPassword>},
};
const ItemFormat<RemoteAccount> remoteAccountFormat{{u"remoteaccount", u"user"},
                                                    remoteAccountChildren,
                                                    count(remoteAccountChildren),
                                                    End::AtEndNames,
                                                    {u"remoteaccount", u"user"}};
} // namespace

CALVIX_TABLE_PARSER(RemoteAccount, remoteAccountFormat)

} // namespace Calvix
