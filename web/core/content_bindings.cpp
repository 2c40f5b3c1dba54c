// The page's share of what the desktop keeps below its windows: the built-in help, word for word, and
// the editor's colour table with the settings a first visit starts from, the examples and the program a
// first visit starts with. Read from the same tables the
// desktop's help windows and settings dialog read.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <span>
#include <string>
#include <string_view>

#include "document/examples.h"
#include "language/help_pages.h"
#include "settings/settings.h"

namespace quorvel::web {
namespace {

using emscripten::val;

val Text(std::string_view text) {
    return val(std::string(text));
}

val Lines(std::span<const std::string_view> lines) {
    val array = val::array();
    for (std::string_view line : lines) array.call<void>("push", Text(line));
    return array;
}

// {commandHelp: {caption, aboutLink, topics: [{label, caption, lines}]}, consoleHelp: {caption, lines},
// about: {caption, title, model, version}}: the shape quorvel-check --help-pages prints.
val Help() {
    val topics = val::array();
    for (const HelpTopic& topic : kHelpTopics) {
        val t = val::object();
        t.set("label", topic.label);
        t.set("caption", Text(topic.caption));
        t.set("lines", Lines(HelpPage(topic.label)));
        topics.call<void>("push", t);
    }
    val command = val::object();
    command.set("caption", Text(kCommandHelpCaption));
    command.set("aboutLink", Text(kAboutLink));
    command.set("topics", topics);
    val console = val::object();
    console.set("caption", Text(kConsoleHelpCaption));
    console.set("lines", Lines(ConsoleHelpText()));
    val about = val::object();
    about.set("caption", Text(kAboutCaption));
    about.set("title", Text(kAboutTitle));
    about.set("model", Text(kAboutModel));
    about.set("version", Text(kAboutVersion));
    val help = val::object();
    help.set("commandHelp", command);
    help.set("consoleHelp", console);
    help.set("about", about);
    return help;
}

// {backgrounds: [0xRRGGBB...], texts: [...]}, by colour index.
val EditorColours() {
    val backgrounds = val::array();
    for (int i = 0; const auto rgb = EditorColorTable::Background(i); ++i)
        backgrounds.call<void>("push", static_cast<double>(*rgb));
    val texts = val::array();
    for (int i = 0; const auto rgb = EditorColorTable::Text(i); ++i)
        texts.call<void>("push", static_cast<double>(*rgb));
    val table = val::object();
    table.set("backgrounds", backgrounds);
    table.set("texts", texts);
    return table;
}

// What a first visit starts with: the desktop's first run (its port is the virtual board).
val FirstRunSettings() {
    val settings = val::object();
    settings.set("bgColor", kFirstRunSettings.bgColor);
    settings.set("txtColor", kFirstRunSettings.txtColor);
    settings.set("highlight", kFirstRunSettings.highlight != 0);
    return settings;
}

// [{file, title}]: the example programs in the order a course takes them.
val Examples() {
    val list = val::array();
    for (const ExampleProgram& example : ExamplePrograms()) {
        val e = val::object();
        e.set("file", Text(example.file));
        e.set("title", Text(example.title));
        list.call<void>("push", e);
    }
    return list;
}

// The program a first visit starts with.
std::string Starter() {
    return std::string(StarterProgram());
}

} // namespace

EMSCRIPTEN_BINDINGS(quorvel_content) {
    emscripten::function("examples", &Examples);
    emscripten::function("starterProgram", &Starter);
    emscripten::function("help", &Help);
    emscripten::function("editorColours", &EditorColours);
    emscripten::function("firstRunSettings", &FirstRunSettings);
}

} // namespace quorvel::web
