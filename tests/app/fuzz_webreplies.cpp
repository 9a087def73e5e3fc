// Feeds arbitrary bodies and report texts through the web replies the main window reads itself:
// the two driver searches never crash and give at most [url, exec] for the market, and every
// reported device has its four fields.
#include "app/webreplies.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const QStringList market = parseMarketDriverReply(body);
    if (!market.isEmpty() && market.size() != 2)
        std::abort();
    parseBackendDriverReply(body);
    backendAccepted(body);
    for (const ReportedDevice &device : reportedDevices(QString::fromUtf8(body))) {
        if (device.productId.contains(QLatin1Char('#')) || device.instanceId.contains(QLatin1Char('$')))
            std::abort();
    }
    return 0;
}
