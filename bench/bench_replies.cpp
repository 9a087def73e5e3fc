// Reading a 50,000-row SMS table pull: the whole reply path (unescape, parse, ordered walk, rows)
// next to RapidJSON's bare parse of the same text.
#include "agent/reply/jsonreader.h"
#include "agent/reply/replyforms.h"
#include "core/agenttext.h"
#include "store/replyrecords.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int rowCount = 50000;
constexpr int rounds = 7;

// A pull as the agent sends it: one array of rows, escaped, ending in "$".
QString smsTablePull()
{
    QString text;
    // Reserves 220 characters a row, 11 million in all, so that appending rows does not keep
    // regrowing the string.
    text.reserve(rowCount * 220);
    text += QLatin1Char('[');
    for (int i = 0; i < rowCount; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QStringLiteral("{\"_id\":%1,\"thread_id\":%2,\"address\":\"+86138%3\",\"date\":%4,"
                               "\"read\":%5,\"status\":-1,\"type\":%6,\"body\":\"Message %1: see you at 5, "
                               "costs $%7 \\u4f60\\u597d\",\"sim\":%8}")
                    .arg(i)
                    .arg(i % 400)
                    .arg(10000000 + i * 7)
                    .arg(1700000000000LL + qint64(i) * 61000)
                    .arg(i % 3 == 0 ? 0 : 1)
                    .arg(i % 9 == 0 ? 2 : 1)
                    .arg(i % 100)
                    .arg(i % 2);
    }
    text += QStringLiteral("]$");
    return escapeAgentText(text);
}

STUTASMSROW smsRow(const JsonValue &element)
{
    STUTASMSROW row;
    // One pass, matched by name, so the order of the members does not matter; a name not listed
    // here is skipped.
    element.forEachMember([&](const JsonMember &m) {
        if (m.nameIs("_id"))
            row.id = m.valueOf().text();
        else if (m.nameIs("thread_id"))
            row.thread_id = m.valueOf().text();
        else if (m.nameIs("address"))
            row.address = m.valueOf().text();
        else if (m.nameIs("date"))
            row.date = m.valueOf().text();
        else if (m.nameIs("read"))
            row.read = m.valueOf().text();
        else if (m.nameIs("status"))
            row.status = m.valueOf().text();
        else if (m.nameIs("type"))
            row.type = m.valueOf().text();
        else if (m.nameIs("body"))
            row.body = m.valueOf().text();
        else if (m.nameIs("sim"))
            row.sim = m.valueOf().text();
    });
    if (row.sim.isEmpty())
        row.sim = QStringLiteral("-1");
    return row;
}

template <class F>
double bestSeconds(F run)
{
    // In seconds, and far above a real round, so the first round replaces it.
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main()
{
    const QString reply = smsTablePull();
    // Made before any timing: the two bare parses read these UTF-8 bytes, while the whole reply
    // path starts from the escaped text in each round. All three MB/s figures divide by this size.
    const QByteArray plain = unescapeAgentText(reply).toUtf8();
    const double megabytes = plain.size() / 1e6;

    // Takes a result from every round, so the parsing cannot be optimised away. With all rows
    // read, three measurements of 7 rounds add up to 1,050,000.
    size_t checksum = 0;
    const double bare = bestSeconds([&] {
        rapidjson::Document document;
        document.Parse(plain.constData(), plain.size());
        checksum += document.Size();
    });
    const double parseOnly = bestSeconds([&] {
        JsonDocument document;
        document.parse(plain);
        checksum += size_t(document.root().size());
    });
    int rows = 0;
    const double full = bestSeconds([&] {
        rows = readElementList<STUTASMSROW>(reply, "_id", smsRow).size();
        checksum += size_t(rows);
    });

    std::printf("SMS table pull: %d rows, %.1f MB of JSON (best of %d rounds)\n", rows, megabytes, rounds);
    std::printf("  RapidJSON bare parse          %8.1f ms  %7.1f MB/s\n", bare * 1e3, megabytes / bare);
    std::printf("  reply reader parse            %8.1f ms  %7.1f MB/s\n", parseOnly * 1e3, megabytes / parseOnly);
    std::printf("  whole reply to rows           %8.1f ms  %7.1f MB/s  %9.0f rows/s\n", full * 1e3,
                megabytes / full, rows / full);
    std::printf("  (checksum %zu)\n", checksum);
    // rows holds the last round's count; any other number of rows makes the bench exit with 1.
    return rows == rowCount ? 0 : 1;
}
