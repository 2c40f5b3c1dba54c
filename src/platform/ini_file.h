// An ini file of our own: sections and keys matched without regard to case, blanks around values
// ignored, an existing key replaced in place, a missing key added at the end of its section, a missing
// section at the end of the file. The file's text is CP1251; the strings here are UTF-8.
//
// Saving writes the whole file durably (see durable_file.h): through a symbolic link to the file it
// names, and never a truncated file after a failure or a crash. Between accesses the file is
// read-only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class IniFile {
  public:
    // Reads the file; a missing file reads as empty. False when it exists but cannot be read (a
    // directory, say).
    bool Load(const std::string& path);
    // Writes the file as described above. False on failure; the old file is then untouched.
    bool Save(const std::string& path) const;
    // The file's bytes (CP1251, lines ending at LF, a CR before it dropped), and the text Save writes.
    void Parse(std::string_view text);
    std::string Text() const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    bool HasKey(const std::string& section, const std::string& key) const {
        return FindKey(section, key) >= 0;
    }
    // Decimal, possibly negative, or hexadecimal with 0x or $; anything else yields the fallback.
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;
    // False when the value holds a character that CP1251 cannot represent (nothing is changed).
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

  private:
    // Index of the line holding the key in the section, or -1.
    long FindKey(const std::string& section, const std::string& key) const;
    void Put(const std::string& section, const std::string& key, const std::string& rawValue);

    std::vector<std::string> lines_; // CP1251 bytes, without line ends
};

// Marks a file read-only (true) or writable by its owner (false); false when that fails or when the
// path names no regular file (a directory is left as it is).
bool SetReadOnly(const std::string& path, bool readOnly);

} // namespace quorvel
