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
    int status = 0;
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
const ChildRule<BuildServiceJob> buildJobChildren[] = {
    {u"id", text<&BuildServiceJob::setId>},
    {u"project", text<&BuildServiceJob::setProjectId>},
    {u"buildservice", text<&BuildServiceJob::setBuildServiceId>},
    {u"target", text<&BuildServiceJob::setTarget>},
    {u"name", text<&BuildServiceJob::setName>},
    {u"status", text<&BuildServiceJob::setStatus, &Text::toInt>},
    {u"progress", text<&BuildServiceJob::setProgress, &Text::toFloat>},
    {u"message", text<&BuildServiceJob::setMessage>},
    {u"url", text<&BuildServiceJob::setUrl>},
};
const ItemFormat<BuildServiceJob> buildJobFormat{
    {u"buildjob", u"user"}, buildJobChildren, count(buildJobChildren), End::AtEndNames, {u"buildjob", u"user"}};
} // namespace

CALVIX_TABLE_PARSER(BuildServiceJob, buildJobFormat)

} // namespace Calvix
