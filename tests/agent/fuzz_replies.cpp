// Feeds arbitrary bytes through the reply unescaping, every reading form and the SMS reply reading.
#include "agent/reply/jsonreader.h"
#include "agent/reply/replyforms.h"
#include "agent/reply/smsreplyreading.h"
#include "core/agenttext.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

struct Row
{
    QString id;
    QString text;
    bool flag = false;
    int number = 0;
};

// Serves both the map and the list reading below, so both forms build their rows alike.
Row fill(const JsonValue &element)
{
    return Row{element.memberText("id"), element.memberText("v"), element.member("f").truthy(),
               element.member("n").toInt32()};
}

// Every value's text, truthiness and integer; a number's text reads back as the same number.
void check(const JsonValue &value, int depth)
{
    // The results are dropped on purpose: the calls only have to survive any kind of value, such
    // as text() on an object.
    value.text();
    value.truthy();
    value.toInt32();
    if (value.isNumber()) {
        // Infinite values are left out. Any finite double must come back exactly equal, so a text
        // with too few digits would abort.
        const double d = value.raw()->GetDouble();
        if (std::isfinite(d) && scriptStringToNumber(scriptNumberText(d)) != d)
            std::abort();
    }
    // Bounds the recursion on deeply nested input. Values at depth 65 are still read above, but
    // their children are not visited.
    if (depth > 64)
        return;
    value.forEachMember([&](const JsonMember &member) {
        member.nameText();
        check(member.valueOf(), depth + 1);
    });
    if (value.isArray())
        value.forEachChild([&](const JsonValue &child) { check(child, depth + 1); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString reply = QString::fromUtf8(bytes);

    // Whatever the reply holds, even nothing, this form gives exactly one entry.
    if (readPassThrough(reply).size() != 1)
        std::abort();
    // The direct byte form and the route through unescaped text must give the same UTF-8 for every
    // input.
    if (agentReplyBytes(reply) != unescapeAgentText(reply).toUtf8())
        std::abort();
    readElementMap<Row>(reply, "id", fill);
    const QList<Row> rows = readElementList<Row>(reply, "id", fill);
    // Elements without a usable id must not reach the list.
    for (const Row &row : rows) {
        if (row.id.isEmpty())
            std::abort();
    }
    readNamedMembers(reply, [](const JsonMember &member) { check(member.valueOf(), 0); });
    readNamedValue(reply, "current");
    readSmsSendReply(reply);
    readSmsImportProgress(reply);
    int total = 0;
    readSmsBackupProgress(reply, total);

    // Parses the bytes without unescaping them first. The result of parse is not tested, so the
    // root must be readable after a failed parse too.
    JsonDocument raw;
    raw.parse(bytes);
    check(raw.root(), 0);
    scriptStringToNumber(reply);
    return 0;
}
