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
const ChildRule<BuildServiceJobOutputPrivate> outputChildren[] = {
    {u"output", text<&BuildServiceJobOutputPrivate::output>},
};
// The item element holds the text itself. Reading its text consumes its end tag, so the item
// goes on to the end of the reply, and a later "output" replaces the text.
const auto outputFormat = ItemFormat<BuildServiceJobOutputPrivate>({u"output"}, outputChildren)
                              .readingItsOwnTagWith(text<&BuildServiceJobOutputPrivate::output>);
} // namespace

CALVIX_TABLE_PARSER(BuildServiceJobOutput, outputFormat)

} // namespace Calvix
