#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Character-aware text helpers. Texts are UTF-8; every position and count here is in Unicode
// characters, 0-based (the 1-based helpers of cmod_string build on these).
namespace vq::utf8 {

// Number of characters (code points) in s. Bytes that do not form valid UTF-8 count as one
// character each.
std::size_t length(std::string_view s);

// Byte offset of character index ci (clamped to s.size()).
std::size_t byteOffset(std::string_view s, std::size_t ci);

// Up to count characters from character index from; empty when from is past the end.
std::string substr(std::string_view s, std::size_t from, std::size_t count = std::string::npos);

// Upper/lower case of ASCII, Latin-1 and Latin Extended-A letters ("ß" stays as it is).
std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);

// Compare without regard to letter case (as toUpper); <0, 0, >0.
int compareNoCase(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);

// Drops leading/trailing characters at or below the blank (control characters and " ").
std::string trim(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trimRight(std::string_view s);

// Appends the UTF-8 form of code point cp.
void append(std::string& out, char32_t cp);
// Decodes the character at byte offset i and advances i; invalid bytes come back as themselves.
char32_t next(std::string_view s, std::size_t& i);

}  // namespace vq::utf8
