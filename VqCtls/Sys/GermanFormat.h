#pragma once

#include <string>

namespace vq {

// The one number and date format the system uses for texts, never the process locale:
// decimal ",", thousands ".", dates "dd.mm.yyyy", times "hh:nn:ss".
struct FormatSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '.';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd.mm.yyyy";
    std::string longTimeFormat = "hh:nn:ss";
};

const FormatSettings& GermanFormat();

// A real in general format: up to 15 significant digits, no thousands separators, fixed-point
// while the value has at most 15 digits before the point and is not below 0.00001 in size,
// scientific ("1E38", "1,5E-10") otherwise. decimalSeparator is "," or ".".
std::string FormatFloatGeneral(double value, char decimalSeparator);

// Parses a real with "." as decimal point: optional sign, digits, optional fraction and
// exponent; blanks around it allowed. False for anything else (no "inf", "nan" or hex).
bool ParseRealDot(const std::string& text, double& out);

// Parses a real in the German format: optional sign, digits with "," as decimal point and,
// optionally, "." between groups of three digits ("1.234,5"), an optional exponent ("1,5E-10");
// blanks around it allowed. False for anything else, "3.5" among them (a "." that does not
// separate thousands).
bool ParseRealGerman(const std::string& text, double& out);

// Parses a 32-bit integer: leading blanks skipped, optional sign, decimal digits; anything
// after the digits (trailing blanks too) and values out of range make it fail.
bool ParseInt32(const std::string& text, int& out);

}  // namespace vq
