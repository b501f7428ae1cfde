#include "buildservicejoboutput.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class BuildServiceJobOutputPrivate : public QSharedData
{
public:
    QString output;
};

CALVIX_VALUE_TYPE_MEMBERS(BuildServiceJobOutput)
CALVIX_PROPERTY(BuildServiceJobOutput, QString, output, setOutput)

bool BuildServiceJobOutput::isValid() const
{
    return !d->output.isNull();
}

namespace
{
using namespace Reading;
const ChildRule<BuildServiceJobOutput> outputChildren[] = {
    {u"output", text<&BuildServiceJobOutput::setOutput>},
};
// The item element holds the text itself. Reading its text consumes its end tag, so the item
// goes on to the end of the reply, and a later "output" replaces the text.
const ItemFormat<BuildServiceJobOutput> outputFormat{{u"output"},
                                                     outputChildren,
                                                     count(outputChildren),
                                                     End::AtOpeningName,
                                                     {},
                                                     nullptr,
                                                     nullptr,
                                                     text<&BuildServiceJobOutput::setOutput>};
} // namespace

CALVIX_TABLE_PARSER(BuildServiceJobOutput, outputFormat)

} // namespace Calvix
