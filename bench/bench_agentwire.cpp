// Reading a long stream without an end, as an agent that never ends its message sends it: the push
// framer and a photo stream's processor, fed 32 MiB in 4 KiB reads. Each byte should be looked at
// once, so the rate stays that of a copy however long the stream grows.
#include "agent/request/agentwire.h"
#include "agent/request/bulkstream.h"
#include "core/commandcode.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int readSize = 4096;
constexpr qint64 streamBytes = qint64(32) << 20;

struct NoPeer : BulkStreamPeer
{
    void write(const QByteArray &) override {}
    void deliver(const STUSKTRES &) override {}
};

void report(const char *what, qint64 ms)
{
    const double seconds = qMax<qint64>(ms, 1) / 1000.0;
    std::printf("%-34s %8lld ms  %8.1f MiB/s\n", what, static_cast<long long>(ms), (streamBytes >> 20) / seconds);
}

} // namespace

int main()
{
    const QByteArray read(readSize, 'a');
    QElapsedTimer timer;

    AgentMessageFramer framer;
    timer.start();
    for (qint64 fed = 0; fed < streamBytes; fed += readSize) {
        framer.append(read);
        framer.takeMessages();
    }
    report("push framer, no message end", timer.elapsed());

    std::unique_ptr<CProcessSocketData> photos(createBulkProcessor(CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS));
    NoPeer peer;
    STUSKTRES result;
    result.args << QStringLiteral("7");
    timer.restart();
    for (qint64 fed = 0; fed < streamBytes; fed += readSize)
        photos->process(peer, read, result);
    report("contact photo, no item end", timer.elapsed());

    AgentReplyCheck check;
    timer.restart();
    for (qint64 fed = 0; fed < streamBytes; fed += readSize)
        check.feed(read);
    report("reply check, no reply end", timer.elapsed());
    return 0;
}
