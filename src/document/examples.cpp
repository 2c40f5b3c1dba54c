/*
 * Holds the table of example programs and the starter text as compile-time constants, so the views
 * and spans handed out stay valid for the whole run. To open an example, a caller picks an entry
 * from the table, derives the folder from the resource directory and gives both to the reader,
 * which joins them into one path.
 */
#include "document/examples.h"

#include <array>

namespace quorvel {
namespace {

// One idea each, every one building on those before it; the traffic light puts them together.
constexpr std::array<ExampleProgram, 10> kExamples{{
    {"01_porty.txt", "Порты: включить и выключить"},
    {"02_migalka.txt", "Мигалка: порт и паузы"},
    {"03_perehody.txt", "Метки и переходы"},
    {"04_ogon.txt", "Бегущий огонь"},
    {"05_knopki.txt", "Кнопки: если ... тогда"},
    {"06_schet.txt", "Счётчики А и В"},
    {"07_rele.txt", "Реле и ключи"},
    {"08_melodiya.txt", "Ноты и мелодия"},
    {"09_sohr.txt", "Сохранение: сохр_1 и сохр_2"},
    {"10_svetofor.txt", "Светофор"},
}};

// Adjacent literals join into one text, so each needs its own \n or two program lines would run
// together.
constexpr std::string_view kStarterProgram = "// Первая программа: мигают лампы порта 1.\n"
                                             "// Её можно менять и запускать снова.\n"
                                             "метка_1:          // отсюда - повтор\n"
                                             "порт_1 = вкл      // зажечь лампы порта 1\n"
                                             "пауза+++++        // ждать 0,5 секунды\n"
                                             "порт_1 = выкл     // погасить их\n"
                                             "пауза+++++        // ещё 0,5 секунды\n"
                                             "переход метка_1   // и снова, без конца\n";

} // namespace

std::string_view StarterProgram() {
    return kStarterProgram;
}

std::span<const ExampleProgram> ExamplePrograms() {
    return kExamples;
}

// resourceDirectory must end with '/', since nothing is put between: "/opt/q/" gives
// "/opt/q/examples/", while "/opt/q" would give "/opt/qexamples/".
std::string ExamplesDirectory(const std::string& resourceDirectory) {
    return resourceDirectory + "examples/";
}

ProgramFileRead ReadExample(const std::string& examplesDirectory, const ExampleProgram& example) {
    return ReadProgramFile(examplesDirectory + std::string(example.file), FileEncoding::Detect);
}

} // namespace quorvel
