/*
 * Holds the state of one build job and reads it from a reply. The status is kept as a plain
 * number, which isRunning(), isCompleted() and isFailed() each compare with one value, so at most
 * one of them is true.
 */
#include "buildservicejob.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class BuildServiceJobPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    // With 0, also the result for a status text that is no number, the job is neither running,
    // completed nor failed.
    int status = 0;
    // A double, but read from replies in single precision: "0.1" arrives as about 0.100000001, so
    // compare with a tolerance.
    double progress = 0.0;
    QString projectId;
    QString target;
    QString buildServiceId;
    QString url;
    QString message;
};

CALVIX_VALUE_TYPE_MEMBERS(BuildServiceJob)
CALVIX_PROPERTY(BuildServiceJob, QString, id, setId)
CALVIX_PROPERTY(BuildServiceJob, QString, name, setName)
CALVIX_SCALAR_PROPERTY(BuildServiceJob, double, progress, setProgress)
CALVIX_PROPERTY(BuildServiceJob, QString, projectId, setProjectId)
CALVIX_PROPERTY(BuildServiceJob, QString, target, setTarget)
CALVIX_PROPERTY(BuildServiceJob, QString, buildServiceId, setBuildServiceId)
CALVIX_PROPERTY(BuildServiceJob, QString, url, setUrl)
CALVIX_PROPERTY(BuildServiceJob, QString, message, setMessage)

void BuildServiceJob::setStatus(int status)
{
    // Any number is stored; one outside 1 to 3 makes all three state checks false.
    d->status = status;
}

bool BuildServiceJob::isRunning() const
{
    return d->status == 1;
}

bool BuildServiceJob::isCompleted() const
{
    return d->status == 2;
}

bool BuildServiceJob::isFailed() const
{
    return d->status == 3;
}

bool BuildServiceJob::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
// Element and field names differ in places: "project" and "buildservice" carry ids and go to
// projectId and buildServiceId.
const ChildRule<BuildServiceJobPrivate> buildJobChildren[] = {
    {u"id", text<&BuildServiceJobPrivate::id>},
    {u"project", text<&BuildServiceJobPrivate::projectId>},
    {u"buildservice", text<&BuildServiceJobPrivate::buildServiceId>},
    {u"target", text<&BuildServiceJobPrivate::target>},
    {u"name", text<&BuildServiceJobPrivate::name>},
    {u"status", text<&BuildServiceJobPrivate::status, &Text::toInt>},
    {u"progress", text<&BuildServiceJobPrivate::progress, &Text::toFloat>},
    {u"message", text<&BuildServiceJobPrivate::message>},
    {u"url", text<&BuildServiceJobPrivate::url>},
};
const auto buildJobFormat = ItemFormat<BuildServiceJobPrivate>({u"buildjob", u"user"}, buildJobChildren).endingAtAnyItemName();
} // namespace

CALVIX_TABLE_PARSER(BuildServiceJob, buildJobFormat)

} // namespace Calvix
