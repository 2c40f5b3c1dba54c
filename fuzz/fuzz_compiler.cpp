// Feeds arbitrary bytes to both line compilers and, split into lines, to the program check.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "language/compiler.h"
#include "language/program_check.h"
#include "language/program_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Both line compilers write into the same command, so the second starts from whatever the
    // first left there.
    quorvel::CompiledCommand c;
    quorvel::CompileProgramLine(bytes, c);
    quorvel::CompileConsoleLine(bytes, c);

    // Kept between inputs, so each check begins with the result of the one before and must not
    // depend on a fresh object.
    static auto program                 = std::make_unique<quorvel::CheckedProgram>();
    const quorvel::ProgramSource source = quorvel::ProgramSource::FromFileBytes(bytes, false);
    const quorvel::CheckMessage message = quorvel::CheckProgram(source.Lines(), *program);
    // The size limit is asserted only for a program that passed.
    if (message.passed &&
        program->imageWordCount > quorvel::kMaxProgramWords)
        __builtin_trap();
    return 0;
}
