#ifndef CALVIX_FIELD_H
#define CALVIX_FIELD_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Calvix
{
/// One form field that a publisher asks for.
struct Field {
    QString type;
    QString name;
    int fieldsize = 0;
    bool required = false;
    /// The values a choice field offers.
    QStringList options;
};

} // namespace Calvix

Q_DECLARE_TYPEINFO(Calvix::Field, Q_RELOCATABLE_TYPE);

#endif
