#pragma once

#include <string>

#include "Money.h"

namespace report {

// Formats a number with a picture such as "#,##0.00" in the German format (decimal ",",
// thousands "."): "0" a digit always shown, "#" a digit shown when needed, "." the decimal point,
// "," anywhere among the digits of the whole part switches thousands separators on, text in
// single or double quotes and any other character stand as they are. Up to three sections
// separated by ";" are for positive, negative and zero values (the negative section without a
// minus sign of its own). Halves round away from zero on the value's 15 significant digits, or
// on all the digits that tell the value apart where the picture shows more than 15. An empty
// picture gives the general format, and so do infinity ("INF", "-INF") and NaN ("NAN") whatever
// the picture.
std::string FormatNumber(const std::string& picture, double value);
// The same for an amount of money, from its exact cents whatever its size (an inexact one as
// its double); without a picture all its digits ("10000000008499,99").
std::string FormatNumber(const std::string& picture, const vq::Money& value);

}  // namespace report
