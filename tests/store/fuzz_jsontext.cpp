// Feeds arbitrary text through the JSON text escaping: whatever the text, the escaped form put
// between quotes is strict JSON that reads back as the same text.
#include "store/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString escaped = escapeJsonText(text);
    for (const QChar c : escaped) {
        if (c.unicode() < 0x20)
            std::abort();   // a raw control character is not allowed in a JSON string
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(("[\"" + escaped + "\"]").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.array().at(0).toString() != text)
        std::abort();

    const QString title = escapeGroupTitle(text);
    const QJsonDocument titled = QJsonDocument::fromJson(("[\"" + title + "\"]").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || titled.array().size() != 1)
        std::abort();
    return 0;
}
