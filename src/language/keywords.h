// The words the compiler compares, as CP1251 bytes. The compiler folds no case: every accepted
// spelling of a word is listed here.
#pragma once

#include <string_view>

namespace quorvel::kw {

inline constexpr std::string_view kPort     = "\xEF\xEE\xF0\xF2";                 // порт
inline constexpr std::string_view kPort_    = "\xEF\xEE\xF0\xF2\x5F";             // порт_
inline constexpr std::string_view kKey      = "\xEA\xEB\xFE\xF7";                 // ключ
inline constexpr std::string_view kKey_     = "\xEA\xEB\xFE\xF7\x5F";             // ключ_
inline constexpr std::string_view kRelay    = "\xF0\xE5\xEB\xE5";                 // реле
inline constexpr std::string_view kRelay_   = "\xF0\xE5\xEB\xE5\x5F";             // реле_
inline constexpr std::string_view kSound    = "\xE7\xE2\xF3\xEA";                 // звук
inline constexpr std::string_view kPause    = "\xEF\xE0\xF3\xE7\xE0";             // пауза
inline constexpr std::string_view kJump     = "\xEF\xE5\xF0\xE5\xF5\xEE\xE4";     // переход
inline constexpr std::string_view kReturn   = "\xE2\xEE\xE7\xE2\xF0\xE0\xF2";     // возврат
inline constexpr std::string_view kLabel    = "\xEC\xE5\xF2\xEA\xE0\x5F";         // метка_
inline constexpr std::string_view kLabelCap = "\xCC\xC5\xD2\xCA\xC0\x5F";         // МЕТКА_
inline constexpr std::string_view kSave_    = "\xF1\xEE\xF5\xF0\x5F";             // сохр_
inline constexpr std::string_view kSave1    = "\xF1\xEE\xF5\xF0\x5F\x31";         // сохр_1
inline constexpr std::string_view kSave2    = "\xF1\xEE\xF5\xF0\x5F\x32";         // сохр_2
inline constexpr std::string_view kIf       = "\xE5\xF1\xEB\xE8";                 // если
inline constexpr std::string_view kIfCap    = "\xC5\xD1\xCB\xC8";                 // ЕСЛИ
inline constexpr std::string_view kThen     = "\xF2\xEE\xE3\xE4\xE0";             // тогда
inline constexpr std::string_view kThenCap  = "\xD2\xCE\xC3\xC4\xC0";             // ТОГДА
inline constexpr std::string_view kButton_  = "\xEA\xED\x5F";                     // кн_
inline constexpr std::string_view kEeprom   = "\xCF\xCF\xC7\xD3";                 // ППЗУ
inline constexpr std::string_view kWrite    = "\xE7\xE0\xEF\xE8\xF1\xE0\xF2\xFC"; // записать
inline constexpr std::string_view kErase    = "\xF1\xF2\xE5\xF0\xE5\xF2\xFC";     // стереть
inline constexpr std::string_view kOn       = "\xE2\xEA\xEB";                     // вкл
inline constexpr std::string_view kOnCap    = "\xC2\xCA\xCB";                     // ВКЛ
inline constexpr std::string_view kOff      = "\xE2\xFB\xEA\xEB";                 // выкл
inline constexpr std::string_view kOffCap   = "\xC2\xDB\xCA\xCB";                 // ВЫКЛ

inline constexpr unsigned char kVarA = 0xC0; // А, Cyrillic capital A
inline constexpr unsigned char kVarB = 0xC2; // В, Cyrillic capital Ve

} // namespace quorvel::kw
