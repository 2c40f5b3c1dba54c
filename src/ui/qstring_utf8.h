// The core's texts are UTF-8 string views; a window shows them as QStrings.
#pragma once

#include <QString>
#include <string_view>

namespace quorvel {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace quorvel
