#pragma once

#include <string>
#include <string_view>

// The 8-bit code page the enciphered files and cipher texts use (Windows-1252), through a
// table of our own.
namespace vq::cp1252 {

// UTF-8 to Windows-1252; characters the code page cannot hold become "?".
std::string fromUtf8(std::string_view utf8Text);
// Whether fromUtf8 keeps every character of the text (none becomes "?").
bool canHold(std::string_view utf8Text);
// Windows-1252 to UTF-8 (the five unassigned bytes map to the C1 controls of the same value).
std::string toUtf8(std::string_view bytes);

// Text of a file in any of the forms a reader must accept: a UTF-8 or UTF-16 (LE/BE)
// byte-order mark is honoured and dropped; without one, valid UTF-8 is taken as it is and
// anything else is read as Windows-1252.
std::string decodeFileText(std::string_view bytes);

}  // namespace vq::cp1252
