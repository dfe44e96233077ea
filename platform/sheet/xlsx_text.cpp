/*
 * Helpers for text going into and out of workbook XML: escaping for element text and attributes,
 * and the _xHHHH_ escapes that carry control characters in cell text. Also writes the shortest
 * text of a number and resolves relationship targets to part names. encodeCellText and
 * decodeCellText are inverses. Encoding also escapes an underscore that starts an escape-like
 * sequence already in the text, so decoding gives that text back.
 */
#include "xlsx_text.h"

#include <charconv>
#include <vector>

namespace sheet::detail {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

// "_xHHHH_" at position i.
bool isEscapeAt(std::string_view s, std::size_t i) {
    // Needs seven bytes: '_', a lower-case 'x', four hex digits and '_'.
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (!isHex(s[k])) return false;
    return true;
}

void appendEscape(std::string& out, unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    out.append("_x");
    // Always four upper-case hex digits, e.g. 10 gives "_x000A_".
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(v >> shift) & 0xF]);
    out.push_back('_');
}

}  // namespace

// '&', '<', '>' and '\r' are always escaped, '\r' because XML parsers turn a raw CR into LF. '"',
// '\n' and '\t' are escaped only in attributes, where a raw quote would end the value and raw
// newlines and tabs would be read as spaces.
void appendXmlEscaped(std::string& out, std::string_view text, bool forAttribute) {
    for (char c : text) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '"':
                if (forAttribute)
                    out.append("&quot;");
                else
                    out.push_back(c);
                break;
            case '\n':
                if (forAttribute)
                    out.append("&#10;");
                else
                    out.push_back(c);
                break;
            case '\r':
                out.append("&#13;");
                break;
            case '\t':
                if (forAttribute)
                    out.append("&#9;");
                else
                    out.push_back(c);
                break;
            default:
                out.push_back(c);
        }
    }
}

std::string encodeCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // XML 1.0 cannot carry these control bytes, so they become escapes; tab, LF and CR are
        // allowed as they are.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            appendEscape(out, c);
        } else if (c == '_' && isEscapeAt(text, i)) {
            appendEscape(out, '_');
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string decodeCellText(std::string_view text) {
    // Text without "_x" holds no escape and is returned unchanged.
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) {
            unsigned v = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) v = v * 16 + hexValue(text[k]);
            // The value is at most 0xFFFF, so one to three UTF-8 bytes hold it; e.g. "_x00E9_"
            // gives 0xC3 0xA9.
            if (v < 0x80) {
                out.push_back(static_cast<char>(v));
            } else if (v < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (v >> 6)));
                out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xE0 | (v >> 12)));
                out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
            }
            // Skips six more bytes of the escape; the loop's own step covers the seventh.
            i += 6;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// to_chars without a precision writes the shortest text that reads back as the same double, e.g.
// 0.1 as "0.1".
void appendShortestNumber(std::string& out, double value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// A target starting with '/' is read from the package root; any other target from the folder of
// basePart. Empty and "." segments drop out, and ".." removes one folder but never goes above the
// root. Example: base "xl/worksheets/sheet1.xml" with target "../drawings/d1.xml" gives
// "xl/drawings/d1.xml". The result has no leading slash.
std::string resolvePartName(const std::string& basePart, const std::string& target) {
    std::string path;
    if (!target.empty() && target[0] == '/') {
        path = target.substr(1);
    } else {
        std::size_t slash = basePart.rfind('/');
        path =
            (slash == std::string::npos ? std::string() : basePart.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string seg =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out.push_back('/');
        out += p;
    }
    return out;
}

}  // namespace sheet::detail
