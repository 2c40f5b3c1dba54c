/*
 * Joins zlib compression to the link framing. Making a fragment deflates each part and hands the
 * results to ShareFragment; reading lets ReadShareFragment split and decode the text first, then
 * inflates each part under the size limit. A failure at either stage yields no work at all.
 */
#include "document/share_zlib.h"

#include <zlib.h>

#include <array>

#include "document/share_link.h"
#include "task/task_reader.h"

namespace quorvel {

// Inflate gets the same limit for both parts, so a larger task limit would allow task files whose
// links cannot be read back.
static_assert(kMaxTaskFileBytes == kMaxSharedBytes, "a task file and a program file fit the same link");

std::string Deflate(std::string_view bytes) {
    // compressBound covers the worst case, so the buffer cannot be too small. size goes into
    // compress2 as the room available and comes back as the length used.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string compressed(size, '\0');
    const int result = compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                                 reinterpret_cast<const Bytef*>(bytes.data()),
                                 static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    if (result != Z_OK) return {}; // only without memory, and then nothing else works either
    compressed.resize(size);
    return compressed;
}

std::optional<std::string> Inflate(std::string_view compressed, std::size_t limit) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    // inflate only reads its input; the cast is there because next_in may be declared without
    // const.
    stream.next_in  = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string bytes;
    std::array<char, 16 * 1024> chunk{};
    int result       = Z_OK;
    bool beyondLimit = false;
    // Chunk by chunk, so that a stream that inflates without end is stopped at the limit, not held.
    while (result == Z_OK) {
        stream.next_out        = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out       = static_cast<uInt>(chunk.size());
        result                 = inflate(&stream, Z_NO_FLUSH);
        const std::size_t made = chunk.size() - stream.avail_out;
        // bytes never exceeds limit, so this subtraction cannot wrap. With a limit of 20000, a
        // first full chunk of 16384 leaves 3616: a second chunk of 3616 passes, one of 3617 stops
        // the loop.
        beyondLimit            = made > limit - bytes.size();
        if (beyondLimit) break;
        bytes.append(chunk.data(), made);
    }
    // Z_BUF_ERROR: the input ended before the stream did.
    const bool whole = !beyondLimit && result == Z_STREAM_END && stream.avail_in == 0;
    // Runs on success, error and limit alike, since the loop is left only by its condition or
    // break; zlib's state is freed once.
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return bytes;
}

std::string MakeShareFragment(const SharedWork& work) {
    SharedParts parts{Deflate(work.program), std::nullopt};
    if (work.task) parts.task = Deflate(*work.task);
    return ShareFragment(parts);
}

std::optional<SharedWork> ReadSharedWork(std::string_view fragment) {
    const std::optional<SharedParts> parts = ReadShareFragment(fragment);
    if (!parts) return std::nullopt;
    SharedWork work;
    std::optional<std::string> program = Inflate(parts->program, kMaxSharedBytes);
    if (!program) return std::nullopt;
    work.program = std::move(*program);
    // A damaged task fails the whole link, so a program is not returned as if no task had come
    // with it.
    if (parts->task) {
        work.task = Inflate(*parts->task, kMaxSharedBytes);
        if (!work.task) return std::nullopt;
    }
    return work;
}

} // namespace quorvel
