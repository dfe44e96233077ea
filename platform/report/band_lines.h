#pragma once

#include <vector>

#include "page_document.h"

namespace report {

// One line of a printed band: the texts that stand side by side.
struct BandLine {
    double top = 0;                      // the top of its first text, millimetres on the page
    double bottom = 0;                   // the lowest bottom of its texts
    std::vector<const PageItem*> texts;  // by their tops, those of one top in the band's order
};

// The texts of a band by line, from the top, as the table-like outputs (RTF, XML, XLS) lay them
// out: a text starts a new line when it begins at or below the bottom of the first text of the
// line before, so that a title above a subtitle are two lines while texts of one line that are
// set a little lower stay in it. Texts without text belong to no line.
std::vector<BandLine> SplitIntoLines(const PageBand& band);

}  // namespace report
