// Feeds arbitrary bytes through the agent text helpers.
#include "core/agenttext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString text = QString::fromUtf8(bytes);
    unescapeAgentText(text);
    removeDollars(bytes);

    // Escaping a message and unescaping it gives the body back. The one exception is the wire
    // format's own: a body that ends in {"state":"done"} becomes the end marker with its terminator.
    if (text.endsWith(QLatin1String("{\"state\":\"done\"}")))
        return 0;
    const QString message = text + QLatin1Char('$');
    const QString escaped = escapeAgentText(message);
    if (escaped.count(QLatin1Char('$')) != 1 || unescapeAgentText(escaped) != text)
        std::abort();
    return 0;
}
