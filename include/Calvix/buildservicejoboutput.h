#ifndef CALVIX_BUILDSERVICEJOBOUTPUT_H
#define CALVIX_BUILDSERVICEJOBOUTPUT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class BuildServiceJobOutputPrivate;

/**
 * The log a build job wrote.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT BuildServiceJobOutput
{
public:
    class Parser;

    /// An empty BuildServiceJobOutput with every field at its default.
    BuildServiceJobOutput();
    /// Shares the record of other; the first change to either copy detaches it.
    BuildServiceJobOutput(const BuildServiceJobOutput &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    BuildServiceJobOutput(BuildServiceJobOutput &&other) noexcept;
    /// Shares the record of other.
    BuildServiceJobOutput &operator=(const BuildServiceJobOutput &other);
    /// Swaps records with other.
    BuildServiceJobOutput &operator=(BuildServiceJobOutput &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~BuildServiceJobOutput();
    /// Swaps the records of this object and other; never fails.
    void swap(BuildServiceJobOutput &other) noexcept { d.swap(other.d); }

    /// Null until read or set.
    QString output() const;
    /// Sets output().
    void setOutput(const QString &output);

    /// True when the output is not null; an empty output is valid.
    bool isValid() const;

private:
    QSharedDataPointer<BuildServiceJobOutputPrivate> d;
};

/**
 * Reads the "output" element; a later one in the reply replaces the text.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT BuildServiceJobOutput::Parser : public Calvix::Parser<BuildServiceJobOutput>
{
public:
    QStringList xmlElement() const override;
    BuildServiceJobOutput parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::BuildServiceJobOutput)

#endif
