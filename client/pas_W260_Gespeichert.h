#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace vq {

class TSQX;

// One row of a query as the database stored it. Each column keeps the literal that names and
// writes back exactly that value, whatever the program reads it as: a date of zero or of day 0
// (read as no date), a date before 1900, a running number or a filter value stored as text or as
// a fraction (read as a whole number), an amount to its last digit. Date columns take their
// stored form from the engine where the query ran under sqldrv::StoredFormScope (a change's reads
// do, TVorgang::Lesen); an engine that cannot tell gives them as the program reads them.
//
// A change checks a row it relies on by the program's reading, as the pages show it, and then
// names the row in its statements by these literals alone: its conditions that the row still
// holds what was read, its proofs and its undo (which writes back the columns the change wrote,
// or a deleted row whole, as they were stored).
class TZeileWieGespeichert {
public:
    struct Spalte {
        std::string sName;
        std::string sLiteral;  // "NULL" for none
        bool bNull = false;
        bool bText = false;  // a text value of a text column: compared as texts are
        std::string sText;
    };

    // The current row of oSQX's query.
    static TZeileWieGespeichert Aus(TSQX& oSQX);

    bool Leer() const { return m_Spalten.empty(); }
    const std::vector<Spalte>& Spalten() const { return m_Spalten; }
    // The literal of the column ("NULL" for none); empty where the row has no such column.
    std::string Literal(const std::string& sCol) const;
    // The condition that the column still holds the value read: "(col IS NULL)"; a text
    // compared exactly as the dialect compares texts; anything else "(col=literal)", which
    // finds the stored value itself. Empty where the row has no such column.
    std::string Gleich(TSQX& oSQX, const std::string& sCol) const;
    // The same for several columns, joined by AND.
    std::string Gleich(TSQX& oSQX, std::initializer_list<const char*> spalten) const;

private:
    const Spalte* Finde(const std::string& sCol) const;
    std::vector<Spalte> m_Spalten;
};

// A real as a literal that the engine reads back as the very same double: the shortest digits
// that do so (the literal kit's 15 significant digits would store 12.345.678.901.234,56 as
// ...234,6).
std::string GenauesLiteral(TSQX& sqx, double r);

}  // namespace vq
