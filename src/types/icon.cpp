/*
 * Keeps an image address with its size; Content fills it from an "icon" element, leaving 0 for
 * absent sizes.
 */
#include "icon.h"
#include "valuetype_p.h"

namespace Calvix
{
class IconPrivate : public QSharedData
{
public:
    QUrl url;
    unsigned int width = 0;
    unsigned int height = 0;
};

CALVIX_VALUE_TYPE_MEMBERS(Icon)
CALVIX_PROPERTY(Icon, QUrl, url, setUrl)
CALVIX_SCALAR_PROPERTY(Icon, unsigned int, width, setWidth)
CALVIX_SCALAR_PROPERTY(Icon, unsigned int, height, setHeight)

} // namespace Calvix
