#ifndef CALVIX_BUILDSERVICEJOBOUTPUT_H
#define CALVIX_BUILDSERVICEJOBOUTPUT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class BuildServiceJobOutputPrivate;

/// The log a build job wrote.
class CALVIX_EXPORT BuildServiceJobOutput
{
public:
    class Parser;

    BuildServiceJobOutput();
    BuildServiceJobOutput(const BuildServiceJobOutput &other);
    BuildServiceJobOutput(BuildServiceJobOutput &&other) noexcept;
    BuildServiceJobOutput &operator=(const BuildServiceJobOutput &other);
    BuildServiceJobOutput &operator=(BuildServiceJobOutput &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~BuildServiceJobOutput();
    void swap(BuildServiceJobOutput &other) noexcept { d.swap(other.d); }

    /// Null until read or set.
    QString output() const;
    void setOutput(const QString &output);

    /// True when the output is not null; an empty output is valid.
    bool isValid() const;

private:
    QSharedDataPointer<BuildServiceJobOutputPrivate> d;
};

/// Reads the "output" element; a later one in the reply replaces the text.
class CALVIX_EXPORT BuildServiceJobOutput::Parser : public Calvix::Parser<BuildServiceJobOutput>
{
public:
    QStringList xmlElement() const override;
    BuildServiceJobOutput parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::BuildServiceJobOutput)

#endif
