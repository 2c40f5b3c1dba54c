// Output objects: ports, relays, keys, sound, ППЗУ.
#include "compile_table.h"

namespace quorvel::test {
namespace {

// A single bit compiles to 0x1p and a mask, where p is the port. Switching on stores the bit
// itself and switching off stores its complement, so bit 8 of port 7 gives 0x1780 or 0x177F. A
// whole byte compiles to 0x2p and the value, and порт without a number uses 0x2E.
TEST(CompilePorts, AllPortsBitsAndBytes) {
    // The eight digits run from bit 0 on the left to bit 7 on the right, the reverse of a written
    // binary number: 01000000 is 0x02 and 00000001 is 0x80. Exactly eight are needed, though other
    // text may follow them. The extra blanks allowed before digits are not allowed before вкл.
    const Row rows[] = {
        // line                          error            kind cond command
        {"порт = вкл",                     ceNone, 0, 0, 0x2EFF},
        {"порт=ВЫКЛ",                      ceNone, 0, 0, 0x2E00},
        {"порт = сохр_1",                  ceNone, 0, 0, 0xC809},
        {"порт = сохр_2",                  ceNone, 0, 0, 0xC909},
        {"порт = ab ",                     ceParameter, 0, 0, 0},      // other operands are refused
        {"порт = 5",                       ceParameter, 0, 0, 0},
        {"порт  = вкл",                    ceCommand, 0, 0, 0},
        {"порт",                           ceCommand, 0, 0, 0},
        {"порт_3.1 = вкл",                 ceNone, 0, 0, 0x1301},
        {"порт_3.1 = выкл",                ceNone, 0, 0, 0x13FE},
        {"порт_7.8 = 1",                   ceNone, 0, 0, 0x1780},
        {"порт_7.8 = 0",                   ceNone, 0, 0, 0x177F},
        {"порт_1.1=ВКЛ",                   ceNone, 0, 0, 0x1101},
        {"порт_1.9 = вкл",                 ceCommand, 0, 0, 0},
        {"порт_1.3 = 5",                   ceCommand, 0, 0, 0},      // the dotted form reports every failure as 3
        {"порт_8 = вкл",                   ceCommand, 0, 0, 0},
        {"порт_0 = вкл",                   ceCommand, 0, 0, 0},
        {"порт_1=01000000",                ceNone, 0, 0, 0x2102},
        {"порт_2 = 10000000",              ceNone, 0, 0, 0x2201},
        {"порт_2 = 00000001",              ceNone, 0, 0, 0x2280},
        {"порт_1 = 5",                     ceParameter, 0, 0, 0},
        {"порт_1 = 0100000",               ceParameter, 0, 0, 0},      // seven digits
        {"порт_1 = 010000001",             ceParameter, 0, 0, 0},      // nine digits
        {"порт_1 = 01000000abc",           ceNone, 0, 0, 0x2102},
        {"порт_1=01000000 // remark",      ceNone, 0, 0, 0x2102},
        {"порт_1 =   01000000",            ceNone, 0, 0, 0x2102}, // up to three blanks before digits
        {"порт_1 =    01000000",           ceParameter, 0, 0, 0},
        {"порт_1 =   вкл",                 ceParameter, 0, 0, 0},
        {"порт_4 = В",                     ceNone, 0, 0, 0x4E04},
        {"порт_4 = Вкл",                   ceNone, 0, 0, 0x4E04}, // mixed case reads as the variable В
        {"порт_4 = ВКЛ",                   ceNone, 0, 0, 0x24FF},
        {"порт_6 = А",                     ceNone, 0, 0, 0x4D06},
        {"порт_5 = выкл",                  ceNone, 0, 0, 0x2500},
        {"порт_7 = сохр_2",                ceNone, 0, 0, 0xC907},
        {"порт_1 == вкл",                  ceParameter, 0, 0, 0},
        {"порт_1 вкл",                     ceCommand, 0, 0, 0},
    };
    // Program mode is required by the restore rows such as порт = сохр_1 as well as by the missing
    // prompt.
    ExpectTable(rows, Mode::Program);
}

// Relays use 0x1A and keys 0x1B, with the same masks as port bits: реле_4 = выкл is the complement
// of 0x08, or 0xF7, and ключ_6 = выкл is the complement of 0x20, or 0xDF. The restore forms name
// the whole group without a number and end in 0D for keys and 0E for relays, the codes that saving
// uses.
TEST(CompileRelaysKeys, SwitchesAndRestores) {
    // In the restore form of ключ the blank before '=' is required and those after it are
    // optional, so "ключ =сохр_1" compiles and "ключ= сохр_1" does not.
    const Row rows[] = {
        {"реле_1 = вкл",                   ceNone, 0, 0, 0x1A01},
        {"реле_4 = выкл",                  ceNone, 0, 0, 0x1AF7},
        {"реле_5 = вкл",                   ceParameter, 0, 0, 0},      // a bad relay number is a parameter
        {"реле_1 = Вкл",                   ceCommand, 0, 0, 0},
        {"реле_2 вкл",                     ceCommand, 0, 0, 0},
        {"ключ_1 = вкл",                   ceNone, 0, 0, 0x1B01},
        {"ключ_6 = выкл",                  ceNone, 0, 0, 0x1BDF},
        {"ключ_7 = вкл",                   ceCommand, 0, 0, 0},      // a bad key number is a command error
        {"ключ_1 = Вкл",                   ceCommand, 0, 0, 0},
        {"ключ = сохр_2",                  ceNone, 0, 0, 0xC90D},
        {"ключ =сохр_1",                   ceNone, 0, 0, 0xC80D},
        {"ключ =  сохр_1",                 ceNone, 0, 0, 0xC80D},
        {"ключ=сохр_2",                    ceCommand, 0, 0, 0},
        {"ключ= сохр_1",                   ceCommand, 0, 0, 0},
        {"ключ = сохр_3",                  ceCommand, 0, 0, 0},
        {"реле = сохр_1",                  ceNone, 0, 0, 0xC80E},
        {"реле = сохр_2",                  ceNone, 0, 0, 0xC90E},
    };
    ExpectTable(rows, Mode::Program);
}

// The low byte is 0 for silence and 1 to 7 for the notes from до to си. A '+' adds 7, so соль is 5
// and соль+ is 12, or 0x0C, and си+ ends the range at 14, or 0x0E.
TEST(CompileSound, NotesAndOctaves) {
    // A note may be written in small letters, with a capital first letter or all in capitals.
    // Other mixtures such as дО are refused as a bad parameter, and so is вкл, because only выкл
    // has a meaning for sound.
    const Row rows[] = {
        {"звук = выкл",                    ceNone, 0, 0, 0x2900},
        {"звук = ВЫКЛ",                    ceNone, 0, 0, 0x2900},
        {"звук = До",                      ceNone, 0, 0, 0x2901},
        {"звук = до+",                     ceNone, 0, 0, 0x2908},
        {"звук = РЕ",                      ceNone, 0, 0, 0x2902},
        {"звук = ми",                      ceNone, 0, 0, 0x2903},
        {"звук = Фа+",                     ceNone, 0, 0, 0x290B},
        {"звук = соль",                    ceNone, 0, 0, 0x2905},
        {"звук = соль+",                   ceNone, 0, 0, 0x290C},
        {"звук = Соль+",                   ceNone, 0, 0, 0x290C},
        {"звук = СОЛЬ+",                   ceNone, 0, 0, 0x290C},
        {"звук = Сол+",                    ceNone, 0, 0, 0x2905}, // the '+' of соль is looked for after the soft sign
        {"звук = ЛЯ",                      ceNone, 0, 0, 0x2906},
        {"звук = Си+",                     ceNone, 0, 0, 0x290E},
        {"звук = дО",                      ceParameter, 0, 0, 0},
        {"звук = вкл",                     ceParameter, 0, 0, 0},
        {"звук до",                        ceCommand, 0, 0, 0},
    };
    ExpectTable(rows, Mode::Program);
}

// Output commands give the same words as in a program, while the two ППЗУ commands are marked by
// kind 100 and told apart by 0x0030 and 0x0031.
TEST(CompileConsole, OutputCommandsAndEeprom) {
    // Once ППЗУ is recognised, a wrong remainder is ceCommand. A line that matches no console form
    // at all is ceNoSuchCommand, and the restore forms fall in that group.
    const Row rows[] = {
        {">порт_1 = вкл",                  ceNone, 0,   0, 0x21FF},
        {">порт = вкл",                    ceNone, 0,   0, 0x2EFF},
        {">ППЗУ = записать",               ceNone, 100, 0, 0x0030},
        {">ППЗУ = стереть",                ceNone, 100, 0, 0x0031},
        {">ППЗУ = ЗАПИСАТЬ",               ceCommand, 0,   0, 0},
        {">ППЗУ записать",                 ceCommand, 0,   0, 0},
        {">ключ = сохр_2",                 ceNoSuchCommand, 0,   0, 0},      // restore forms are program-only
        {">реле = сохр_1",                 ceNoSuchCommand, 0,   0, 0},
        {">реле_2 = вкл",                  ceNone, 0,   0, 0x1A02},
        {">звук = ля+",                    ceNone, 0,   0, 0x290D},
        {">  ключ_3 = вкл",                ceNone, 0,   0, 0x1B04},
    };
    ExpectTable(rows, Mode::Console);
    // The same text without its prompt must fail in a program. The mode applies to a whole table
    // and ExpectTable takes an array, so this single row needs a table of its own.
    const Row program[] = {{"ППЗУ = записать", ceCommand, 0, 0, 0}};
    ExpectTable(program, Mode::Program);
}

} // namespace
} // namespace quorvel::test
