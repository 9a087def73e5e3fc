// Feeds arbitrary bytes through the start-up pages' reply reading, and checks that what is built
// for the screens and the agent stays strict JSON whatever the phone sent.
#include "agent/reply/jsonreader.h"
#include "agent/reply/startupreading.h"

#include <cstdint>
#include <cstdlib>

namespace {

// An empty text passes, as it means there was nothing to build. Otherwise the root must be an
// array or object; a bare number or string aborts even though it parses.
void requireJson(const QString &text)
{
    if (text.isEmpty())
        return;
    JsonDocument document;
    if (!document.parse(text) || !(document.root().isArray() || document.root().isObject()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    // Returns names unchanged, so the readers run without a real spelling table.
    const NameSpeller spell = [](const QString &name) { return name; };

    PhoneCommonInfo info;
    readCommonInfo(reply, &info);
    displayModel(info.model, info.manufacturer);
    readGroupId(reply);

    const QList<STUAPPDETAILSINFO> apps = readAppList(reply, spell);
    // An app needs a package name to be listed, and no "?" may remain in its display name.
    for (const STUAPPDETAILSINFO &app : apps) {
        if (app.packageName.isEmpty() || app.appName.contains(QLatin1Char('?')))
            std::abort();
    }
    requireJson(multiUpdateBody(apps));
    readOneApp(reply, spell);
    readIconHeader(reply);
    // Unescaping may shorten the bytes or leave them alone, but never lengthen them.
    if (unescapeIconBytes(QByteArray(reinterpret_cast<const char *>(data), int(size))).size() > int(size))
        std::abort();

    // The same images feed both the JSON for the screens and the request for the agent, so one odd
    // path tests both builders.
    const QList<STUTAIMAGE> images = readImages(reply);
    requireJson(picturesJson(images));
    QStringList paths;
    for (const STUTAIMAGE &image : images)
        paths << image.path;
    // The end marker is not JSON and has to go before the strict parse.
    QString request = picNailRequestText(paths);
    request.chop(1);   // the closing "$"
    requireJson(request);

    readSongs(reply, spell);
    readVideos(reply);
    readMediaPaths(reply);
    return 0;
}
