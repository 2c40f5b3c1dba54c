// What the window and the page say about a link that carries the program (document/share_link.h).
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kShareCaption = "Поделиться";
inline constexpr std::string_view kShareHint = "поделиться ссылкой на программу";
inline constexpr std::string_view kShareCopied = "Ссылка на программу скопирована в буфер обмена.";
inline constexpr std::string_view kShareCopiedWithTask =
    "Ссылка на программу и задание скопирована в буфер обмена.";
// The clipboard refused: the link is shown for the pupil to copy.
inline constexpr std::string_view kShareNotCopied = "Ссылку не удалось скопировать. Скопируйте её сами:";
// The program cannot go into a link as Save would write it.
inline constexpr std::string_view kShareTooLarge = "Программа слишком велика для ссылки.";

// The window's hint while it has no page to link to: where its address is set.
inline std::string ShareNeedsAddress(std::string_view iniPath) {
    return std::string(kShareHint) + " — нужен адрес страницы: ADDRESS в разделе [WEB] файла " +
           std::string(iniPath);
}

} // namespace quorvel
