#include "agent/request/uploadchunks.h"

#include <QtAlgorithms>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

#ifdef __SSE2__
// Bit i set where byte i of the block is "#" or "$".
inline unsigned markerMask(__m128i block)
{
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('#')), _mm_cmpeq_epi8(block, _mm_set1_epi8('$')));
    return unsigned(_mm_movemask_epi8(hits));
}
#endif

// Raw bytes escaped like agent text, without an end: "#" -> "#&", "$" -> "#@", written to `to`,
// which has room for every byte, `spare` markers more and 16 bytes beyond (see below). Returns the
// end of the output, or null when the bytes hold more markers than `spare`.
char *escapeInto(const char *in, int n, char *to, int spare)
{
    int i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, each block stored whole; a marker in it is written over with its
    // pair and the rest of the block stored again one byte further on. Most blocks hold no marker
    // and cost one load and one store; a store may reach 16 bytes past the output, and the last
    // block's second loads stay inside the input.
    for (; i + 32 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        unsigned mask = markerMask(block);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), block);
        int shift = 0;
        while (mask != 0) {
            const int at = int(qCountTrailingZeroBits(mask));
            mask &= mask - 1;
            if (--spare < 0)
                return nullptr;
            to[at + shift] = '#';
            to[at + shift + 1] = in[i + at] == '#' ? '&' : '@';
            ++shift;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at + shift + 1),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + at + 1)));
        }
        to += 16 + shift;
    }
#endif
    for (; i < n; ++i) {
        if (in[i] == '#' || in[i] == '$') {
            if (--spare < 0)
                return nullptr;
            *to++ = '#';
            *to++ = in[i] == '#' ? '&' : '@';
        } else {
            *to++ = in[i];
        }
    }
    return to;
}

// The number of "#" and "$" bytes. Counted in byte lanes, sixteen at a time, and summed every
// 255 blocks, before a lane can overflow (no bit count per block: without the instruction for
// it, that is a library call per sixteen bytes).
int markerCount(const char *in, int n)
{
    int count = 0;
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i dollar = _mm_set1_epi8('$');
    while (i + 16 <= n) {
        __m128i lanes = zero;
        const int stop = qMin(n - 15, i + 255 * 16);
        for (; i < stop; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            // A hit is all ones, -1: subtracting it adds one to the lane.
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(bytes, hash), _mm_cmpeq_epi8(bytes, dollar)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; i < n; ++i)
        count += in[i] == '#' || in[i] == '$';
    return count;
}

} // namespace

UploadChunker::UploadChunker(QIODevice *source, qint64 size, qint64 chunkSize)
    : m_source(source)
    , m_bytesLeft(size)
    , m_chunkSize(chunkSize)
{
}

UploadChunker::Step UploadChunker::next(QByteArray *escaped, qint64 *sourceBytes)
{
    const qint64 wanted = qMin(m_bytesLeft, m_chunkSize);
    if (wanted <= 0)
        return End;
    // Read into a buffer kept from chunk to chunk; only the escaped copy, which the socket keeps
    // until it is written, is new each time.
    m_raw.resize(int(wanted));
    if (m_source->read(m_raw.data(), wanted) != wanted)
        return ReadFailed;
    m_bytesLeft -= wanted;
    *sourceBytes = wanted;
    // Escaped in one pass, into room for the bytes, a few markers more (bytes at random hold one
    // in 128) and the 16 bytes the escaping may write past its end; a piece with more markers than
    // that is counted and escaped again.
    const int n = int(wanted);
    int spare = n / 32 + 64;
    *escaped = QByteArray(n + spare + 16, Qt::Uninitialized);
    char *end = escapeInto(m_raw.constData(), n, escaped->data(), spare);
    if (!end) {
        spare = markerCount(m_raw.constData(), n);
        *escaped = QByteArray(n + spare + 16, Qt::Uninitialized);
        end = escapeInto(m_raw.constData(), n, escaped->data(), spare);
    }
    escaped->resize(int(end - escaped->constData()));
    return Chunk;
}

// ---- Reading ahead

UploadReadAhead::UploadReadAhead(UploadChunker *chunker, std::function<void()> ready, int depth)
    : m_chunker(chunker)
    , m_ready(std::move(ready))
    , m_depth(size_t(qMax(1, depth)))
    , m_thread([this] { readPieces(); })
{
}

UploadReadAhead::~UploadReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_one();
    m_thread.join();
}

bool UploadReadAhead::take(Piece *piece)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pieces.empty()) {
            m_starved = true;
            return false;
        }
        *piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        if (!m_full || m_pieces.size() > m_depth / 2)
            return true;
        m_full = false;
    }
    m_room.notify_one();
    return true;
}

void UploadReadAhead::readPieces()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_pieces.size() >= m_depth) {
                m_full = true;
                m_room.wait(lock, [this] { return m_stop || !m_full; });
            }
            if (m_stop)
                return;
        }
        Piece piece;
        piece.step = m_chunker->next(&piece.bytes, &piece.sourceBytes);
        const bool last = piece.step != UploadChunker::Chunk;
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pieces.push_back(std::move(piece));
            wake = m_starved;
            m_starved = false;
        }
        if (wake)
            m_ready();
        if (last)
            return;
    }
}
