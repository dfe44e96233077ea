#pragma once

#include <string>
#include <string_view>

// Text forms of the workbook files: XML escaping and the "_xHHHH_" escapes that cell texts use
// for characters XML cannot carry. Internal to the workbook engine.
namespace sheet::detail {

// Appends text escaped for element content (quote also escaped when forAttribute is set).
void appendXmlEscaped(std::string& out, std::string_view text, bool forAttribute);
// Cell text as stored: control characters become "_xHHHH_", and a literal "_xHHHH_" keeps its
// meaning by escaping its "_".
std::string encodeCellText(std::string_view text);
// Undoes encodeCellText.
std::string decodeCellText(std::string_view text);
// A number in its shortest form that reads back to the same value.
void appendShortestNumber(std::string& out, double value);
// The part name that a relationship target names, seen from the part basePart.
std::string resolvePartName(const std::string& basePart, const std::string& target);

}  // namespace sheet::detail
