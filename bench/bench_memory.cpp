// calvix-bench-memory: what a parsed Content costs in memory next to its XML.
//
// The reply is generated first (into a buffer reserved up front, so it never exists twice), then
// read once with Content::Parser::parseList. Three views of the cost:
//  - peak resident set (getrusage ru_maxrss) before and after reading; its growth is what reading
//    adds to the process's peak, the transient growth of the list included;
//  - heap in use (mallinfo2: uordblks + hblkhd) before and after, divided by the items: the bytes
//    every parsed item keeps alive;
//  - the payload: the characters the item holds (keys and values of the attribute map and the
//    fields stored on their own) at two bytes each, the least any UTF-16 representation needs.
#include "ocsreplies.h"

#include <Calvix/content.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
long maxResidentKiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

long residentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

qsizetype payloadCharacters(const Calvix::Content &item)
{
    qsizetype characters = item.id().size() + item.name().size();
    const QMap<QString, QString> attributes = item.attributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        characters += it.key().size() + it.value().size();
    }
    for (const QString &tag : item.tags()) {
        characters += tag.size();
    }
    for (const Calvix::Icon &icon : item.icons()) {
        characters += icon.url().toString().size();
    }
    return characters;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int items = 100000;
    QString out;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--items") {
            items = args.at(i + 1).toInt();
        } else if (args.at(i) == u"--out") {
            out = args.at(i + 1);
        }
    }

    const long startPeak = maxResidentKiB();
    const QString reply = CalvixBench::listReply(CalvixBench::Kind::Content, items);
    const std::size_t xmlBytes = CalvixBench::utf8Size(reply);
    const long peakBefore = maxResidentKiB();
    const long residentBefore = residentKiB();
    const double heapBefore = heapInUse();

    Calvix::Content::Parser parser;
    const QList<Calvix::Content> list = parser.parseList(reply);

    const long peakAfter = maxResidentKiB();
    const long residentAfter = residentKiB();
    const double heapAfter = heapInUse();
    if (list.size() != items) {
        std::fprintf(stderr, "calvix-bench-memory: read %lld of %d items\n", qlonglong(list.size()), items);
        return 1;
    }
    double payload = 0;
    for (const Calvix::Content &item : list) {
        payload += 2.0 * payloadCharacters(item);
    }

    QJsonObject result;
    result[QStringLiteral("items")] = items;
    result[QStringLiteral("xml_utf8_bytes_per_item")] = double(xmlBytes) / items;
    result[QStringLiteral("reply_utf16_bytes_per_item")] = 2.0 * reply.size() / items;
    result[QStringLiteral("peak_rss_start_kib")] = double(startPeak);
    result[QStringLiteral("peak_rss_before_kib")] = double(peakBefore);
    result[QStringLiteral("peak_rss_after_kib")] = double(peakAfter);
    result[QStringLiteral("peak_growth_bytes_per_item")] = (peakAfter - peakBefore) * 1024.0 / items;
    result[QStringLiteral("rss_growth_bytes_per_item")] = (residentAfter - residentBefore) * 1024.0 / items;
    result[QStringLiteral("heap_bytes_per_item")] = (heapAfter - heapBefore) / items;
    result[QStringLiteral("payload_bytes_per_item")] = payload / items;
    result[QStringLiteral("attributes_per_item")] = double(list.first().attributes().size());

    std::printf("items                                 %d\n", items);
    std::printf("XML per item (UTF-8, as sent)         %.0f bytes\n", double(xmlBytes) / items);
    std::printf("reply text per item (QString, UTF-16) %.0f bytes\n", 2.0 * reply.size() / items);
    std::printf("peak RSS before reading               %.1f MiB\n", peakBefore / 1024.0);
    std::printf("peak RSS after reading                %.1f MiB\n", peakAfter / 1024.0);
    std::printf("peak RSS growth per item              %.0f bytes\n", (peakAfter - peakBefore) * 1024.0 / items);
    std::printf("heap kept per parsed Content          %.0f bytes\n", (heapAfter - heapBefore) / items);
    std::printf("  of which characters (payload)       %.0f bytes\n", payload / items);
    std::printf("attributes per item                   %lld\n", qlonglong(list.first().attributes().size()));
    if (!out.isEmpty()) {
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "calvix-bench-memory: cannot write %s\n", qPrintable(out));
            return 1;
        }
        file.write(QJsonDocument(result).toJson());
    }
    return 0;
}
