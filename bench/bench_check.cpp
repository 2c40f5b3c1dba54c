// The program check (without the window's pause) over a 1000-line program that uses every family.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "language/program_check.h"
#include "language/program_source.h"

namespace {

const char* const kForms[] = {
    "метка_1:",
    "порт_1 = 01000000",
    "порт_3.5 = вкл",
    "порт = выкл",
    "реле_2 = вкл",
    "ключ_6 = выкл",
    "ключ = сохр_1",
    "звук = соль+",
    "А = А+17",
    "В = В-А",
    "сохр_2 = порт_4",
    "порт_2 = сохр_2",
    "пауза+++",
    "если кн_3==выкл тогда переход метка_1",
    "если А>100 тогда А=0",
    "// комментарий",
    "",
    "возврат",
    "\tпорт_7 = В",
    "переход метка_1",
};

quorvel::ProgramSource MakeProgram(std::size_t lines) {
    std::vector<std::string> program;
    for (std::size_t i = 0; i < lines; ++i) {
        const char* form = kForms[i % std::size(kForms)];
        // One label definition only.
        if (i > 0 && i % std::size(kForms) == 0) form = "пауза";
        program.push_back(form);
    }
    return quorvel::ProgramSource::FromUtf8Lines(program);
}

void BM_CheckThousandLines(benchmark::State& state) {
    const quorvel::ProgramSource source          = MakeProgram(1000);
    const std::vector<quorvel::SourceLine> lines = source.Lines();
    // One result object serves all iterations, so allocating it is not part of the measured time.
    auto program                                 = std::make_unique<quorvel::CheckedProgram>();
    for (auto _ : state) {
        const quorvel::CheckMessage message = quorvel::CheckProgram(lines, *program);
        benchmark::DoNotOptimize(message.text.data());
        // A check that leaves no image words would give a meaningless figure, so the run ends as
        // an error showing the check's own text.
        if (program->imageWordCount == 0) state.SkipWithError(message.text.c_str());
    }
    // The total of lines checked over all iterations; kIsRate divides it by the measured time.
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckThousandLines);

} // namespace

BENCHMARK_MAIN();
