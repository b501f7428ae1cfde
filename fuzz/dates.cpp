// Date and time texts from replies, through every conversion the readers use.
#include "common.h"
#include "textconversions_p.h"

using namespace Calvix;
using Fuzz::use;

// Feeds one text to each date conversion and streams the results so that they are computed and
// read. Two of the conversions must also give UTC.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Fuzz::text(data, size);
    const QDateTime instant = Utils::parseIsoDateTime(text);
    // An invalid result passes, as most inputs are not dates; only a valid one with an offset
    // other than 0 aborts the run.
    Fuzz::check(!instant.isValid() || instant.offsetFromUtc() == 0, "parseIsoDateTime gives a UTC instant");
    const QDateTime zoned = Text::zonedInstant(text);
    Fuzz::check(!zoned.isValid() || zoned.timeSpec() == Qt::UTC, "zonedInstant gives a UTC instant");
    use(instant, instant.toSecsSinceEpoch(), zoned, Text::contentDateTime(text), Text::activityDateTime(text), Text::isoDateTime(text), Text::isoDateTimeToSeconds(text),
        Text::isoDateTimeWithoutOffset(text), Text::isoDate(text), Text::isoDateWithoutOffset(text));
    return 0;
}
