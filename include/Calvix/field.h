#ifndef CALVIX_FIELD_H
#define CALVIX_FIELD_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Calvix
{
/**
 * One form field that a publisher asks for.
 *
 * Thread safety: reentrant; a plain value; copies may go to other threads.
 */
struct Field {
    QString type; ///< The kind of input the field takes, as the server names it ("fieldtype").
    QString name; ///< The field's name, the key its value is saved under ("name").
    int fieldsize = 0; ///< The field's size; 0 when the server gave none or no number.
    bool required = false; ///< True only when the server sent exactly "true".
    /// The values a choice field offers.
    QStringList options;
};

} // namespace Calvix

Q_DECLARE_TYPEINFO(Calvix::Field, Q_RELOCATABLE_TYPE);

#endif
