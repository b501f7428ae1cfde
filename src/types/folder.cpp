/*
 * Stores a folder's id, name, type and message count and fills them from a "folder" element
 * through a rule table.
 */
#include "folder.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class FolderPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    // The count as given in the reply, not derived from messages held here.
    int messageCount = 0;
    QString type;
};

CALVIX_VALUE_TYPE_MEMBERS(Folder)
CALVIX_PROPERTY(Folder, QString, id, setId)
CALVIX_PROPERTY(Folder, QString, name, setName)
CALVIX_SCALAR_PROPERTY(Folder, int, messageCount, setMessageCount)
CALVIX_PROPERTY(Folder, QString, type, setType)

bool Folder::isValid() const
{
    // A name without an id is not enough.
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<FolderPrivate> folderChildren[] = {
    {u"id", text<&FolderPrivate::id>},
    {u"name", text<&FolderPrivate::name>},
    {u"messagecount", text<&FolderPrivate::messageCount, &Text::toInt>},
    {u"type", text<&FolderPrivate::type>},
};
const ItemFormat<FolderPrivate> folderFormat({u"folder"}, folderChildren);
} // namespace

CALVIX_TABLE_PARSER(Folder, folderFormat)

} // namespace Calvix
