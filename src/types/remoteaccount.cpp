/*
 * Holds the login data of a remote account as a shared record and reads it from a "remoteaccount"
 * or "user" element. Each child is stored as plain text, without conversion. The macros tie every
 * getter to the field of the same name, so both are renamed together.
 */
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
    // Only the id counts; login and password may be empty.
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
// "type" and "typeid" are separate elements; the second one fills remoteServiceId.
const ChildRule<RemoteAccountPrivate> remoteAccountChildren[] = {
    {u"id", text<&RemoteAccountPrivate::id>},
    {u"type", text<&RemoteAccountPrivate::type>},
    {u"typeid", text<&RemoteAccountPrivate::remoteServiceId>},
    {u"data", text<&RemoteAccountPrivate::data>},
    {u"login", text<&RemoteAccountPrivate::login>},
    {u"password", text<&RemoteAccountPrivate::password>},
};
const auto remoteAccountFormat =
    ItemFormat<RemoteAccountPrivate>({u"remoteaccount", u"user"}, remoteAccountChildren).endingAtAnyItemName();
} // namespace

CALVIX_TABLE_PARSER(RemoteAccount, remoteAccountFormat)

} // namespace Calvix
