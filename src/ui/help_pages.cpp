// The help windows' texts, word for word, blanks included: the language's user documentation.
#include "ui/help_pages.h"

namespace quorvel {

// The list is built on the first call and shared after that, so the returned reference stays good
// while the program runs and nobody may cast the const away to edit it. The pages below work the
// same way. The limits here, 1000 lines and 128 characters, are plain text tied to no constant:
// changing a limit in the program leaves this page as it was. The F10 line matches the key that
// TMainForm::FormKeyDown() acts on.
static const std::vector<QString>& Page2() {
    // QStringLiteral keeps the characters in static data, so copying the strings into the vector
    // does not copy their text. The Cyrillic comes out right only if the compiler reads this
    // source in the encoding it is saved in.
    static const std::vector<QString> lines{
        QStringLiteral(" ------- основные правила и требования ------- "),
        QStringLiteral(" "),
        QStringLiteral(" > число строк с командами не более 1000"),
        QStringLiteral(" > маркер комментария //"),
        QStringLiteral(" > ведущие пробелы допустимы"),
        QStringLiteral(" > длина строки не более 128 символов"),
        QStringLiteral(" "),
        QStringLiteral(" > все команды - с маленькой буквы"),
        QStringLiteral(" > все параметры - маленькие / заглавные "),
        QStringLiteral(" > между словами ( знаком = ) допустим пробел"),
        QStringLiteral(" > команды арифметики - без пробелов"),
        QStringLiteral(" "),
        QStringLiteral(" > переключение в режим консоли - F10"),
        QStringLiteral(""),
    };
    return lines;
}

// Bits are counted from 1 to 8 here, not from 0 to 7, so порт_1.8 is the last bit of the first
// port and there is no bit 0. The eight digits of the last form stand for one bit each, which
// matches the 0...255 range Page6() gives for the variables that can also be assigned to a port.
static const std::vector<QString>& Page3() {
    static const std::vector<QString> lines{
        QStringLiteral(" -------- объект управления порт ------- "),
        QStringLiteral(" "),
        QStringLiteral(">состоит из 7-ми портов: порт_1 ... порт_7"),
        QStringLiteral(">каждый бит порта соединен со светодиодом:"),
        QStringLiteral("   когда бит=1 - светодиод включен (горит),"),
        QStringLiteral("   когда бит=0 - светодиод выключен"),
        QStringLiteral(""),
        QStringLiteral(">команды:"),
        QStringLiteral("  порт = вкл     - все биты портов =1"),
        QStringLiteral("  порт = выкл   - все биты портов =0"),
        QStringLiteral("  порт_х = вкл  - все биты порта_х =1"),
        QStringLiteral("  порт_х = выкл - все биты порта_х =0"),
        QStringLiteral("  порт_х.y = 0  - выкл. бит y ( 1...8 ) порта_х"),
        QStringLiteral("  порт_х.y = 1  - вкл.  бит y ( 1...8 ) порта_х"),
        QStringLiteral("  порт_х = А     - уст. двоичное значение А"),
        QStringLiteral("  порт_х = В     - уст. двоичное значение В"),
        QStringLiteral("  порт_х = 00110011  - уст. значения бит"),
    };
    return lines;
}

// Seven names, each with an optional plus for the octave above, make fourteen notes. The second
// line of the note list is placed under the first by the blanks inside its literal, so trimming
// them shifts the text in the window.
static const std::vector<QString>& Page4() {
    static const std::vector<QString> lines{
        QStringLiteral(" ------------ объект управления  звук -------------- "),
        QStringLiteral(" "),
        QStringLiteral(">воспроизводит звук заданной ноты"),
        QStringLiteral(">нота задается своим названием"),
        QStringLiteral(""),
        QStringLiteral(">команды:"),
        QStringLiteral("   звук = выкл   - выключить звук"),
        QStringLiteral("   звук = До     - включить звук, нота = До"),
        QStringLiteral(""),
        QStringLiteral("> ноты: До, Ре, Ми, Фа, Соль, Ля, Си"),
        QStringLiteral("            До+,Ре+...Си+ - нота на октаву выше"),
        QStringLiteral(""),
        QStringLiteral(">допустимо писать: ДО или До или до"),
    };
    return lines;
}

// The half-second minimum between switchings ties this page to Page8(): five pluses after пауза
// give exactly 0,5 сек, the shortest single pause listed there that meets the rule. Four pluses,
// 0,4 сек, fall short. If the minimum or the pause steps change, both pages need another look.
static const std::vector<QString>& Page5() {
    static const std::vector<QString> lines{
        QStringLiteral(" -------- объект управления реле -------- "),
        QStringLiteral(" "),
        QStringLiteral(">состоит из 4-х реле: реле_1...реле_4"),
        QStringLiteral(">каждое имеет два сосотояния: включено и выключено"),
        QStringLiteral(""),
        QStringLiteral(">команды:"),
        QStringLiteral("  реле_х = вкл   - включить реле х "),
        QStringLiteral("  реле_х = выкл  - выключить реле х "),
        QStringLiteral(""),
        QStringLiteral(" ВАЖНО: "),
        QStringLiteral(" время между включениями реле_х - должно"),
        QStringLiteral(" быть не менее 0,5 сек !!!"),
    };
    return lines;
}

// The commands are written without blanks because Page2() demands that of arithmetic. The range
// 0...255 is that of one byte: 100 shifted left gives 200 and still fits, while 200 would give
// 400, and the page promises nothing about a result outside the range. Page10() repeats the same
// range for the numbers in a comparison.
static const std::vector<QString>& Page6() {
    static const std::vector<QString> lines{
        QStringLiteral(" ---------- команды арифметики ( А, В ) --------- "),
        QStringLiteral(" "),
        QStringLiteral(">для выполнения арифметических операций"),
        QStringLiteral("представлены две переменные: А и В"),
        QStringLiteral(">значения переменных: 0...255"),
        QStringLiteral(""),
        QStringLiteral(">команды:"),
        QStringLiteral("  А=А+х   /  В=В+х  ( х=0...255 )"),
        QStringLiteral("  А=А-х   /  В=В-х"),
        QStringLiteral("  А=А+В   /  В=В+А"),
        QStringLiteral("  А=А-В   /  В=В-А"),
        QStringLiteral("  А=В       /  В=А"),
        QStringLiteral("  А=А<<1   -  сдвиг влево"),
        QStringLiteral("  А=А>>1   -  сдвиг вправо"),
    };
    return lines;
}

// The two command lists mirror each other: all ports, one port, the keys, the relays and the two
// variables can be saved, and the same six can be restored. An object added to one list belongs in
// the other as well. The names порт, ключ, реле, А and В are those of Page3(), Page11(), Page5()
// and Page6().
static const std::vector<QString>& Page7() {
    static const std::vector<QString> lines{
        QStringLiteral(" ----------- объект хранения ( сохр_х ) --------- "),
        QStringLiteral(" "),
        QStringLiteral(">два объекта сохр_1 и сохр_2 есть "),
        QStringLiteral("универсальные контейнеры-хранилища, "),
        QStringLiteral("в которых можно хранить объекты с их"),
        QStringLiteral("текущими свойствами и состояниями"),
        QStringLiteral(""),
        QStringLiteral(">команды сохранения:"),
        QStringLiteral(" сохр_х = порт     - сохр. состояние всех портов"),
        QStringLiteral(" сохр_х = порт_х  - сохр. сост. порта_х "),
        QStringLiteral(" сохр_х = ключ     - сохр. сост. всех ключей"),
        QStringLiteral(" сохр_х = реле     - сохр. сост. всех реле"),
        QStringLiteral(" сохр_х = А        - сохр. значение переменной А"),
        QStringLiteral(" сохр_х = В        - сохр. значение переменной В"),
        QStringLiteral(""),
        QStringLiteral(">команды восстановления:"),
        QStringLiteral("  порт = сохр_х   /   порт_х = сохр_х "),
        QStringLiteral("  ключ = сохр_х   /  реле = сохр_х "),
        QStringLiteral("  А = сохр_х      /    В = сохр_х"),
    };
    return lines;
}

// The pluses count tenths of a second and do not add to the plain command: пауза alone is a full
// second, the first plus brings it down to 0,1, and three pluses make 0,3. The blanks before each
// dash differ from line to line because they make up for the width of the pluses.
static const std::vector<QString>& Page8() {
    static const std::vector<QString> lines{
        QStringLiteral(" ----------- команда пауза ( пауза ) ---------- "),
        QStringLiteral(" "),
        QStringLiteral(">предназначена для организации времени "),
        QStringLiteral("задержки между командами"),
        QStringLiteral(""),
        QStringLiteral(">команды:"),
        QStringLiteral("  пауза             -  время задержки = 1 сек"),
        QStringLiteral("  пауза+           -  время задержки = 0,1 сек"),
        QStringLiteral("  пауза++         -  время задержки = 0,2 сек"),
        QStringLiteral("  пауза+++       -  время задержки = 0,3 сек"),
        QStringLiteral("  пауза++++     -  время задержки = 0,4 сек"),
        QStringLiteral("  пауза+++++   -  время задержки = 0,5 сек"),
    };
    return lines;
}

// The return goes by the last jump performed, not by a label: after a jump on the tenth line it
// continues at the eleventh. After two jumps in a row the text speaks of the second alone, so it
// promises no way back through both. Labels run from 1 to 15, and the example in Page12() keeps
// within that.
static const std::vector<QString>& Page9() {
    static const std::vector<QString> lines{
        QStringLiteral(" ---------------- команды ветвления --------------- "),
        QStringLiteral(" "),
        QStringLiteral(">команды:"),
        QStringLiteral(" "),
        QStringLiteral("  метка_х:    -  установить точку для перехода"),
        QStringLiteral("                        где х=1...15"),
        QStringLiteral(""),
        QStringLiteral("  переход метка_х   - перейти в точку метка_х"),
        QStringLiteral(""),
        QStringLiteral("  возврат     - перейти в точку сразу за"),
        QStringLiteral("                   последней выполненной "),
        QStringLiteral("                   командой <переход метка_х>"),
        QStringLiteral(""),
        QStringLiteral(">допустимо писать: метка_х или МЕТКА_х"),
    };
    return lines;
}

// The comparisons with > and < are strict: in the first example 100 leaves А alone and 101 clears
// it. A doubled sign tests and a single one assigns, which is why both appear in one line. The
// button numbers 1...4 agree with Page12(), and the examples borrow commands from Page3() and
// Page5(), so a change of syntax there reaches this page too.
static const std::vector<QString>& Page10() {
    static const std::vector<QString> lines{
        QStringLiteral(" -------------- команды проверки условий ------------- "),
        QStringLiteral(" "),
        QStringLiteral("> общий вид команды:"),
        QStringLiteral(" "),
        QStringLiteral("       если УСЛОВИЕ тогда КОМАНДА"),
        QStringLiteral(""),
        QStringLiteral(">УСЛОВИЕ:"),
        QStringLiteral("   А>х / А<х / А==х"),
        QStringLiteral("   В>х / В<х / В==х  где х=0...255"),
        QStringLiteral("   кн_х == вкл / кн_х == выкл  (х=1...4)"),
        QStringLiteral(""),
        QStringLiteral(">КОМАНДА:  любая команда"),
        QStringLiteral("   "),
        QStringLiteral(">Примеры:"),
        QStringLiteral("   если А>100 тогда А=0"),
        QStringLiteral("   если В==0 тогда реле_1 = вкл"),
        QStringLiteral("   если А==0 тогда порт_5 = вкл"),
        QStringLiteral(" "),
        QStringLiteral(">допустимо писать:  если или ЕСЛИ"),
    };
    return lines;
}

// The keys take the same вкл and выкл as the relays of Page5(), but there are six of them instead
// of four, and this page sets no minimum time between switchings.
static const std::vector<QString>& Page11() {
    static const std::vector<QString> lines{
        QStringLiteral(" ------------ объект управления ключ -------------- "),
        QStringLiteral(" "),
        QStringLiteral(">состоит из 6-ти ключей( ключ_1...ключ_6 )"),
        QStringLiteral(">каждый ключ имеет два состояния: включен или выключен"),
        QStringLiteral(""),
        QStringLiteral(">команды:"),
        QStringLiteral("  ключ_х = вкл   -  включит ключ_х"),
        QStringLiteral("  ключ_х = выкл  -  выключить ключ_х"),
    };
    return lines;
}

// Buttons are read and not set, so this page has examples in place of a command list. Those
// examples rest on the condition form of Page10(), the labels of Page9(), the bit pattern of
// Page3() and the pause of Page8().
static const std::vector<QString>& Page12() {
    static const std::vector<QString> lines{
        QStringLiteral(" ------------------ объект кнопка ------------------ "),
        QStringLiteral(" "),
        QStringLiteral(">состоит из 4-х кнопок ( кн_1...кн_4 )"),
        QStringLiteral("каждая имеет два состояния: "),
        QStringLiteral("  вкл (кнопка нажата) и выкл (кнопка отжата)"),
        QStringLiteral(""),
        QStringLiteral(">кнопки ( их сосотояния ) используются"),
        QStringLiteral("только в командах проверки условий"),
        QStringLiteral(""),
        QStringLiteral(">Примеры:"),
        QStringLiteral("  если кн_1==вкл тогда переход метка_5"),
        QStringLiteral("  если кн_2==вкл тогда порт_1=01000000"),
        QStringLiteral("  если кн_4==выкл тогда пауза"),
    };
    return lines;
}

// Stands apart from the numbered pages: HelpPage() does not return it for any label. The last
// block gives just the left side of each assignment; the values that may follow are explained in
// the pages on ports, relays, keys, sound and arithmetic, so a new value needs no change here but
// a new object does.
const std::vector<QString>& ConsoleHelpText() {
    static const std::vector<QString> lines{
        QStringLiteral("--------------------- консоль управления -------------------"),
        QStringLiteral(""),
        QStringLiteral("все команды должны начинаться с символа >"),
        QStringLiteral(""),
        QStringLiteral("-----------------------------------------------------------------------"),
        QStringLiteral(""),
        QStringLiteral("команды консоли:"),
        QStringLiteral(""),
        QStringLiteral("   сброс       -    выполнить общий сброс платы"),
        QStringLiteral(""),
        QStringLiteral("   очистить  -    очистить окно консоли"),
        QStringLiteral(""),
        QStringLiteral("    ППЗУ = записать   -  записать в ППЗУ "),
        QStringLiteral("                                        текущую программу"),
        QStringLiteral("    ППЗУ = стереть      - очистить ППЗУ"),
        QStringLiteral(""),
        QStringLiteral("----------------------------------------------------------------------"),
        QStringLiteral(""),
        QStringLiteral("команды управления:    "),
        QStringLiteral(""),
        QStringLiteral("    порт =   /  порт_х =   /  порт_х.y ="),
        QStringLiteral(""),
        QStringLiteral("    реле_х = "),
        QStringLiteral(""),
        QStringLiteral("    ключ_х ="),
        QStringLiteral(""),
        QStringLiteral("    звук = "),
        QStringLiteral(""),
        QStringLiteral("    А =    /   В = "),
    };
    return lines;
}

// The label is the page's own number, so HelpPage(5) returns Page5() and builds that list alone if
// it was not asked for before. A new page needs its function and a case here; without the case its
// label falls through to the empty list.
const std::vector<QString>& HelpPage(int label) {
    // Static because the function returns a reference: a local or temporary empty list would be
    // gone before the caller could look at it.
    static const std::vector<QString> none;
    switch (label) {
    case 2:
        return Page2();
    case 3:
        return Page3();
    case 4:
        return Page4();
    case 5:
        return Page5();
    case 6:
        return Page6();
    case 7:
        return Page7();
    case 8:
        return Page8();
    case 9:
        return Page9();
    case 10:
        return Page10();
    case 11:
        return Page11();
    case 12:
        return Page12();
    default:
        // Labels such as 0, 1 and 13 end here. The caller gets no error, just a list without
        // lines, and must test for that before taking the first line as a title.
        return none;
    }
}

} // namespace quorvel
