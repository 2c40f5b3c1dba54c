// The built-in user documentation: the command help's topics and pages (the first line of a page is
// its title), the console help and the about box's texts, UTF-8, word for word with their blanks.
// Content rather than presentation, so it lives here, below every front end: the desktop's help
// windows and the web page show the same lines from this one table.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace quorvel {

struct HelpTopic {
    int label; // the topic's label number (2 .. 12), which names its page
    std::string_view caption;
};

// The topics in the order the command help lists them; the numbers are not in that order (4 is sound).
inline constexpr std::array<HelpTopic, 11> kHelpTopics{{
    {2, "Основные правила и требования"},
    {3, "объект порт "},
    {5, "объект реле"},
    {4, "объект звук"},
    {8, "команда пауза"},
    {7, "хранилище (  объект сохр_х  )"},
    {6, "арифметика ( переменные А, В )"},
    {9, "ветвление ( метка, переход, возврат )"},
    {10, "проверка условий ( если - тогда )"},
    {11, "объект ключ"},
    {12, "объект кнопка "},
}};

constexpr bool EveryTopicOnce() {
    std::array<bool, 13> seen{};
    for (const HelpTopic& topic : kHelpTopics) {
        if (topic.label < 2 || topic.label > 12 || seen[static_cast<std::size_t>(topic.label)]) return false;
        seen[static_cast<std::size_t>(topic.label)] = true;
    }
    return true;
}
static_assert(EveryTopicOnce(), "kHelpTopics must name each of the pages 2 .. 12 once");

inline constexpr std::string_view kCommandHelpCaption = "Quorvel - Справка Команды";
inline constexpr std::string_view kConsoleHelpCaption = "Справка Консоль";
inline constexpr std::string_view kAboutLink          = "О программе...";

// The about box: its caption, the program's name (word-wrapped), the board model and the version.
inline constexpr std::string_view kAboutCaption = "О программе...";
inline constexpr std::string_view kAboutTitle = "Управляющая программа              \"  Quorvel VX5-20 \"";
inline constexpr std::string_view kAboutModel   = "( плата Quorvel VX5-20 v.2  ) ";
inline constexpr std::string_view kAboutVersion = "Версия 2.0";

std::span<const std::string_view> HelpPage(int label); // empty for a number that has no page
std::span<const std::string_view> ConsoleHelpText();

} // namespace quorvel
