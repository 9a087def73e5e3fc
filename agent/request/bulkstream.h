// The stream processors of the bulk data channel: given each read of a reply, they decide when a
// reply or one item of a stream is complete. Pure over bytes; the sender feeds them and acts on
// their answer (BulkCheck). Markers are ASCII and looked for in the bytes, each test joining the
// newest read to the end of the one before, so a marker cut by a read is found as if whole.
#pragma once

#include "agent/request/bulkchannel.h"
#include "core/sessionrecords.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

// What a processor may do besides answering: write to the agent, and hand out a finished item
// while the stream goes on.
class BulkStreamPeer
{
public:
    virtual ~BulkStreamPeer();
    virtual void write(const QByteArray &bytes) = 0;
    virtual void deliver(const STUSKTRES &item) = 0;
    // Whether work that waits inside the exchange (for the database, say) may go on waiting:
    // false once the exchange is aborted or out of time.
    virtual bool keepWaiting() const { return true; }
};

// Finds a marker in the newest read joined to the tail of the reads before it; only a match that
// ends inside the newest read counts, so a marker is never found twice.
class MarkerWindow
{
public:
    bool contains(const QByteArray &chunk, const char *marker) const;
    // Remembers the end of the chunk for the next test.
    void advance(const QByteArray &chunk);
    void reset() { m_tail.clear(); }

private:
    QByteArray m_tail;
};

// The agent's error answers: {"state":"error"}$ and {"error":"Exception: ...
bool bulkErrorIn(const MarkerWindow &window, const QByteArray &chunk);

class CProcessSocketData
{
public:
    virtual ~CProcessSocketData();
    // One read of the reply; fills the result record (and may write to the agent or hand out
    // items through the peer). Returns a BulkCheck.
    virtual int process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result) = 0;
    // Bytes of the stream item in progress that the processor holds (or has put in the result),
    // for the sender's size limit on one item; 0 for processors without items.
    virtual qint64 itemBytes() const { return 0; }
    // The reply's bytes that count against the sender's size limit on a reply: what the processor
    // holds (or has put in the result); a table pull counts all it received.
    virtual qint64 heldBytes(const STUSKTRES &result) const { return result.reply.size() + result.data.size(); }
    // The exchange has failed or was aborted: let go of whatever the processor started.
    virtual void abandon() {}

protected:
    MarkerWindow m_window;
};

// The default check of codes without a processor: one message, complete at "}$" or "]$".
//   {"battery":"87","status":"2"}$
class CDefaultReplyCheck : public CProcessSocketData
{
public:
    int process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result) override;
};

// Where a table pull's rows go while they arrive: each array of the stream, then the end.
class TablePullSink
{
public:
    virtual ~TablePullSink();
    // One array as it came between two "$" (escaped agent text, blanks around it trimmed); the
    // bytes may be overwritten, and bytes[length] is writable. False once the pull can no longer be
    // stored whole: the sink has then let go of everything it began.
    virtual bool addPart(char *bytes, size_t length) = 0;
    // The end marker arrived: 0 when every array was stored, -1 when the table was kept as it was.
    virtual int finish(const std::function<bool()> &keepWaiting) = 0;
    // The exchange broke off: nothing of the pull is kept.
    virtual void abandon() = 0;
};
// Makes the sink of a pull's code when its exchange starts (null: the rows are read and dropped).
using TablePullSinkFactory = std::function<std::unique_ptr<TablePullSink>(int code)>;
void setTablePullSinkFactory(TablePullSinkFactory factory);

// The table pulls: rows in one or more arrays, then the end marker. Each array goes to the pull's
// sink as soon as its "$" arrives, so no more than one array is held at a time; the end marker
// completes the exchange with a record that carries the sink's result (STUSKTRES::streamed).
//   [{"_id":"1"},{"_id":"2"}]$[{"_id":"3"}]${"state":"done"}$
// An array the sink refuses fails the pull, but the stream is read to its end marker all the same,
// so the load ends as a stored pull would, with the failure in its result. The whole pull counts
// against the reply limit (heldBytes), though no more than one array is held.
class CProcessData : public CProcessSocketData
{
public:
    explicit CProcessData(std::unique_ptr<TablePullSink> sink = nullptr);
    ~CProcessData() override;
    int process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result) override;
    qint64 heldBytes(const STUSKTRES &result) const override;
    void abandon() override;

private:
    // One array up to its "$"; false when the sink refused it.
    void takePart(char *bytes, size_t length);

    std::unique_ptr<TablePullSink> m_sink;
    std::string m_part;   // the array in progress, reused from one array to the next
    qint64 m_received = 0;   // the pull's bytes so far, for the reply limit
    bool m_refused = false;
};

// The app list: a count item, the PC's go-ahead, then the list.
//   agent: {"total":2}$     PC: {"state":"ready"}$     agent: [{"packageName":"a"},...]$
// A count of 0 is a failure: nothing is queued.
class CProcessApp : public CProcessSocketData
{
public:
    int process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result) override;
    qint64 itemBytes() const override { return m_count.size(); }

private:
    bool m_counted = false;
    QByteArray m_count;   // the count item until its "$" has arrived
    int m_totalAt = -1;   // where the count item starts in m_count, once seen
};

// One app's details: complete at its first "$"; a bare end marker ends the exchange.
class CProcessAppQuery : public CProcessSocketData
{
public:
    int process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result) override;
};

// App icons, in lock-step: a header, the PC's go-ahead, the icon, the go-ahead, the next header...
//   agent: {"packageName":"a","versionCode":"3"}$   PC: {"state":"ready"}$
//   agent: <icon, escaped>$                          PC: {"state":"ready"}$   ...
//   agent: {"state":"success"}$
// Each header and its icon reach the receive side as one item: header in `data`, icon in `reply`.
class CProcessAppIcons : public CProcessSocketData
{
public:
    int process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result) override;
    qint64 itemBytes() const override { return m_itemBytes; }

private:
    bool m_inIcon = false;
    qint64 m_itemBytes = 0;   // header and icon bytes of the item in progress
};

// Byte items back to back, each ended by "$", then "done$"; the PC sends nothing in between.
// Item i belongs to argument i of the request:
//   request {"cmd":"contact_photos","id":"7,9"}$    agent: <photo 7>$<photo 9>$done$
// Each item goes out as soon as its "$" arrives, with its argument in `text` and no `args`; the
// arguments still unpaired stay in the stream's `args`. When the stream ends short, the unpaired
// arguments go out as empty items, so whoever counts the items reaches zero.
class CProcessItemStream : public CProcessSocketData
{
public:
    int process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result) override;
    // Hands out one empty item for each argument still unpaired.
    static void deliverMissing(BulkStreamPeer &peer, STUSKTRES &result);
    // Hands out the next argument's item with result's reply.
    static void deliverNext(BulkStreamPeer &peer, STUSKTRES &result);
    qint64 itemBytes() const override { return m_pending.size(); }

private:
    QByteArray m_pending;   // the start of the next item
    int m_scanned = 0;      // bytes of m_pending already known to hold no "$"
};
class CProcessContactIcons : public CProcessItemStream {};   // 30085 contact photos
class CProcessPhotoNail : public CProcessItemStream {};      // 160007 picture thumbnails

// The processor of a command code (owned by the caller); the default check for the other codes.
CProcessSocketData *createBulkProcessor(int code);
// True for the codes whose streams pair items with the request's arguments.
bool isItemStreamCode(int code);
