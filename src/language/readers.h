// The family readers and the conventions they share. Internal to the compiler.
//
// Every reader has one shape: it takes the cursor at the first letter of its keyword (index 0) and
// the caller's result; it returns 0 on success (command or label set, error 0) and non-zero on failure
// (command 0, error set to its code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "language/compiled_command.h"
#include "language/line_text.h"

namespace quorvel {

using Reader = int (*)(Cursor at, CompiledCommand& result);

std::int16_t ReadNumber(Cursor at);

// Dispatchers: set error to 3 (program) or 4 (console), then run the reader the table chooses.
int DispatchProgramKeyword(Cursor start, CompiledCommand& result);
int DispatchConsoleKeyword(Cursor start, CompiledCommand& result);

// Shared conventions.
// Equals step at index: one optional blank, '=', one optional blank. Moves index to the operand.
bool EqualsStep(Cursor at, std::size_t& index);
enum class OnOff { On, Off, Neither };
// "вкл"/"ВКЛ" or "выкл"/"ВЫКЛ" at the cursor, with the length of the word read.
OnOff ReadOnOff(Cursor at, std::size_t* length = nullptr);

// The restore operation named by "сохр_1" / "сохр_2" at the cursor; 0 when neither stands there.
std::uint8_t RestoreOperation(Cursor at);

int Succeed(CompiledCommand& result, CommandWord word);
int Fail(CompiledCommand& result, CompileError error);

// Output objects.
int ReadAllPortsCommand(Cursor at, CompiledCommand& result);
int ReadPortBitCommand(Cursor at, CompiledCommand& result);
int ReadPortCommand(Cursor at, CompiledCommand& result);
int ReadRelayCommand(Cursor at, CompiledCommand& result);
int ReadRelaysRestore(Cursor at, CompiledCommand& result);
int ReadKeyCommand(Cursor at, CompiledCommand& result);
int ReadKeysRestore(Cursor at, CompiledCommand& result);
int ReadSoundCommand(Cursor at, CompiledCommand& result);
int ReadEepromCommand(Cursor at, CompiledCommand& result);

// Data, timing and flow.
int ReadVarACommand(Cursor at, CompiledCommand& result);
int ReadVarBCommand(Cursor at, CompiledCommand& result);
int ReadSaveCommand(Cursor at, CompiledCommand& result);
int ReadPauseCommand(Cursor at, CompiledCommand& result);
int ReadLabelCommand(Cursor at, CompiledCommand& result);
int ReadJumpCommand(Cursor at, CompiledCommand& result);
int ReadReturnCommand(Cursor at, CompiledCommand& result);
int ReadCondition(Cursor at, CompiledCommand& result);
int ReadButtonCondition(Cursor at, CompiledCommand& result);
int ReadVarACondition(Cursor at, CompiledCommand& result);
int ReadVarBCondition(Cursor at, CompiledCommand& result);

} // namespace quorvel
