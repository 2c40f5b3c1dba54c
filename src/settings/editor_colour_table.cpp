// The editor's colours by index, apart from the ini file so that a front end without files (the web
// page) takes the table alone.
#include <array>

#include "settings/settings.h"

namespace quorvel {
namespace {

constexpr std::array<std::uint32_t, 3> kBackgrounds{0x000000, 0x000080, 0xFFFFFF}; // black, navy, white
constexpr std::array<std::uint32_t, 5> kTexts{0x000000, 0xFFFF00, 0x00FFFF, 0x0000FF, 0xFFFFFF};

} // namespace

std::optional<std::uint32_t> EditorColorTable::Background(int index) {
    if (index < 0 || index >= static_cast<int>(kBackgrounds.size())) return std::nullopt;
    return kBackgrounds[static_cast<std::size_t>(index)];
}

std::optional<std::uint32_t> EditorColorTable::Text(int index) {
    if (index < 0 || index >= static_cast<int>(kTexts.size())) return std::nullopt;
    return kTexts[static_cast<std::size_t>(index)];
}

} // namespace quorvel
