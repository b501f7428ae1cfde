// calvix-bench-report: turns the JSON of calvix-bench, calvix-bench-pipeline and
// calvix-bench-memory into docs/performance.md and the data files the chart is drawn from.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QSysInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace
{
// Upper limits for the measured ratios. Each constant feeds both the printed target and the test
// that decides met or missed, and all but ScalingGoal also go into ratios.dat, so changing a goal
// here keeps the report and the chart data in step.
const double ContentGoal = 1.5;
const double CategoryGoal = 1.3;
const double ScalingGoal = 1.2;
const double PipelineGoal = 1.10;

// Returns an empty object when the file cannot be opened or its text does not parse. The caller
// does not stop then: lookups in an empty object give 0 or empty text, so the report is still
// written, with zeros in the places of the absent numbers.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "calvix-bench-report: cannot read %s\n", qPrintable(path));
        return {};
    }
    // Google Benchmark writes NaN, which JSON has not, for the spread of a counter that is zero in
    // every repetition.
    QByteArray text = file.readAll();
    text.replace(": NaN", ": null");
    return QJsonDocument::fromJson(text).object();
}

QString cpuModel()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly)) {
        // Files under /proc claim a size of 0, so a loop that asks atEnd() would stop before the
        // first line; readAll() reads on until nothing more comes.
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            // The field is repeated for each logical CPU, and the first one found is returned. The
            // value is what follows the colon, without the blanks around it.
            if (line.startsWith("model name")) {
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            }
        }
    }
    return QStringLiteral("unknown");
}

QString memoryTotal()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("MemTotal:")) {
                // Skips the 9 characters of "MemTotal:", drops the padding and takes the figure
                // before the unit. "MemTotal: 16318480 kB" gives 16318480, which divided twice by
                // 1024 prints as "15.6 GiB".
                const double kib = line.mid(9).trimmed().split(' ').value(0).toDouble();
                return QStringLiteral("%1 GiB").arg(kib / 1024 / 1024, 0, 'f', 1);
            }
        }
    }
    return QStringLiteral("unknown");
}

// Fixed notation with a decimal point whatever the locale, and with trailing zeros kept so that
// table columns line up: number(1.5, 2) gives "1.50".
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Thousands separated by a thin space keep wide numbers readable in the tables.
QString grouped(double value)
{
    // Adding a half before the cast rounds to the nearest whole number, which holds for values
    // from zero up; the counts, times and sizes shown here are of that kind.
    QString digits = QString::number(qint64(value + 0.5));
    // Works from the right, so an insertion never shifts the places still to be handled. "1234567"
    // has 7 digits: a comma goes in at 4, then at 1, giving "1,234,567". The test i > 0 keeps
    // "567" from getting a leading comma.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QLatin1Char(','));
    }
    return digits;
}

QString status(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("**missed**");
}

// One benchmark entry kept whole. Google Benchmark writes user counters as plain fields next to
// its own, so counter() finds them by name, and a counter that is absent reads as 0. Rows of the
// scaling benchmark use this type too and leave items at 0.
struct ReadRow {
    QString type;
    int items = 0;
    QJsonObject values;
    double counter(const char *name) const { return values.value(QLatin1String(name)).toDouble(); }
};

// One line of the copy table. The type is the run name without its leading "copy/", so the
// reference rows keep "reference/" in front, which later code compares against.
struct CopyRow {
    QString type;
    double ns = 0;
    double news = 0;
    double heapBytes = 0;
    double size = 0;
};

// One line of the goals table. The texts are formatted and met is decided where the measurement is
// at hand, so the table itself needs no knowledge of units or limits.
struct GoalRow {
    QString goal;
    QString measured;
    QString target;
    bool met = false;
};
} // namespace

// Sorts the benchmark entries by the first part of their run name, then writes the report section
// by section into one string. Each section with a target also appends to the goals, so the goals
// table can only be built at the end and is then inserted ahead of the sections it sums up. Files
// are written last, after all text is complete.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption benchOption(QStringLiteral("bench"), QStringLiteral("calvix-bench JSON."),
                                         QStringLiteral("file"));
    const QCommandLineOption pipelineOption(QStringLiteral("pipeline"), QStringLiteral("calvix-bench-pipeline JSON."),
                                            QStringLiteral("file"));
    const QCommandLineOption memoryOption(QStringLiteral("memory"), QStringLiteral("calvix-bench-memory JSON."),
                                          QStringLiteral("file"));
    const QCommandLineOption notesOption(QStringLiteral("notes"), QStringLiteral("Markdown appended to the report."),
                                         QStringLiteral("file"));
    const QCommandLineOption markdownOption(QStringLiteral("markdown"), QStringLiteral("The report to write."),
                                            QStringLiteral("file"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Directory for the chart data."),
                                        QStringLiteral("dir"));
    const QCommandLineOption chartOption(QStringLiteral("chart"), QStringLiteral("Chart file name the report links."),
                                         QStringLiteral("name"), QStringLiteral("performance.png"));
    options.addOptions({benchOption, pipelineOption, memoryOption, notesOption, markdownOption, dataOption, chartOption});
    // Ends the program by itself for --help and for an unknown option, so the code below sees
    // parsed options only.
    options.process(app);

    const QJsonObject bench = readJson(options.value(benchOption));
    const QJsonObject pipeline = readJson(options.value(pipelineOption));
    const QJsonObject memory = readJson(options.value(memoryOption));

    // Sort the benchmark entries into their tables.
    QList<ReadRow> reads;
    // The scaling runs hold their three sizes in one entry, unlike the reading runs, which have
    // one entry per type and size.
    QList<ReadRow> scales;
    QList<CopyRow> copies;
    QList<CopyRow> references;
    QMap<QString, double> requestNs;
    double configReplyUs = 0;
    QMap<QString, QMap<int, QJsonObject>> cacheRuns; // scenario -> items per reply -> run
    const QJsonArray entries = bench.value(QStringLiteral("benchmarks")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        // With repetitions Google Benchmark adds mean, median, spread and the like; only the
        // median is wanted. An entry that is no aggregate passes as well, and reads, scales and
        // copies get a row for each entry that passes, so repeated runs should be reported as
        // aggregates only.
        if (entry.value(QStringLiteral("run_type")).toString() == u"aggregate"
            && entry.value(QStringLiteral("aggregate_name")).toString() != u"median") {
            continue;
        }
        // run_name, unlike name, has no "_median" at its end, so the last part stays usable as a
        // number. value() gives an empty string for a part that is absent, which lets the tests
        // below run without checking the length.
        const QStringList parts = entry.value(QStringLiteral("run_name")).toString().split(QLatin1Char('/'));
        // Taken in the unit the benchmark was set to and not converted. The tables rely on ns for
        // copy and request, µs for read/Config and the cache reads, and ms for the votes;
        // time_unit is not looked at.
        const double realTime = entry.value(QStringLiteral("real_time")).toDouble();
        // Has to be tested before the general "read" case. Otherwise the single configuration
        // reply would become a row of the table of lists.
        if (parts.value(0) == u"read" && parts.value(1) == u"Config") {
            configReplyUs = realTime;
        } else if (parts.value(0) == u"read") {
            reads.append({parts.value(1), parts.value(2).toInt(), entry});
        } else if (parts.value(0) == u"scale") {
            scales.append({parts.value(1), 0, entry});
        } else if (parts.value(0) == u"copy") {
            // The parts after "copy" are joined again because a name may have more than one:
            // "copy/reference/atomicIncrementDecrement" becomes the type
            // "reference/atomicIncrementDecrement". Its second part then sends the row to
            // references instead of copies.
            CopyRow row{parts.mid(1).join(QLatin1Char('/')), realTime,
                        entry.value(QStringLiteral("news_per_copy")).toDouble(),
                        entry.value(QStringLiteral("heap_bytes_per_copy")).toDouble(),
                        entry.value(QStringLiteral("sizeof")).toDouble()};
            (parts.value(1) == u"reference" ? references : copies).append(row);
        } else if (parts.value(0) == u"request") {
            requestNs.insert(parts.value(1), realTime);
        } else if (parts.value(0) == u"cache") {
            // The size is written as a named argument, so "items:20" gives 20. The map sorts by
            // this number, which is why first() and last() further down mean the smallest and the
            // largest size. A second entry with the same scenario and size replaces the first.
            const int items = parts.value(2).section(QLatin1Char(':'), 1).toInt();
            cacheRuns[parts.value(1)].insert(items, entry);
        }
    }

    // Filled in the order of the sections below, which is also the order of the rows in the goals
    // table.
    QList<GoalRow> goals;
    QString md;
    QTextStream out(&md);
    const QJsonObject context = bench.value(QStringLiteral("context")).toObject();
    // An entry that is absent from the array reads as 0, so a context without load figures prints
    // 0.00.
    const QJsonArray load = context.value(QStringLiteral("load_avg")).toArray();

    out << "# Performance\n\n"
        << "Generated by `scripts/bench` on " << QDateTime::currentDateTimeUtc().toString(Qt::ISODate)
        << "; every number below comes from that one run. The sections after the tables say how each is measured "
           "and what was changed to reach the goals.\n\n"
        << "## Machine\n\n"
        << "| | |\n|---|---|\n"
        << "| CPU | " << cpuModel() << " |\n"
        << "| Logical CPUs | " << context.value(QStringLiteral("num_cpus")).toInt() << " at "
        << context.value(QStringLiteral("mhz_per_cpu")).toInt() << " MHz |\n";
    const QJsonArray caches = context.value(QStringLiteral("caches")).toArray();
    QStringList cacheTexts;
    for (const QJsonValue &cache : caches) {
        const QJsonObject c = cache.toObject();
        // Sizes arrive in bytes: level 1, type Data and 32768 give "L1 Data 32 KiB".
        cacheTexts.append(QStringLiteral("L%1 %2 %3 KiB").arg(c.value(QStringLiteral("level")).toInt())
                              .arg(c.value(QStringLiteral("type")).toString())
                              .arg(c.value(QStringLiteral("size")).toInt() / 1024));
    }
    out << "| Caches | " << cacheTexts.join(QStringLiteral(", ")) << " |\n"
        << "| Memory | " << memoryTotal() << " |\n"
        << "| System | " << QSysInfo::prettyProductName() << ", kernel " << QSysInfo::kernelVersion() << " |\n"
        << "| Qt | " << qVersion() << " |\n"
        << "| Load average at start | " << number(load.at(0).toDouble(), 2) << " (1 min), "
        << number(load.at(1).toDouble(), 2) << " (5 min) |\n\n";

    // Reading.
    out << "## Reading lists\n\n"
        << "Per type and size the reader (`T::Parser::parseList`) and the two reference loops ran in turn in every "
           "iteration over the same text; times are medians over the iterations, ratios the medians of the "
           "per-iteration ratios. MB/s counts the reply as UTF-8, as it comes over the wire.\n\n"
        << "| Type | Items | XML bytes/item | Reader µs/item | Items/s | MB/s | `readNext` µs/item | every-text µs/item "
           "| × `readNext` | × every text |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Holds pointers into reads, so reads must not grow or be changed from here on. The map is
    // used again for the goals, the scaling data and the ratios at the end.
    QMap<QString, QList<const ReadRow *>> byType;
    QStringList typeOrder;
    for (const ReadRow &row : reads) {
        // A QMap iterates in the order of its keys, so the order in which the types were measured
        // is kept apart for ratios.dat. The test has to come before byType[row.type], which
        // creates the key.
        if (!byType.contains(row.type)) {
            typeOrder.append(row.type);
        }
        byType[row.type].append(&row);
        // Nanoseconds for one item. 5000 prints as 5.00 µs, and 1e9 / 5000 as 200,000 items per
        // second.
        const double perItem = row.counter("library_ns_per_item");
        out << "| " << row.type << " | " << grouped(row.items) << " | " << number(row.counter("xml_bytes_per_item"), 0)
            << " | " << number(perItem / 1000, 2) << " | " << grouped(1e9 / perItem) << " | "
            << number(row.counter("library_MBps"), 1) << " | " << number(row.counter("readNext_ns_per_item") / 1000, 2)
            << " | " << number(row.counter("everyText_ns_per_item") / 1000, 2) << " | "
            << number(row.counter("ratio_to_readNext"), 2) << " | " << number(row.counter("ratio_to_everyText"), 2)
            << " |\n";
    }
    out << "\nOne configuration reply as a job reads it (`Config::Parser::parse`, 330 bytes): "
        << number(configReplyUs, 1) << " µs.\n\n";

    // The largest ratio over the sizes of a type, so one slow size is enough to miss a goal. A
    // type without rows gives 0, which is why the goals below also ask for a ratio above 0: a
    // benchmark that did not run counts as missed, not as met.
    const auto worstRatio = [&byType](const QString &type) {
        double worst = 0;
        for (const ReadRow *row : byType.value(type)) {
            worst = std::max(worst, row->counter("ratio_to_everyText"));
        }
        return worst;
    };
    const double contentRatio = worstRatio(QStringLiteral("Content"));
    const double categoryRatio = worstRatio(QStringLiteral("Category"));
    goals.append({QStringLiteral("Content lists against the every-text loop (worst size)"), number(contentRatio, 2) + u'×',
                  QStringLiteral("≤ %1×").arg(ContentGoal), contentRatio > 0 && contentRatio <= ContentGoal});
    goals.append({QStringLiteral("Category lists against the every-text loop (worst size)"),
                  number(categoryRatio, 2) + u'×', QStringLiteral("≤ %1×").arg(CategoryGoal),
                  categoryRatio > 0 && categoryRatio <= CategoryGoal});

    // Scaling.
    const int scalingSizes[] = {1000, 10000, 100000};
    out << "## Scaling\n\n"
        << "Reader time per item with the three sizes read in turn within each iteration (medians); the spread is "
           "the largest over the smallest.\n\n"
        << "| Type | µs/item at 1,000 | at 10,000 | at 100,000 | Spread | Goal ≤ " << ScalingGoal << " |\n"
        << "|---|---:|---:|---:|---:|---|\n";
    // Becomes scaling.dat. It is filled in the same loop as the table, one block per type of the
    // scaling benchmark.
    QString scalingData;
    QTextStream scaling(&scalingData);
    for (const ReadRow &row : scales) {
        out << "| " << row.type;
        // The chart shows the reading benchmarks, where the reader and the loop ran side by side.
        scaling << "# " << row.type << "\n# items reader_us everyText_us\n";
        // The points come from the reading runs and not from this row, so a type without reading
        // runs gets a block with its heading lines only.
        for (const ReadRow *read : byType.value(row.type)) {
            scaling << read->items << ' ' << read->counter("library_ns_per_item") / 1000 << ' '
                    << read->counter("everyText_ns_per_item") / 1000 << '\n';
        }
        // A size whose counter is absent reads as 0 and is shown as a dash, so it cannot be taken
        // for a time of zero.
        for (int size : scalingSizes) {
            const double perItem = row.values.value(QStringLiteral("ns_per_item_at_%1").arg(size)).toDouble() / 1000;
            out << " | " << (perItem > 0 ? number(perItem, 2) : QStringLiteral("–"));
        }
        // Together with the line end of the last point this leaves two blank lines, which separate
        // one type's block from the next.
        scaling << "\n\n";
        const double spread = row.counter("spread");
        out << " | " << number(spread, 2) << " | " << status(spread > 0 && spread <= ScalingGoal) << " |\n";
        // As with the reading goals, a spread of 0 means there was no measurement and counts as
        // missed.
        goals.append({row.type + QStringLiteral(" per-item time, 1,000 to 100,000 items"), number(spread, 2) + u'×',
                      QStringLiteral("≤ %1×").arg(ScalingGoal), spread > 0 && spread <= ScalingGoal});
    }
    out << '\n';

    // Memory.
    const double items = memory.value(QStringLiteral("items")).toDouble();
    out << "## Memory of " << grouped(items) << " parsed Content items\n\n"
        << "| | Bytes per item |\n|---|---:|\n"
        << "| The reply's XML (UTF-8, as sent) | " << number(memory.value(QStringLiteral("xml_utf8_bytes_per_item")).toDouble(), 0)
        << " |\n"
        << "| The reply as the QString handed to the parser (UTF-16) | "
        << number(memory.value(QStringLiteral("reply_utf16_bytes_per_item")).toDouble(), 0) << " |\n"
        << "| Heap kept by each parsed Content | " << number(memory.value(QStringLiteral("heap_bytes_per_item")).toDouble(), 0)
        << " |\n"
        << "| of which the characters of its values (at 2 bytes each) | "
        << number(memory.value(QStringLiteral("payload_bytes_per_item")).toDouble(), 0) << " |\n"
        << "| Growth of the peak resident set while reading | "
        << number(memory.value(QStringLiteral("peak_growth_bytes_per_item")).toDouble(), 0) << " |\n\n"
        << "Peak resident set: " << number(memory.value(QStringLiteral("peak_rss_before_kib")).toDouble() / 1024, 0)
        << " MiB with the reply built, " << number(memory.value(QStringLiteral("peak_rss_after_kib")).toDouble() / 1024, 0)
        << " MiB after reading it (" << memory.value(QStringLiteral("attributes_per_item")).toInt()
        << " attribute-map entries per item).\n\n";

    // Pipeline.
    out << "## Job pipeline\n\n"
        << pipeline.value(QStringLiteral("requests")).toInt() << " GETs of a configuration reply per round against a "
           "keep-alive loopback server in its own thread, through `ItemJob<Config>` (from "
           "`ProviderManager::addProviderFromXml` and `Provider::requestConfig()`), through a bare "
           "`QNetworkAccessManager` sending the very same request, and through another one that also reads the "
           "reply; "
        << pipeline.value(QStringLiteral("rounds")).toInt() << " rounds, "
        << pipeline.value(QStringLiteral("connections")).toInt() << " TCP connections in all.\n\n"
        << "| Mode | In flight | Bare µs/request | Bare + read µs/request | Jobs µs/request | Jobs ÷ bare | Goal ≤ "
        << number(PipelineGoal, 2) << " | Bare + read ÷ bare | Jobs ÷ bare + read |\n"
        << "|---|---:|---:|---:|---:|---:|---|---:|---:|\n";
    // At least 1, because the times per request are divided by it and the count reads as 0 when
    // the pipeline JSON is absent.
    const int requests = std::max(1, pipeline.value(QStringLiteral("requests")).toInt());
    const QJsonArray modes = pipeline.value(QStringLiteral("modes")).toArray();
    for (const QJsonValue &value : modes) {
        const QJsonObject mode = value.toObject();
        // The fields hold the time of a whole round in ns. A round of 50,000,000 ns with 200
        // requests gives 50,000,000 / 1000 / 200 = 250.0 µs per request.
        const auto perRequest = [&mode, requests](const char *side) {
            return number(mode.value(QLatin1String(side)).toDouble() / 1e3 / requests, 1);
        };
        // Read from the JSON and not worked out from the columns beside it: the median of the
        // per-round ratios need not equal the ratio of the two medians, so the printed times may
        // give a slightly different quotient.
        const double ratio = mode.value(QStringLiteral("ratio")).toDouble();
        const QString name = mode.value(QStringLiteral("mode")).toString();
        out << "| " << name << " | " << mode.value(QStringLiteral("in_flight")).toInt() << " | "
            << perRequest("bare_median_ns") << " | " << perRequest("bare_read_median_ns") << " | "
            << perRequest("jobs_median_ns") << " | " << number(ratio, 3) << " | "
            << status(ratio > 0 && ratio <= PipelineGoal) << " | "
            << number(mode.value(QStringLiteral("bare_read_to_bare")).toDouble(), 3) << " | "
            << number(mode.value(QStringLiteral("ratio_to_bare_read")).toDouble(), 3) << " |\n";
        // The target goes through number() to keep its second decimal; passed to arg() as a double
        // it would print as 1.1 beside ratios with three decimals.
        goals.append({QStringLiteral("Job pipeline, %1").arg(name), number(ratio, 3) + u'×',
                      QStringLiteral("≤ %1×").arg(number(PipelineGoal, 2)), ratio > 0 && ratio <= PipelineGoal});
    }
    out << "\nTimes per request are medians over the rounds; the ratios are the medians of the per-round ratios. "
           "*Bare + read* reads each reply with `Config::Parser` as the job does, so the last two columns split "
           "the job's extra time into reading the reply and the job itself.\n\n";

    // Requests.
    out << "## Building requests\n\n| Call | ns per call | Calls per second |\n|---|---:|---:|\n";
    // The first text is the second part of the run name, the other the label in the table. A
    // request benchmark not listed here is read but gets no row.
    const QList<QPair<QString, QString>> requestRows = {
        {QStringLiteral("searchContents"), QStringLiteral("`Provider::searchContents` (job created and deleted unstarted)")},
        {QStringLiteral("requestConfig"), QStringLiteral("`Provider::requestConfig` (job created and deleted unstarted)")},
        {QStringLiteral("bareSearchRequest"),
         QStringLiteral("The same search URL and headers built by hand into a `QNetworkRequest`, no job")},
    };
    for (const auto &row : requestRows) {
        // A call that was not measured gives 0 here; the test in the next line then prints 0 calls
        // per second instead of dividing by zero.
        const double ns = requestNs.value(row.first);
        out << "| " << row.second << " | " << grouped(ns) << " | " << grouped(ns > 0 ? 1e9 / ns : 0) << " |\n";
    }
    out << '\n';

    // The disk cache.
    if (!cacheRuns.isEmpty()) {
        // Alone: the job's time. Side by side: each side's median, from the one loop.
        struct CacheRow
        {
            const char *scenario;
            const char *time; // the field with the time of this row
            QString label;
        };
        // A scenario that appears twice had both sides timed in the same run, each in a field of
        // its own, ours_us and qt_us. The others have one time, real_time. The suffix of the field
        // matters: the table of processor times below picks its rows by it.
        const QList<CacheRow> cacheRows = {
            {"loopback", "real_time", QStringLiteral("Over loopback, no cache")},
            {"loopback_20ms_server", "real_time", QStringLiteral("Over loopback, server answering after 20 ms")},
            {"fresh_hit", "ours_us", QStringLiteral("Fresh cache entry, from memory")},
            {"fresh_hit", "qt_us", QStringLiteral("Qt: fresh entry of `QNetworkDiskCache`")},
            {"fresh_hit_from_file", "ours_us",
                QStringLiteral("Fresh cache entry, from its file (a new modification time before each read, untimed)")},
            {"fresh_hit_from_file", "qt_us", QStringLiteral("Qt: fresh entry from its file (the same, untimed)")},
            {"stale_304", "ours_us", QStringLiteral("Stale entry, server answers 304")},
            {"stale_304", "qt_us", QStringLiteral("Qt: stale entry, server answers 304")},
            {"stale_full_200", "real_time", QStringLiteral("Stale entry, server answers in full (and the entry is rewritten)")},
        };
        // The runs over loopback decide the columns of both tables, in rising order of size. A
        // scenario that lacks one of these sizes shows 0.0 in that column.
        const QList<int> sizes = cacheRuns.value(QStringLiteral("loopback")).keys();
        out << "## Disk cache\n\nOne `ListJob<Content>` from `start()` to `finished()`, reply read included; µs per read. "
               "The Qt rows come from the same loop as the row above them (see *How it is measured*). "
               "The server counts the requests that reach it and the bytes its sockets read and write.\n\n| Source |";
        for (int items : sizes) {
            out << ' ' << items << (items == 1 ? " item" : " items") << " |";
        }
        out << " Requests at the server per read | Bytes on the socket per read, " << sizes.last() << " items |\n|---|";
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            out << "---:|";
        }
        out << "---:|---:|\n";
        for (const CacheRow &row : cacheRows) {
            const QMap<int, QJsonObject> runs = cacheRuns.value(QString::fromLatin1(row.scenario));
            out << "| " << row.label << " |";
            for (int items : sizes) {
                out << ' ' << number(runs.value(items).value(QString::fromLatin1(row.time)).toDouble(), 1) << " |";
            }
            // Bytes are taken from the largest size of the scenario, requests from the smallest.
            // An absent byte count is told apart from a count of 0, since 0 is a real result for a
            // read that stays off the network.
            const QJsonValue bytes = runs.last().value(QStringLiteral("socket_bytes_per_read"));
            out << ' ' << number(runs.first().value(QStringLiteral("server_requests_per_read")).toDouble(), 0) << " | "
                << (bytes.isUndefined() ? QStringLiteral("–") : grouped(bytes.toDouble())) << " |\n";
        }
        out << '\n';
        // The same side-by-side reads, the processor time of the calling thread alone.
        out << "Of those reads, the processor time of the calling thread alone (µs; the rest of a read is waiting "
               "for the network thread and the server):\n\n| Source |";
        for (int items : sizes) {
            out << ' ' << items << (items == 1 ? " item" : " items") << " |";
        }
        out << "\n|---|";
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            out << "---:|";
        }
        out << '\n';
        for (const CacheRow &row : cacheRows) {
            const QString time = QString::fromLatin1(row.time);
            // Only the side-by-side rows carry a processor time; those timed by real_time have
            // none and are left out.
            if (!time.endsWith(QLatin1String("_us"))) {
                continue;
            }
            const QMap<int, QJsonObject> runs = cacheRuns.value(QString::fromLatin1(row.scenario));
            // Replaces the ending of the time field: "ours_us" loses its last 3 characters and
            // becomes "ours_cpu_us", and "qt_us" becomes "qt_cpu_us".
            const QString cpu = time.left(time.size() - 3) + QLatin1String("_cpu_us");
            out << "| " << row.label << " |";
            for (int items : sizes) {
                out << ' ' << number(runs.value(items).value(cpu).toDouble(), 1) << " |";
            }
            out << '\n';
        }
        out << '\n';
        // Kept out of cacheRows because the number in these run names is the count of entries in
        // the folder, not the items per reply, and the time is in ms.
        const QMap<int, QJsonObject> votes = cacheRuns.value(QStringLiteral("vote_with_entries"));
        if (!votes.isEmpty()) {
            out << "| Write | Entries of its provider in the folder | ms per vote |\n|---|---:|---:|\n";
            for (auto it = votes.cbegin(); it != votes.cend(); ++it) {
                out << "| `voteForContent()`, start to finished | " << grouped(it.key()) << " | "
                    << number(it.value().value(QStringLiteral("real_time")).toDouble(), 2) << " |\n";
            }
            out << '\n';
        }
        // Gives 0 when the scenario, the size or the field is absent, since each value() falls
        // back to an empty default.
        const auto field = [&cacheRuns](const char *scenario, int items, const char *name) {
            return cacheRuns.value(QString::fromLatin1(scenario)).value(items).value(QString::fromLatin1(name)).toDouble();
        };
        const double fresh = field("fresh_hit", 1, "ours_us");
        // Both times are in µs for a reply with one item: 200 over loopback against 4 from the
        // cache gives 50.0. Without a cached time the speedup is 0, so the goal counts as missed.
        const double speedup = fresh > 0 ? field("loopback", 1, "real_time") / fresh : 0;
        const double freshRequests = field("fresh_hit", 1, "server_requests_per_read");
        goals.append({QStringLiteral("Fresh cached Content against the same reply over loopback"),
                      QStringLiteral("%1 × faster, %2 requests at the server").arg(number(speedup, 1), number(freshRequests, 0)),
                      QStringLiteral("≥ 20 ×, no byte on the socket"), speedup >= 20 && freshRequests == 0});
        // Against Qt's own cache reading the same entry, in the same loop: the median of the
        // per-read ratios.
        const auto ratios = [&field](const char *scenario, const QList<int> &items, double *worst) {
            // Returns the ratios as one text, such as "0.80× / 0.85× / 0.90×", and hands the
            // largest back through worst, here 0.90, so that every size has to keep the limit.
            QStringList texts;
            *worst = 0;
            for (int n : items) {
                const double ratio = field(scenario, n, "ratio");
                *worst = qMax(*worst, ratio);
                texts << number(ratio, 2) + u'×';
            }
            return texts.join(QStringLiteral(" / "));
        };
        // Shared by the three calls below, each of which starts it again from 0. The goal of one
        // call therefore has to be appended before the next call is made.
        double worst = 0;
        QString measured = ratios("fresh_hit", {0, 1, 20}, &worst);
        goals.append({QStringLiteral("Fresh hit from memory against a bare `QNetworkAccessManager` + `QNetworkDiskCache` hit, 0 / 1 / 20 items"),
            measured, QStringLiteral("≤ 1.00×"), worst <= 1.0});
        measured = ratios("fresh_hit_from_file", {0, 1, 20}, &worst);
        goals.append({QStringLiteral("Fresh hit from the entry's file against Qt's hit from its file, 0 / 1 / 20 items"), measured,
            QStringLiteral("≤ 1.00×"), worst <= 1.0});
        measured = ratios("stale_304", {0, 1, 20}, &worst);
        goals.append({QStringLiteral("Stale entry answered with 304 against Qt's own 304 round, 0 / 1 / 20 items"), measured,
            QStringLiteral("≤ 1.00×"), worst <= 1.0});
        // The run with 10,000 entries is optional: without it no goal is added, whereas the other
        // cache goals are listed whenever there are cache runs.
        if (const double vote = votes.value(10000).value(QStringLiteral("real_time")).toDouble(); vote > 0) {
            goals.append({QStringLiteral("A vote with 10,000 entries of its provider in the folder"),
                number(vote, 2) + QStringLiteral(" ms"), QStringLiteral("≤ 5 ms"), vote <= 5});
        }
    }

    // Copies.
    out << "## Copying value types and providers\n\n"
        << "A copy made and destroyed per iteration; `new` calls and heap growth are counted over 10,000 copies kept "
           "alive at once.\n\n"
        << "| Type | ns per copy and destruction | `new` per copy | Heap bytes per copy | sizeof |\n"
        << "|---|---:|---:|---:|---:|\n";
    // The label is passed separately because the reference rows show a sentence in place of their
    // type.
    const auto copyLine = [&out](const CopyRow &row, const QString &label) {
        out << "| " << label << " | " << number(row.ns, 2) << " | " << number(row.news, 2) << " | "
            << number(row.heapBytes, 2) << " | " << number(row.size, 0) << " |\n";
    };
    // Printed first, as the yardstick for the rows that follow. Any reference other than the
    // atomic pair gets the pointer-copy label, so a further kind would need a case of its own.
    for (const CopyRow &row : references) {
        copyLine(row, row.type == u"reference/atomicIncrementDecrement"
                          ? QStringLiteral("*reference: one atomic increment and one decrement*")
                          : QStringLiteral("*reference: a plain pointer copy*"));
    }
    // Starts as false without any copy rows, so an empty run does not count as met.
    bool allShared = !copies.isEmpty();
    double slowest = 0;
    for (const CopyRow &row : copies) {
        copyLine(row, row.type);
        // One row that allocates, grows the heap or is larger than a pointer turns the result for
        // good. Heap growth is tested with <= because a difference of two heap sizes can come out
        // below zero. The pointer size is that of this program, so it has to match the build that
        // was measured.
        allShared = allShared && row.news == 0 && row.heapBytes <= 0 && row.size == sizeof(void *);
        slowest = std::max(slowest, row.ns);
    }
    out << '\n';
    double atomicPair = 0;
    for (const CopyRow &row : references) {
        if (row.type == u"reference/atomicIncrementDecrement") {
            atomicPair = row.ns;
        }
    }
    // One of the copy rows is the provider, so the count of value types is one less than the rows.
    // The times are shown for comparison only; met depends on allShared alone.
    goals.append({QStringLiteral("Copying any of %1 value types or a provider").arg(copies.size() - 1),
                  QStringLiteral("%1 allocation, pointer-sized, ≤ %2 ns with its destruction (atomic pair %3 ns)")
                      .arg(allShared ? QStringLiteral("no") : QStringLiteral("some"), number(slowest, 1),
                           number(atomicPair, 1)),
                  QStringLiteral("one atomic increment, no allocation"), allShared});

    // Goals first in the file: build that section now and put it after the machine.
    QString summary;
    QTextStream goalsOut(&summary);
    goalsOut << "## Goals\n\n| Goal | Measured | Target | Status |\n|---|---:|---|---|\n";
    // Becomes ratios.dat: a quoted label, the measured ratio and its goal on each line. The quotes
    // keep a label with blanks, such as "Jobs, ...", together as one field.
    QString ratioData;
    QTextStream ratiosOut(&ratioData);
    ratiosOut << "# label measured target\n";
    for (const GoalRow &goal : goals) {
        goalsOut << "| " << goal.goal << " | " << goal.measured << " | " << goal.target << " | " << status(goal.met)
                 << " |\n";
    }
    // The line break and the image mark at the start of this text are also where the output for
    // the terminal is cut off at the end of main, so the two have to change together.
    goalsOut << "\n![Reading time per item and the ratios against their goals](" << options.value(chartOption)
             << ")\n\n";
    for (const QString &type : typeOrder) {
        // Types other than Content and Category have no goal and get 0 as their target.
        ratiosOut << '"' << type << "\" " << worstRatio(type) << ' '
                  << (type == u"Content" ? ContentGoal : type == u"Category" ? CategoryGoal : 0) << '\n';
    }
    for (const QJsonValue &value : modes) {
        const QJsonObject mode = value.toObject();
        ratiosOut << "\"Jobs, " << mode.value(QStringLiteral("mode")).toString() << "\" "
                  << mode.value(QStringLiteral("ratio")).toDouble() << ' ' << PipelineGoal << '\n';
    }
    // The strings behind the four streams are read directly from here on, so nothing may be left
    // in a buffer.
    out.flush();
    scaling.flush();
    goalsOut.flush();
    ratiosOut.flush();
    // Finds the place by the heading written above, so the two texts must stay the same. The goals
    // end up between the machine table and the reading section.
    const qsizetype readingAt = md.indexOf(QStringLiteral("## Reading lists"));
    md.insert(readingAt, summary);

    // The notes are optional. A file that cannot be opened is passed over without a message, and
    // the report is written without them.
    if (options.isSet(notesOption)) {
        QFile notes(options.value(notesOption));
        if (notes.open(QIODevice::ReadOnly)) {
            md += QString::fromUtf8(notes.readAll());
        }
    }

    QFile markdown(options.value(markdownOption));
    if (!markdown.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "calvix-bench-report: cannot write %s\n", qPrintable(markdown.fileName()));
        return 1;
    }
    markdown.write(md.toUtf8());
    // The directory has to exist, as opening a file does not create it. The report is already on
    // disk at this point, so a failure here leaves a new report next to old or partly renewed
    // chart data.
    const QDir data(options.value(dataOption));
    for (const auto &file : {qMakePair(QStringLiteral("scaling.dat"), scalingData),
                             qMakePair(QStringLiteral("ratios.dat"), ratioData)}) {
        QFile f(data.filePath(file.first));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "calvix-bench-report: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        f.write(file.second.toUtf8());
    }
    // The goals on stdout, for the one who ran the script.
    std::printf("%s", qPrintable(summary.left(summary.indexOf(QStringLiteral("\n![")))));
    std::printf("\n");
    // Missed goals do not change the exit code; only an output file that cannot be opened gives 1.
    // A script that should fail on a missed goal has to read the printed table.
    return 0;
}
