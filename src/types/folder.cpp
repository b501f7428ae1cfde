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
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<Folder> folderChildren[] = {
    {u"id", text<&Folder::setId>},
    {u"name", text<&Folder::setName>},
    {u"messagecount", text<&Folder::setMessageCount, &Text::toInt>},
    {u"type", text<&Folder::setType>},
};
const ItemFormat<Folder> folderFormat{{u"folder"}, folderChildren, count(folderChildren)};
} // namespace

CALVIX_TABLE_PARSER(Folder, folderFormat)

} // namespace Calvix
