#ifndef CALVIX_ICON_H
#define CALVIX_ICON_H

#include <Calvix/calvix_export.h>

#include <QSharedDataPointer>
#include <QUrl>

namespace Calvix
{
class IconPrivate;

/// One icon of a content item, with the size the server states for it (0 when not stated).
class CALVIX_EXPORT Icon
{
public:
    Icon();
    Icon(const Icon &other);
    Icon(Icon &&other) noexcept;
    Icon &operator=(const Icon &other);
    Icon &operator=(Icon &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Icon();
    void swap(Icon &other) noexcept { d.swap(other.d); }

    QUrl url() const;
    void setUrl(const QUrl &url);
    unsigned int width() const;
    void setWidth(unsigned int width);
    unsigned int height() const;
    void setHeight(unsigned int height);

private:
    QSharedDataPointer<IconPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Icon)

#endif
