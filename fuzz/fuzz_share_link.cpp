// Any text as a link's fragment: what is read keeps within the limits, and made into a fragment again
// it reads back the same; nothing else is read at all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/share_link.h"
#include "document/share_zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view fragment(reinterpret_cast<const char*>(data), size);
    const std::optional<quorvel::SharedWork> work = quorvel::ReadSharedWork(fragment);
    if (!work) return 0;
    if (work->program.size() > quorvel::kMaxSharedBytes) __builtin_trap();
    if (work->task && work->task->size() > quorvel::kMaxSharedBytes) __builtin_trap();
    const std::optional<quorvel::SharedWork> again =
        quorvel::ReadSharedWork(quorvel::MakeShareFragment(*work));
    if (!again || again->program != work->program || again->task != work->task) __builtin_trap();
    return 0;
}
