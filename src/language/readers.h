// The family readers and the conventions they share. Internal to the compiler.
//
// Every reader has one shape: it takes the cursor at the first letter of its keyword (index 0) and
// the caller's result; it returns ceNone on success (command or label set) and its error code on
// failure (command 0, error set to the same code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "language/compiled_command.h"
#include "language/line_text.h"

namespace quorvel {

using Reader = CompileError (*)(Cursor at, CompiledCommand& result);

inline constexpr unsigned char kBlank = ' ';
inline constexpr unsigned char kTab   = '\t';

// A number of up to three digits after one optional blank; -1 when there is none. length: the
// characters read, blank included.
std::int16_t ReadNumber(Cursor at, std::size_t* length = nullptr);

// Dispatchers: set error to 3 (program) or 4 (console), then run the reader the table chooses.
CompileError DispatchProgramKeyword(Cursor start, CompiledCommand& result);
CompileError DispatchConsoleKeyword(Cursor start, CompiledCommand& result);

// Shared conventions.
// Equals step at index: one optional blank, '=', one optional blank. Moves index to the operand.
bool EqualsStep(Cursor at, std::size_t& index);
enum class OnOff { On, Off, Neither };
// "вкл"/"ВКЛ" or "выкл"/"ВЫКЛ" at the cursor, with the length of the word read.
OnOff ReadOnOff(Cursor at, std::size_t* length = nullptr);

// The restore operation named by "сохр_1" / "сохр_2" at the cursor; 0 when neither stands there.
std::uint8_t RestoreOperation(Cursor at);

// end: the cursor just past the last character the command was read from.
CompileError Succeed(CompiledCommand& result, CommandWord word, Cursor end);
CompileError Fail(CompiledCommand& result, CompileError error);

// Output objects.
CompileError ReadAllPortsCommand(Cursor at, CompiledCommand& result);
CompileError ReadPortBitCommand(Cursor at, CompiledCommand& result);
CompileError ReadPortCommand(Cursor at, CompiledCommand& result);
CompileError ReadRelayCommand(Cursor at, CompiledCommand& result);
CompileError ReadRelaysRestore(Cursor at, CompiledCommand& result);
CompileError ReadKeyCommand(Cursor at, CompiledCommand& result);
CompileError ReadKeysRestore(Cursor at, CompiledCommand& result);
CompileError ReadSoundCommand(Cursor at, CompiledCommand& result);
CompileError ReadEepromCommand(Cursor at, CompiledCommand& result);

// Data, timing and flow.
CompileError ReadVarACommand(Cursor at, CompiledCommand& result);
CompileError ReadVarBCommand(Cursor at, CompiledCommand& result);
CompileError ReadSaveCommand(Cursor at, CompiledCommand& result);
CompileError ReadPauseCommand(Cursor at, CompiledCommand& result);
CompileError ReadLabelCommand(Cursor at, CompiledCommand& result);
CompileError ReadJumpCommand(Cursor at, CompiledCommand& result);
CompileError ReadReturnCommand(Cursor at, CompiledCommand& result);
CompileError ReadCondition(Cursor at, CompiledCommand& result);
CompileError ReadButtonCondition(Cursor at, CompiledCommand& result);
CompileError ReadVarACondition(Cursor at, CompiledCommand& result);
CompileError ReadVarBCondition(Cursor at, CompiledCommand& result);

} // namespace quorvel
