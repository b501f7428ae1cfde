#ifndef CALVIX_FOLDER_H
#define CALVIX_FOLDER_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class FolderPrivate;

/// A message folder with its message count.
class CALVIX_EXPORT Folder
{
public:
    class Parser;

    Folder();
    Folder(const Folder &other);
    Folder(Folder &&other) noexcept;
    Folder &operator=(const Folder &other);
    Folder &operator=(Folder &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Folder();
    void swap(Folder &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    int messageCount() const;
    void setMessageCount(int count);
    /// The server's kind of folder, as text.
    QString type() const;
    void setType(const QString &type);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<FolderPrivate> d;
};

/// Reads "folder" items.
class CALVIX_EXPORT Folder::Parser : public Calvix::Parser<Folder>
{
public:
    QStringList xmlElement() const override;
    Folder parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Folder)

#endif
