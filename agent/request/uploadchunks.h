// An upload's pieces: read from the file, escaped for the agent and handed to the socket in order,
// read ahead on a thread of their own.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The upload's send loop over any readable device: the next piece of at most chunkSize source
// bytes, escaped ("#" -> "#&", then "$" -> "#@"), until the size given at the start has gone.
class UploadChunker
{
public:
    enum Step { Chunk, End, ReadFailed };
    UploadChunker(QIODevice *source, qint64 size, qint64 chunkSize);
    // Chunk: *escaped holds the next piece, *sourceBytes its length before escaping. End: the whole
    // size has been read ("$" goes next). ReadFailed: the device failed or ended early.
    Step next(QByteArray *escaped, qint64 *sourceBytes);
    qint64 bytesLeft() const { return m_bytesLeft; }

private:
    QIODevice *m_source;
    qint64 m_bytesLeft;
    qint64 m_chunkSize;
    QByteArray m_raw;   // the latest piece as read
};

// The upload's pieces read and escaped on a thread of their own, at most `depth` ahead of the
// socket, so the file's next pieces are ready while the socket writes the last. A full queue is
// topped up again once half of it went, so the two threads wake each other seldom (a wake-up
// costs more than a piece's escaping on a busy or virtual machine). `ready` is called (on the
// reading thread) when a piece comes after take() found none.
class UploadReadAhead
{
public:
    struct Piece
    {
        UploadChunker::Step step = UploadChunker::End;
        QByteArray bytes;
        qint64 sourceBytes = 0;
    };
    UploadReadAhead(UploadChunker *chunker, std::function<void()> ready, int depth = 8);
    ~UploadReadAhead();   // stops reading and waits for the thread
    // The next piece in order; false when none is ready yet. After End or ReadFailed, nothing more.
    bool take(Piece *piece);

private:
    void readPieces();

    UploadChunker *const m_chunker;
    const std::function<void()> m_ready;
    const size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<Piece> m_pieces;
    bool m_stop = false;
    bool m_starved = false;
    bool m_full = false;   // the reader waits until half the queue went
    std::thread m_thread;
};
