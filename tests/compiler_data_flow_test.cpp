// Variables, save, pause, labels, jumps, return and conditions.
#include "compile_table.h"

namespace quorvel::test {
namespace {

// The high byte of a command word names the operation and the low byte carries its operand. А = А
// - 200 gives 0x95C8, where 0x95 subtracts a constant from А and 0xC8 is 200. Forms that use only
// variables or a shift keep a low byte of 0, as А=А+В does with 0x9900.
TEST(CompileVariables, ArithmeticOnAAndB) {
    // Blanks are judged by position. One blank after '+' is accepted and one before it is refused,
    // so А=А+ 7 compiles and А = А + 7 does not. Two blanks after '=' fail too. Text left over
    // after a complete operand is ignored, which is why А=В+5 yields the plain copy 0x9700. In
    // 1234 the first three digits make 123, or 0x7B, which passes the limit of 255 that 256
    // breaks.
    const Row rows[] = {
        {"А=5",                            ceNone, 0, 0, 0x9105},
        {"А = 255",                        ceNone, 0, 0, 0x91FF},
        {"А=256",                          ceParameter, 0, 0, 0},
        {"А=1234",                         ceNone, 0, 0, 0x917B}, // three digits are read
        {"А =  5",                         ceCommand, 0, 0, 0},
        {"А5",                             ceCommand, 0, 0, 0},
        {"А=А+1",                          ceNone, 0, 0, 0x9301},
        {"А=А+ 7",                         ceNone, 0, 0, 0x9307},
        {"А = А + 7",                      ceParameter, 0, 0, 0},
        {"А=А-200",                        ceNone, 0, 0, 0x95C8},
        {"А=А+В",                          ceNone, 0, 0, 0x9900},
        {"А=А-В",                          ceNone, 0, 0, 0x9A00},
        {"А=В",                            ceNone, 0, 0, 0x9700},
        {"А=В+5",                          ceNone, 0, 0, 0x9700},
        {"А=А<<1",                         ceNone, 0, 0, 0x9D00},
        {"А=А>>1",                         ceNone, 0, 0, 0x9E00},
        {"А = сохр_2",                     ceNone, 0, 0, 0xC90A},
        {"А=x",                            ceParameter, 0, 0, 0},
        {"A=5",                            ceCommand, 0, 0, 0},      // Latin A is no variable
        {"В=А",                            ceNone, 0, 0, 0x9800},
        {"В=В+А",                          ceNone, 0, 0, 0x9B00},
        {"В=В-А",                          ceNone, 0, 0, 0x9C00},
        {"В=В+10",                         ceNone, 0, 0, 0x940A},
        {"В=В-3",                          ceNone, 0, 0, 0x9603},
        {"В=В<<1",                         ceParameter, 0, 0, 0},
        {"В = сохр_1",                     ceNone, 0, 0, 0xC80B},
        {"В = 0",                          ceNone, 0, 0, 0x9200},
    };
    // Program mode takes these lines bare; in Console mode a line that lacks the '>' prompt ends
    // in ceLineStart.
    ExpectTable(rows, Mode::Program);
}

// A save word is 0xC1 or 0xC2 for container 1 or 2, followed by a source code: 1 to 7 for a single
// port, 09 for the whole port, 0A for А, 0B for В, 0D for the keys and 0E for the relays. The
// restore words 0xC8 and 0xC9 use the same low bytes, so a change to one side must be matched on
// the other.
TEST(CompileSave, SourcesAndContainers) {
    // The error tells which half of the line failed. A bad container, such as сохр_3 or a dot
    // after the number, is ceCommand, while a bad source after a good container is ceParameter.
    const Row rows[] = {
        {"сохр_1 = порт",                  ceNone, 0, 0, 0xC109},
        {"сохр_2 = порт_3",                ceNone, 0, 0, 0xC203},
        {"сохр_1 = порт_1",                ceNone, 0, 0, 0xC101},
        {"сохр_1 = порт_7",                ceNone, 0, 0, 0xC107}, // every port that can be restored can be saved
        {"сохр_1 = порт_0",                ceParameter, 0, 0, 0},
        {"сохр_1 = порт_8",                ceParameter, 0, 0, 0},
        {"сохр_1 = порт_",                 ceParameter, 0, 0, 0},
        {"сохр_2 = реле",                  ceNone, 0, 0, 0xC20E},
        {"сохр_1 = ключ",                  ceNone, 0, 0, 0xC10D},
        {"сохр_1 = ключ_1",                ceParameter, 0, 0, 0},
        {"сохр_1 = А",                     ceNone, 0, 0, 0xC10A},
        {"сохр_2 = В",                     ceNone, 0, 0, 0xC20B},
        {"сохр_3 = А",                     ceCommand, 0, 0, 0},
        {"сохр_1.= А",                     ceCommand, 0, 0, 0},
        {"сохр_1 = ПОРТ",                  ceParameter, 0, 0, 0},
    };
    ExpectTable(rows, Mode::Program);
}

// A label line produces no command word, only its number from 1 to 15 in the label field. A jump
// does the reverse: its target sits in the low byte of the command, so метка_15 gives 0xE00F, and
// the label field stays 0.
TEST(CompileFlow, PauseLabelsJumpsReturn) {
    // The '+' signs must touch the word пауза. They are counted into the low byte of 0x41nn up to
    // 5, so seven of them still give 0x4105, and with none, or with a blank before the first, the
    // word is 0x4201. Keywords match as prefixes, hence возвратить compiles as возврат, and
    // whatever follows a label's colon is ignored.
    const Row rows[] = {
        // line                          error            kind cond command label
        {"пауза",                          ceNone, 0, 0, 0x4201, 0},
        {"пауза+",                         ceNone, 0, 0, 0x4101, 0},
        {"пауза+++",                       ceNone, 0, 0, 0x4103, 0},
        {"пауза+++++++",                   ceNone, 0, 0, 0x4105, 0},
        {"пауза +",                        ceNone, 0, 0, 0x4201, 0},
        {"метка_3:",                       ceNone, 0, 0, 0,      3},
        {"метка_3: порт = вкл",            ceNone, 0, 0, 0,      3},
        {"МЕТКА_15:",                      ceNone, 0, 0, 0,      15},
        {"метка_16:",                      ceParameter, 0, 0, 0,      0},
        {"метка_0:",                       ceParameter, 0, 0, 0,      0},
        {"метка_3",                        ceCommand, 0, 0, 0,      0},
        {"переход метка_5",                ceNone, 0, 0, 0xE005, 0},
        {"переход МЕТКА_15",               ceNone, 0, 0, 0xE00F, 0},
        {"переходметка_1",                 ceNone, 0, 0, 0xE001, 0},
        {"переход  метка_5",               ceCommand, 0, 0, 0,      0},
        {"переход метка_0",                ceParameter, 0, 0, 0,      0},
        {"переход метка_16",               ceParameter, 0, 0, 0,      0},
        {"переход куда-то",                ceCommand, 0, 0, 0,      0},
        {"возврат",                        ceNone, 0, 0, 0xB100, 0},
        {"возвратить всё",                 ceNone, 0, 0, 0xB100, 0},
    };
    // These forms need Program mode, since the console answers them with ceNoSuchCommand.
    ExpectTable(rows, Mode::Program);
}

// A conditional line sets kind to 1 and fills two words, the test in condition and the action
// after тогда in command. A button test holds a one-bit mask, so кн_4 is 1 << 3 and "кн_4==выкл"
// gives 0x5308. A variable test holds the number itself, so А>100 gives 0x8464. Comparing with 0
// has a word of its own, 0x5400 for А and 0x5500 for В, apart from the 0x5C11 of В == 17.
TEST(CompileConditions, ButtonsAndVariables) {
    // The action may be a label, which leaves command at 0 and sets label. It may also be another
    // condition, whose test word then lands in command: 0x8401 is А>1, and the action behind it
    // leaves no trace in the result. Up to two blanks may stand before тогда, and three are an
    // error. A missing тогда is ceParameter, but a тогда with nothing after it is ceCommand.
    const Row rows[] = {
        {"если кн_2==вкл тогда порт_1=01000000",      ceNone, 1, 0x6302, 0x2102},
        {"ЕСЛИ кн_2==вкл ТОГДА порт_1=01000000",      ceNone, 1, 0x6302, 0x2102},
        {"если кн_2 == вкл  тогда  порт_1=01000000",  ceNone, 1, 0x6302, 0x2102},
        {"есликн_1==вкл тогда возврат",               ceNone, 1, 0x6301, 0xB100},
        {"если кн_1==вкл тогда переход метка_5",      ceNone, 1, 0x6301, 0xE005},
        {"если кн_4==выкл тогда пауза",               ceNone, 1, 0x5308, 0x4201},
        {"если А>100 тогда А=0",                      ceNone, 1, 0x8464, 0x9100},
        {"если А<7 тогда А=А+1",                      ceNone, 1, 0x7407, 0x9301},
        {"если В==0 тогда реле_1 = вкл",              ceNone, 1, 0x5500, 0x1A01},
        {"если В == 17 тогда реле_1 = вкл",           ceNone, 1, 0x5C11, 0x1A01},
        {"если В>255 тогда А=0",                      ceNone, 1, 0x85FF, 0x9100},
        {"если А==0 тогда порт_5 = вкл",              ceNone, 1, 0x5400, 0x25FF},
        {"если А<=5 тогда А=0",                       ceNone, 1, 0x5B05, 0x9100},
        {"если А=50 тогда А=0",                       ceNone, 1, 0x5400, 0x9100},
        {"если кн_1==вкл тогда метка_3:",             ceNone, 1, 0x6301, 0, 3},
        {"если кн_1==вкл тогда если А>1 тогда А=0",   ceNone, 1, 0x6301, 0x8401},
        {"если А==05 тогда А=0",                      ceParameter, 0, 0, 0},
        {"если кн_5==вкл тогда А=0",                  ceParameter, 0, 0, 0},
        {"если кн_1=вкл тогда А=0",                   ceParameter, 0, 0, 0},
        {"если кн_1==Вкл тогда А=0",                  ceParameter, 0, 0, 0},
        {"если кн_1==вкл",                            ceParameter, 0, 0, 0},
        {"если кн_1==вкл тогда",                      ceCommand, 0, 0, 0},
        {"если кн_1==вкл   тогда А=0",                ceParameter, 0, 0, 0},
        {"если кн_1==вкл тогда пауза_x",              ceNone, 1, 0x6301, 0x4201},
        {"если кн_1==вкл тогда ППЗУ = записать",      ceCommand, 0, 0, 0},
        {"если  кн_1==вкл тогда А=0",                 ceCommand, 0, 0, 0},
        {"если А  >1 тогда А=0",                      ceParameter, 0, 0, 0},
        {"если А ! 1 тогда А=0",                      ceParameter, 0, 0, 0},
        {"если А>256 тогда А=0",                      ceParameter, 0, 0, 0},
        {"если Б>1 тогда А=0",                        ceParameter, 0, 0, 0},
    };
    // In the failing rows the zeros for kind and condition are not compared, but those for command
    // and label are, so a refused line must leave both at 0.
    ExpectTable(rows, Mode::Program);
}

// Assignments to А and В give the same words at the console as in a program. Forms that steer a
// program or use its containers are refused as ceNoSuchCommand, even when they are spelled
// correctly.
TEST(CompileConsole, ProgramOnlyFormsAreUnknown) {
    const Row rows[] = {
        {">А=А+1",                         ceNone, 0, 0, 0x9301},
        {">В = 7",                         ceNone, 0, 0, 0x9207},
        {">пауза",                         ceNoSuchCommand, 0, 0, 0},
        {">сохр_1 = А",                    ceNoSuchCommand, 0, 0, 0},
        {">метка_1:",                      ceNoSuchCommand, 0, 0, 0},
        {">переход метка_1",               ceNoSuchCommand, 0, 0, 0},
        {">возврат",                       ceNoSuchCommand, 0, 0, 0},
        {">если кн_1==вкл тогда А=0",      ceNoSuchCommand, 0, 0, 0},
    };
    ExpectTable(rows, Mode::Console);
}

} // namespace
} // namespace quorvel::test
