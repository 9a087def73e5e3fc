// The reply check and the push framer, fed byte sequences cut every way a socket may cut them.
#include "agent/request/agentwire.h"

#include <QtTest>

// Feeds lists of byte chunks to AgentReplyCheck, AgentMessageFramer and AgentBackupReader and
// compares what comes out, and checks the wire form that escapeAgentBytes gives a file. A slot
// ending in _data fills a table, and QtTest runs its partner once for each row, which reads the
// columns by name with QFETCH, so names and types must agree in both. The parsers keep bytes from
// one read to the next, so each sequence of reads gets a fresh object. The two enums are declared
// as metatypes so that they can be table columns.
Q_DECLARE_METATYPE(AgentReplyCheck::Outcome)
Q_DECLARE_METATYPE(AgentMessageFramer::AppendResult)

class AgentWireTest : public QObject
{
    Q_OBJECT

private slots:
    void replyCheck_data();
    void replyCheck();
    void everySplitGivesTheWholeOutcome_data();
    void everySplitGivesTheWholeOutcome();
    void readyHandshake_data();
    void readyHandshake();
    void framer_data();
    void framer();
    void framerDropsOnError();
    void framerFindsAnErrorCutAnywhere();
    void framerLimit_data();
    void framerLimit();
    void replyCheckSizeLimit_data();
    void replyCheckSizeLimit();
    void escapeBytes_data();
    void escapeBytes();
    void backupDialogue_data();
    void backupDialogue();
};

using Chunks = QList<QByteArray>;

namespace {
// The copies share one payload through QByteArray's implicit sharing, so 64 chunks of 1024 bytes
// need a single buffer.
Chunks repeated(int times, const QByteArray &chunk)
{
    Chunks chunks;
    for (int i = 0; i < times; ++i)
        chunks << chunk;
    return chunks;
}
} // namespace

// The reply column is what the check holds after the last chunk it was given; chunksUsed counts
// the chunks fed up to the first outcome other than More.
void AgentWireTest::replyCheck_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<AgentReplyCheck::Outcome>("outcome");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("chunksUsed");

    QTest::newRow("object in one read") << Chunks{"{\"a\":1}$"} << AgentReplyCheck::Complete << QByteArray("{\"a\":1}$") << 1;
    QTest::newRow("batch in one read") << Chunks{"[{\"a\":1}]$"} << AgentReplyCheck::Complete << QByteArray("[{\"a\":1}]$") << 1;
    QTest::newRow("suffix split } | $") << Chunks{"{\"a\":1}", "$"} << AgentReplyCheck::Complete << QByteArray("{\"a\":1}$") << 2;
    QTest::newRow("list end split ] | $") << Chunks{"[{\"a\":1}]", "$"} << AgentReplyCheck::Complete << QByteArray("[{\"a\":1}]$") << 2;
    QTest::newRow("three reads") << Chunks{"{\"na", "me\":\"x\"", "}$"} << AgentReplyCheck::Complete << QByteArray("{\"name\":\"x\"}$") << 3;
    QTest::newRow("error marker") << Chunks{"{\"state\":\"error\"}$"} << AgentReplyCheck::Failed << QByteArray("{\"state\":\"error\"}$") << 1;
    // The text also ends in "}$" as a complete reply does, so this row fixes the precedence: the
    // error marker wins.
    QTest::newRow("error with suffix fails") << Chunks{"{\"a\":1}{\"state\":\"error\"}$"} << AgentReplyCheck::Failed
                                             << QByteArray("{\"a\":1}{\"state\":\"error\"}$") << 1;
    QTest::newRow("exception reply") << Chunks{"{\"error\":\"Exception: boom\"}$"} << AgentReplyCheck::Failed
                                     << QByteArray("{\"error\":\"Exception: boom\"}$") << 1;
    // When a marker is found across a cut, the failed reply holds only the last read, not the
    // joined text. Only a marker that arrives whole leaves the full text, as in the rows above.
    QTest::newRow("exception prefix split") << Chunks{"{\"error\":\"Exc", "eption: boom\"}$"} << AgentReplyCheck::Failed
                                            << QByteArray("eption: boom\"}$") << 2;
    QTest::newRow("error marker split") << Chunks{"x{\"state\":\"er", "ror\"}$"} << AgentReplyCheck::Failed
                                        << QByteArray("ror\"}$") << 2;
    QTest::newRow("done only") << Chunks{"{\"state\":\"done\"}$"} << AgentReplyCheck::DoneOnly << QByteArray("{\"state\":\"done\"}$") << 1;
    // Unlike a failure found across a cut, the done message is joined again from both reads.
    QTest::newRow("done only split") << Chunks{"{\"state\":\"do", "ne\"}$"} << AgentReplyCheck::DoneOnly
                                     << QByteArray("{\"state\":\"done\"}$") << 2;
    QTest::newRow("reply then done kept") << Chunks{"{\"a\":1}${\"state\":\"done\"}$"} << AgentReplyCheck::Complete
                                          << QByteArray("{\"a\":1}${\"state\":\"done\"}$") << 1;
    // The second chunk is a done message by itself and ends in "}$", yet with text already held it
    // must give More. Only the third chunk completes the reply, and the bytes in between stay in
    // it.
    QTest::newRow("done does not count as suffix") << Chunks{"{\"a\":", "{\"state\":\"done\"}$", "1}$"}
                                                   << AgentReplyCheck::Complete
                                                   << QByteArray("{\"a\":{\"state\":\"done\"}$1}$") << 3;
    // On the wire "#@" stands for a "$" in the data, so the first chunk has an escaped dollar next
    // to a brace but no real ending. Unescaping before the search would upset this.
    QTest::newRow("dollar inside escaped text is not a marker") << Chunks{"{\"a\":\"#@}\"", "}$"} << AgentReplyCheck::Complete
                                                              << QByteArray("{\"a\":\"#@}\"}$") << 2;
    // The chunks run out before an ending arrives, so the outcome is still More and the partial
    // text stays held.
    QTest::newRow("incomplete") << Chunks{"{\"a\":1"} << AgentReplyCheck::More << QByteArray("{\"a\":1") << 1;
    // The three bytes e6 9d 8e form one character, cut after the second. Decoding each read on its
    // own would damage it, so the check has to join bytes.
    QTest::newRow("utf8 character split keeps bytes")
        << Chunks{QByteArray("{\"n\":\"\xe6\x9d"), QByteArray("\x8e\"}$")} << AgentReplyCheck::Complete
        << QByteArray("{\"n\":\"\xe6\x9d\x8e\"}$") << 2;
}

void AgentWireTest::replyCheck()
{
    QFETCH(Chunks, chunks);
    QFETCH(AgentReplyCheck::Outcome, outcome);
    QFETCH(QByteArray, reply);
    QFETCH(int, chunksUsed);

    AgentReplyCheck check;
    AgentReplyCheck::Outcome last = AgentReplyCheck::More;
    int used = 0;
    // Stops at the first outcome other than More, so comparing the count below also catches a
    // check that decides one read too early or too late.
    for (const QByteArray &chunk : chunks) {
        ++used;
        last = check.feed(chunk);
        if (last != AgentReplyCheck::More)
            break;
    }
    QCOMPARE(last, outcome);
    QCOMPARE(check.reply(), reply);
    QCOMPARE(used, chunksUsed);
}

void AgentWireTest::everySplitGivesTheWholeOutcome_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<AgentReplyCheck::Outcome>("outcome");
    QTest::newRow("object") << QByteArray("{\"id\":\"12\",\"name\":\"#&x#@\"}$") << AgentReplyCheck::Complete;
    QTest::newRow("batch") << QByteArray("[{\"a\":1},{\"b\":2}]$") << AgentReplyCheck::Complete;
    QTest::newRow("reply with done") << QByteArray("{\"a\":1}${\"state\":\"done\"}$") << AgentReplyCheck::Complete;
    QTest::newRow("error") << QByteArray("{\"state\":\"error\"}$") << AgentReplyCheck::Failed;
    QTest::newRow("exception") << QByteArray("{\"error\":\"Exception: x\"}$") << AgentReplyCheck::Failed;
    QTest::newRow("done") << QByteArray("{\"state\":\"done\"}$") << AgentReplyCheck::DoneOnly;
}

// Cut in two at every byte, and byte by byte: the outcome never changes, and a completed reply
// always holds exactly the bytes sent.
void AgentWireTest::everySplitGivesTheWholeOutcome()
{
    QFETCH(QByteArray, wire);
    QFETCH(AgentReplyCheck::Outcome, outcome);

    // For the 17 bytes of the done row this makes 16 cuts in two plus one list of single bytes.
    // Starting at 1 and stopping before the size keeps both parts non-empty.
    QList<Chunks> cuts;
    for (int at = 1; at < wire.size(); ++at)
        cuts << Chunks{wire.left(at), wire.mid(at)};
    Chunks bytes;
    for (char c : wire)
        bytes << QByteArray(1, c);
    cuts << bytes;

    for (const Chunks &chunks : qAsConst(cuts)) {
        AgentReplyCheck check;
        AgentReplyCheck::Outcome last = AgentReplyCheck::More;
        // Holds just the bytes given before the loop stopped. In the "reply with done" row a cut
        // after byte 8 already completes the reply, so comparing with the whole wire would fail
        // there.
        QByteArray fed;
        for (const QByteArray &chunk : chunks) {
            fed += chunk;
            last = check.feed(chunk);
            if (last != AgentReplyCheck::More)
                break;
        }
        QCOMPARE(last, outcome);
        // A failed reply is not compared, because what it holds depends on where the marker was
        // cut.
        if (outcome == AgentReplyCheck::Complete)
            QCOMPARE(check.reply(), fed);
    }
}

// Has one expected outcome for each chunk, kept as int, so the order of the answers is tested and
// not just the last one.
void AgentWireTest::readyHandshake_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QList<int>>("outcomes");
    QTest::addColumn<QByteArray>("reply");

    const int more = AgentReplyCheck::More, ready = AgentReplyCheck::Ready, complete = AgentReplyCheck::Complete,
              failed = AgentReplyCheck::Failed;
    QTest::newRow("ready then reply") << Chunks{"{\"state\":\"ready\"}$", "{\"id\":\"5\"}$"}
                                      << QList<int>{ready, complete} << QByteArray("{\"id\":\"5\"}$");
    // Ready is reported at the closing brace, before the "$" has come. The late "$" must then give
    // More and not pass for an ending.
    QTest::newRow("ready split before its dollar") << Chunks{"{\"state\":\"ready\"}", "$", "{\"id\":\"5\"}$"}
                                                   << QList<int>{ready, more, complete} << QByteArray("{\"id\":\"5\"}$");
    QTest::newRow("ready split inside") << Chunks{"{\"state\":\"re", "ady\"}$", "{\"id\":\"5\"}$"}
                                        << QList<int>{more, ready, complete} << QByteArray("{\"id\":\"5\"}$");
    QTest::newRow("error instead of ready") << Chunks{"{\"state\":\"error\"}$"} << QList<int>{failed}
                                            << QByteArray("{\"state\":\"error\"}$");
}

void AgentWireTest::readyHandshake()
{
    QFETCH(Chunks, chunks);
    QFETCH(QList<int>, outcomes);
    QFETCH(QByteArray, reply);
    AgentReplyCheck check(true);
    QList<int> seen;
    // There is no break here: after Ready the same object goes on to check the reply itself.
    for (const QByteArray &chunk : chunks)
        seen << check.feed(chunk);
    QCOMPARE(seen, outcomes);
    // Compares only the end, which leaves room for bytes ahead of the reply, such as the late "$"
    // of the split row.
    QCOMPARE(check.reply().endsWith(reply), true);
    QVERIFY(!check.reply().contains("ready"));
}

// The rest column is what stays pending once every finished message has been taken.
void AgentWireTest::framer_data()
{
    QTest::addColumn<Chunks>("reads");
    QTest::addColumn<Chunks>("messages");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("two and a half") << Chunks{"{\"flag\":7}${\"flag\":8}${\"fl"} << Chunks{"{\"flag\":7}$", "{\"flag\":8}$"}
                                    << QByteArray("{\"fl");
    // The first read leaves {"fl pending after its message is taken; the second read must be
    // joined to it to give the flag 8 message.
    QTest::newRow("half completed") << Chunks{"{\"flag\":7}${\"fl", "ag\":8}$"} << Chunks{"{\"flag\":7}$", "{\"flag\":8}$"}
                                    << QByteArray();
    // Two bare "$" would frame two messages with no content. Neither is handed out, and nothing of
    // them stays pending.
    QTest::newRow("empty messages dropped") << Chunks{"$$", "{\"flag\":6}$"} << Chunks{"{\"flag\":6}$"} << QByteArray();
    QTest::newRow("utf8 split") << Chunks{QByteArray("{\"n\":\"\xe6"), QByteArray("\x9d\x8e\"}$")}
                                << Chunks{QByteArray("{\"n\":\"\xe6\x9d\x8e\"}$")} << QByteArray();
}

void AgentWireTest::framer()
{
    QFETCH(Chunks, reads);
    QFETCH(Chunks, messages);
    QFETCH(QByteArray, rest);
    AgentMessageFramer framer;
    Chunks got;
    for (const QByteArray &read : reads) {
        // Messages are taken after each read, so this also shows that taking them leaves an
        // unfinished one in place for the next append.
        QCOMPARE(framer.append(read), AgentMessageFramer::Appended);
        got += framer.takeMessages();
    }
    QCOMPARE(got, messages);
    QCOMPARE(framer.pending(), rest);
}

void AgentWireTest::framerDropsOnError()
{
    // An error marker anywhere in the buffered text throws the whole buffer away.
    AgentMessageFramer framer;
    QCOMPARE(framer.append("{\"flag\":7"), AgentMessageFramer::Appended);
    // The buffer now reads {"flag":7}{"error":"Exception: x"}$, and the part from the earlier,
    // accepted read is dropped with the rest.
    QCOMPARE(framer.append("}{\"error\":\"Exception: x\"}$"), AgentMessageFramer::AgentError);
    QVERIFY(framer.pending().isEmpty());
    QVERIFY(framer.takeMessages().isEmpty());

    AgentMessageFramer split;
    QCOMPARE(split.append("{\"state\":\"er"), AgentMessageFramer::Appended);
    QCOMPARE(split.append("ror\"}$"), AgentMessageFramer::AgentError);
    QVERIFY(split.pending().isEmpty());
    QVERIFY(split.takeMessages().isEmpty());
}

// Each append looks at its own bytes and the few before them: a marker is still found wherever
// the reads cut it, also behind a long unframed run and behind messages not taken yet.
void AgentWireTest::framerFindsAnErrorCutAnywhere()
{
    // Each as much as makes it an error.
    const QList<QByteArray> markers{"{\"state\":\"error\"}$", "{\"error\":\"Exception:"};
    for (const QByteArray &marker : markers) {
        for (const QByteArray &before : {QByteArray(), QByteArray(5000, 'a'), QByteArray("{\"flag\":1}$zz")}) {
            // The cut stays below the marker's size, so the first append never holds all of it and
            // must succeed. At the last cut of the state marker only its "$" is missing, and even
            // that is not yet an error.
            for (int cut = 1; cut < marker.size(); ++cut) {
                AgentMessageFramer framer;
                QCOMPARE(framer.append(before + marker.left(cut)), AgentMessageFramer::Appended);
                QCOMPARE(framer.append(marker.mid(cut)), AgentMessageFramer::AgentError);
                QVERIFY(framer.pending().isEmpty());
                // With the third prefix a whole flag 1 message was waiting to be taken; the error
                // discards that too.
                QVERIFY(framer.takeMessages().isEmpty());
            }
        }
    }
}

void AgentWireTest::framerLimit_data()
{
    QTest::addColumn<Chunks>("reads");
    QTest::addColumn<qint64>("maxUnframed");
    QTest::addColumn<AgentMessageFramer::AppendResult>("last");
    QTest::addColumn<Chunks>("messages");

    // This is 60 bytes long, well above the limit of 16 used in the first three rows.
    const QByteArray message = "{\"flag\":7,\"pad\":\"" + QByteArray(40, 'p') + "\"}$";
    // Four messages, 240 bytes, are held under a limit of 16 because each one is closed by its
    // "$".
    QTest::newRow("whole messages never count") << Chunks{message + message, message, message} << qint64(16)
                                                << AgentMessageFramer::Appended
                                                << Chunks{message, message, message, message};
    // The unframed rest grows from 10 to 16 bytes; reaching the limit exactly is still allowed.
    QTest::newRow("unframed up to the limit") << Chunks{message + QByteArray(10, 'x'), QByteArray(6, 'x')} << qint64(16)
                                              << AgentMessageFramer::Appended << Chunks{message};
    // Here the rest comes to 10 + 7 = 17 bytes. The overflow also drops the whole message received
    // before it.
    QTest::newRow("one byte beyond") << Chunks{message + QByteArray(10, 'x'), QByteArray(7, 'x')} << qint64(16)
                                     << AgentMessageFramer::Overflow << Chunks();
    // 32 reads fill the 32768 bytes exactly, so the 33rd is the first one beyond the limit.
    QTest::newRow("endless in small reads") << repeated(64, QByteArray(1024, 'a')) << qint64(32 * 1024)
                                            << AgentMessageFramer::Overflow << Chunks();
    // A limit of 0 switches the check off: all 65536 bytes are accepted, and without a "$" they
    // give no message.
    QTest::newRow("no limit") << repeated(64, QByteArray(1024, 'a')) << qint64(0) << AgentMessageFramer::Appended
                              << Chunks();
}

// Messages are taken only at the end, so the framer holds whole messages and an unframed rest at once.
void AgentWireTest::framerLimit()
{
    QFETCH(Chunks, reads);
    QFETCH(qint64, maxUnframed);
    QFETCH(AgentMessageFramer::AppendResult, last);
    QFETCH(Chunks, messages);

    AgentMessageFramer framer;
    AgentMessageFramer::AppendResult result = AgentMessageFramer::Appended;
    for (const QByteArray &read : reads) {
        result = framer.append(read, maxUnframed);
        if (result != AgentMessageFramer::Appended)
            break;
    }
    QCOMPARE(result, last);
    // Taking the messages first leaves just the unframed rest, which is what the size check below
    // is about. That check is skipped for a limit of 0.
    QCOMPARE(framer.takeMessages(), messages);
    if (result == AgentMessageFramer::Overflow)
        QVERIFY(framer.pending().isEmpty());
    else if (maxUnframed > 0)
        QVERIFY(framer.pending().size() <= maxUnframed);
}

void AgentWireTest::replyCheckSizeLimit_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<AgentReplyCheck::Outcome>("outcome");

    // The reads add up to 2 MiB against a limit of 1 MiB, with no ending or marker among them.
    QTest::newRow("endless reply") << repeated(32, QByteArray(64 * 1024, 'a')) << qint64(1 << 20)
                                   << AgentReplyCheck::TooLarge;
    // 1011 bytes in all.
    QTest::newRow("complete at the limit") << Chunks{"[{\"a\":\"" + QByteArray(1000, 'x'), "\"}]$"} << qint64(1011)
                                           << AgentReplyCheck::Complete;
    // The first read holds 1007 bytes and fits. The second brings both the ending and the total of
    // 1011, and the limit takes precedence over completion.
    QTest::newRow("complete one byte beyond") << Chunks{"[{\"a\":\"" + QByteArray(1000, 'x'), "\"}]$"} << qint64(1010)
                                              << AgentReplyCheck::TooLarge;
    // 90 + 18 = 108 bytes exceed the limit of 100, but the error marker is reported ahead of the
    // size.
    QTest::newRow("an error that crosses the limit stays an error")
        << Chunks{QByteArray(90, 'a') + "{\"state\":\"error\"}$"} << qint64(100) << AgentReplyCheck::Failed;
}

void AgentWireTest::replyCheckSizeLimit()
{
    QFETCH(Chunks, chunks);
    QFETCH(qint64, maxBytes);
    QFETCH(AgentReplyCheck::Outcome, outcome);

    // No row contains a ready message, so watching for one must not change how the limit works.
    for (bool watchReady : {false, true}) {
        AgentReplyCheck check(watchReady, maxBytes);
        AgentReplyCheck::Outcome last = AgentReplyCheck::More;
        for (const QByteArray &chunk : chunks) {
            last = check.feed(chunk);
            if (last != AgentReplyCheck::More)
                break;
        }
        QCOMPARE(last, outcome);
        if (outcome == AgentReplyCheck::TooLarge)
            QVERIFY(check.reply().isEmpty());   // nothing of it is held any more
    }
}

// In the data "$" becomes "#@" and "#" becomes "#&"; one bare "$" is then added as the end mark.
void AgentWireTest::escapeBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("empty file") << QByteArray() << QByteArray("$");
    QTest::newRow("dollar") << QByteArray("a$b") << QByteArray("a#@b$");
    // If "#" were left alone, these two bytes would look the same on the wire as an escaped "$".
    QTest::newRow("hash before at") << QByteArray("#@") << QByteArray("#&@$");
    // The lengths are given because the data starts with a zero byte, where the plain constructor
    // would stop.
    QTest::newRow("binary") << QByteArray("\x00\xff#$", 4) << QByteArray("\x00\xff#&#@$", 7);
}

void AgentWireTest::escapeBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, wire);
    QCOMPARE(escapeAgentBytes(file), wire);
}

namespace {
// The steps of a backup dialogue as one line each: "P <message>", "E", "D <bytes>", "F".
QStringList backupSteps(const Chunks &chunks, qint64 maxBytes = 0)
{
    AgentBackupReader reader(maxBytes);
    QStringList steps;
    // Reading goes on after "D" and "F", so an event that wrongly followed either would show up as
    // an extra step.
    for (const QByteArray &chunk : chunks) {
        // One read can hold several events: the whole dialogue fed at once gives all five steps
        // from a single call.
        for (const AgentBackupReader::Event &event : reader.feed(chunk)) {
            switch (event.step) {
            case AgentBackupReader::Progress: steps << "P " + QString::fromUtf8(event.message); break;
            case AgentBackupReader::EndReport: steps << QStringLiteral("E"); break;
            case AgentBackupReader::Data: steps << "D " + QString::fromUtf8(event.message); break;
            case AgentBackupReader::Failed: steps << QStringLiteral("F"); break;
            }
        }
    }
    return steps;
}
} // namespace

void AgentWireTest::backupDialogue_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<qint64>("maxBytes");

    // The agent's side of an SMS backup as it goes over the wire; the records speak of "current"
    // and "total" themselves and hold escaped "#" and "$".
    const QByteArray data = R"([{"body":"{\"current\":5} #&1 #@2","date":"1"},{"body":"total -1","date":"2"}]$)";
    // The report with current -1 ends the progress part. It appears as "E" in the steps and not as
    // another "P".
    const QByteArray dialogue = R"({"total":2}${"current":1}${"current":2}${"current":-1}$)" + data;
    const QStringList whole{R"(P {"total":2}$)", R"(P {"current":1}$)", R"(P {"current":2}$)", "E",
                            "D " + QString::fromUtf8(data)};
    QTest::newRow("messages and calls") << dialogue << whole << qint64(0);
    QTest::newRow("nothing after the data counts") << dialogue + R"({"current":3}$)" << whole << qint64(0);
    // An empty list is still delivered as data, so a backup of nothing ends with "D" and not with
    // a failure.
    QTest::newRow("empty backup") << QByteArray(R"({"total":0}${"current":-1}$[]$)")
                                  << QStringList{R"(P {"total":0}$)", "E", "D []$"} << qint64(0);
    QTest::newRow("error instead of the data")
        << QByteArray(R"({"total":2}${"current":-1}${"state":"error"}$)")
        << QStringList{R"(P {"total":2}$)", "E", "F"} << qint64(0);
    QTest::newRow("exception amid the reports")
        << QByteArray(R"({"total":2}${"error":"Exception: gone"}$)") << QStringList{R"(P {"total":2}$)", "F"} << qint64(0);
    // The done message is neither a report nor data, so the reader fails, and the data behind it
    // gives no step.
    QTest::newRow("a stray message before the end report")
        << QByteArray(R"({"total":2}${"state":"done"}$[{"body":"a"}]$)") << QStringList{R"(P {"total":2}$)", "F"}
        << qint64(0);
    // A list that comes before the end report is a failure, even though it is complete.
    QTest::newRow("data without end report") << QByteArray(R"({"total":1}$[{"body":"a"}]$)")
                                             << QStringList{R"(P {"total":1}$)", "F"} << qint64(0);
    // The data has 79 bytes and the limit is 77. The reports still come through, and "F" takes the
    // place of "D".
    QTest::newRow("data beyond the limit") << dialogue << QStringList{R"(P {"total":2}$)", R"(P {"current":1}$)",
                                                                      R"(P {"current":2}$)", "E", "F"}
                                           << qint64(data.size() - 2);
}

// A recorded dialogue cut in two at every byte, in three at every pair of places, and byte by byte:
// the steps are always those of the whole bytes.
void AgentWireTest::backupDialogue()
{
    QFETCH(QByteArray, wire);
    QFETCH(QStringList, steps);
    QFETCH(qint64, maxBytes);

    QCOMPARE(backupSteps(Chunks{wire}, maxBytes), steps);
    Chunks bytes;
    for (char c : wire)
        bytes << QByteArray(1, c);
    QCOMPARE(backupSteps(bytes, maxBytes), steps);
    for (int first = 1; first < wire.size(); ++first) {
        QCOMPARE(backupSteps(Chunks{wire.left(first), wire.mid(first)}, maxBytes), steps);
        for (int second = first + 1; second < wire.size(); ++second) {
            // The second argument of mid is a length: cuts at 3 and 5 give a middle part of bytes
            // 3 and 4.
            const Chunks three{wire.left(first), wire.mid(first, second - first), wire.mid(second)};
            // The 134 bytes of the full dialogue have 8778 such pairs. The failure text names both
            // places, so a bad cut can be repeated alone.
            if (backupSteps(three, maxBytes) != steps)
                QFAIL(qPrintable(QStringLiteral("cut at %1 and %2").arg(first).arg(second)));
        }
    }
}

// The parsers are called directly and need no windows, so an application object without GUI is
// enough.
QTEST_GUILESS_MAIN(AgentWireTest)
#include "tst_agentwire.moc"
