// Feeds arbitrary bytes, cut into arbitrary reads, through every stream processor of the bulk
// channel, and checks what they hand out: items paired with the asked ids in order, every id
// accounted for when a stream finishes, table arrays handed on without their "$" and trimmed.
#include "agent/request/bulkstream.h"
#include "core/commandcode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Aborting is how a failed check reaches the fuzzer, which records the input. Unlike assert, it
// also works in builds that define NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks every array a batched pull hands on.
struct CheckingSink : TablePullSink
{
    // The length is tested first, so reading the first and last byte stays within the part. A part
    // that does not begin with "[" is not an error here; it is answered with false.
    bool addPart(char *bytes, size_t length) override
    {
        require(length > 0 && !std::memchr(bytes, '$', length));
        require(bytes[0] != ' ' && bytes[length - 1] != ' ' && bytes[0] != '\n' && bytes[length - 1] != '\n');
        return bytes[0] == '[';
    }
    int finish(const std::function<bool()> &) override { return 0; }
    void abandon() override {}
};

// Collects delivered items for the checks after the loop and drops whatever a processor writes to
// the phone.
struct Peer : BulkStreamPeer
{
    QList<STUSKTRES> items;
    void write(const QByteArray &) override {}
    void deliver(const STUSKTRES &item) override { items << item; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Two bytes are needed for the choices below; the stream itself may be empty.
    if (size < 2)
        return 0;
    // The number of entries must match the 6 in the modulo below.
    static const int codes[] = {
        CommandCode::TRADE_PHONE_ANDROID_BATTERY_QUERY, CommandCode::TRADE_PHONE_ANDROID_GET_SMS,
        CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME,
        CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS,
    };
    // A first byte of 7 gives 7 % 6 = 1, the SMS code.
    const int code = codes[data[0] % 6];
    // Read sizes run from 1 to 16 bytes: 0 gives 1, 15 gives 16 and 16 gives 1 again.
    const unsigned step = 1u + data[1] % 16u;
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const QStringList ids{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

    // A static initialiser runs once per process, so the factory is set before the first processor
    // is created and stays for later inputs.
    static const bool sinkSet = [] {
        setTablePullSinkFactory([](int) { return std::unique_ptr<TablePullSink>(new CheckingSink); });
        return true;
    }();
    (void)sinkSet;
    std::unique_ptr<CProcessSocketData> processor(createBulkProcessor(code));
    Peer peer;
    STUSKTRES result;
    result.code = code;
    result.args = ids;
    // An empty stream skips the loop and keeps this value, so the checks for finished streams do
    // not apply to it.
    int outcome = BulkMore;
    for (int at = 0; at < stream.size(); at += int(step)) {
        outcome = processor->process(peer, stream.mid(at, int(step)), result);
        require(outcome >= BulkFailed && outcome <= BulkFinished);
        // The item is handed out through result itself, so data and reply are emptied before the
        // next read can fill them again.
        if (outcome == BulkItemReady) {
            require(code == CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS);
            require(result.data.startsWith("{\"packageName\":") && result.reply.contains('$'));
            result.data.clear();
            result.reply.clear();
        }
        if (outcome == BulkComplete || outcome == BulkFailed || outcome == BulkFinished)
            break;
    }
    // A stream that stops early may have delivered fewer items, but those must match the ids from
    // the start. Only a finished stream owes all three.
    if (isItemStreamCode(code)) {
        for (int i = 0; i < peer.items.size(); ++i) {
            require(peer.items.at(i).text == ids.at(i));
            require(!peer.items.at(i).reply.contains('$'));
        }
        if (outcome == BulkFinished)
            require(peer.items.size() == ids.size());
    }
    // The arrays went to the sink, so no reply text may be left over.
    if (code == CommandCode::TRADE_PHONE_ANDROID_GET_SMS && outcome == BulkComplete)
        require(result.streamed && result.reply.isEmpty() && (result.storeResult == 0 || result.storeResult == -1));
    return 0;
}
