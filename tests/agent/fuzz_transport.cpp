// Feeds arbitrary bytes, cut into arbitrary reads, through the reply-complete check, the push
// framer, the file escaping and the reply unescaping.
#include "agent/request/agentwire.h"
#include "core/agenttext.h"

#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the read sizes, the rest is the stream.
    const unsigned step = 1u + data[0] % 16u;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QList<QByteArray> reads;
    for (int at = 0; at < stream.size(); at += int(step) + at % 3)
        reads << stream.mid(at, int(step) + at % 3);

    for (bool watchReady : {false, true}) {
        // With a size limit too, so a long input also runs the give-up path.
        const qint64 maxBytes = watchReady ? 256 : 0;
        AgentReplyCheck check(watchReady, maxBytes);
        QByteArray kept;
        for (const QByteArray &read : reads) {
            const AgentReplyCheck::Outcome outcome = check.feed(read);
            if (outcome == AgentReplyCheck::Failed) {
                require(containsAgentError(check.reply()) || check.reply().size() <= read.size());
                break;
            }
            if (outcome == AgentReplyCheck::Ready) {
                require(watchReady);
                kept.clear();
                check.reset();
                continue;
            }
            kept += read;
            if (outcome == AgentReplyCheck::Complete) {
                // A complete reply is every byte received, in order, and holds an end marker.
                require(watchReady || check.reply() == kept);
                require(check.reply().contains("}$") || check.reply().contains("]$")
                        || kept.right(40).contains("}$") || kept.right(40).contains("]$"));
                break;
            }
            if (outcome == AgentReplyCheck::DoneOnly)
                break;
            if (outcome == AgentReplyCheck::TooLarge) {
                require(maxBytes > 0 && check.reply().isEmpty());
                break;
            }
        }
        unescapeAgentText(QString::fromUtf8(check.reply()));
    }

    AgentMessageFramer framer;
    const qint64 maxUnframed = 64;
    for (const QByteArray &read : reads) {
        if (framer.append(read, maxUnframed) != AgentMessageFramer::Appended)
            require(framer.pending().isEmpty());
        for (const QByteArray &message : framer.takeMessages()) {
            // Each message is whole: one "$", at its end, nothing empty.
            require(message.size() >= 2 && message.endsWith('$') && message.count('$') == 1);
            unescapeAgentText(QString::fromUtf8(message));
        }
        require(!framer.pending().contains('$') && framer.pending().size() <= maxUnframed);
    }

    // File bytes escaped for the wire come back exactly through the reply unescaping.
    const QByteArray wire = escapeAgentBytes(stream);
    require(wire.count('$') == 1 && wire.endsWith('$'));
    if (!stream.endsWith("{\"state\":\"done\"}"))
        require(unescapeAgentText(QString::fromLatin1(wire.constData(), wire.size()))
                == QString::fromLatin1(stream.constData(), stream.size()));
    return 0;
}
