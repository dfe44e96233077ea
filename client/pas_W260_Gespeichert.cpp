/*
 * Captures the current result row of a TSQX query as one SQL literal per column and builds
 * conditions from those literals. Aus walks the columns once. A column whose name ends in the
 * stored-form suffix overwrites the literal of the same-named column read before it. Gleich
 * chooses IS NULL, the dialect's text comparison or "=literal". GenauesLiteral formats reals so
 * that the engine reads back the same double.
 */
#include "pas_W260_Gespeichert.h"

#include <charconv>
#include <cmath>

#include "cmod_string.h"
#include "cprg_VQ_SQX.h"
#include "sql_driver.h"

namespace vq {

std::string GenauesLiteral(TSQX& sqx, double r) {
    // Infinities and NaN have no digits to_chars could give an engine; the kit's own literal is
    // used.
    if (!std::isfinite(r)) return sqx.vR(r);
    char buf[400];
    // Without a precision, to_chars writes the shortest digits that round-trip. Fixed notation
    // between 1e-5 and 1e17 avoids an exponent, so 12345678901234.56 becomes "12345678901234.56".
    const auto format = std::fabs(r) >= 1e-5 && std::fabs(r) < 1e17 ? std::chars_format::fixed
                                                                    : std::chars_format::general;
    const auto end = std::to_chars(buf, buf + sizeof buf, r, format);
    // If the buffer were too short, to_chars reports an error and the kit's literal is used
    // instead.
    if (end.ec != std::errc()) return sqx.vR(r);
    return std::string(buf, end.ptr);
}

namespace {

// A value as the literal that writes it back as it is stored (NULL for none).
std::string LiteralVon(TSQX& sqx, const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Integer:
            return sqx.vI(v.asInteger());
        case Variant::Kind::Real:
        case Variant::Kind::Money:
            return GenauesLiteral(sqx, v.asReal());
        case Variant::Kind::Boolean:
            return sqx.vB(v.asBoolean());
        case Variant::Kind::Text:
            return sqx.vS(v.asText());
        case Variant::Kind::DateTime:
            // Only where the engine cannot tell the stored form.
            return sqx.vD(v.asDateTime());
        // A null or any other kind of value is written as NULL.
        default:
            return "NULL";
    }
}

}  // namespace

TZeileWieGespeichert TZeileWieGespeichert::Aus(TSQX& oSQX) {
    TZeileWieGespeichert z;
    const sqldrv::ResultSet* rs = oSQX.Query();
    if (!rs) return z;
    const std::string suffix = sqldrv::StoredFormScope::kStoredSuffix;
    const auto& cols = rs->columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string& name = cols[i].name;
        const Variant v = rs->value(static_cast<int>(i));
        // The name must be longer than the suffix, so a column called just the suffix stays an
        // ordinary column.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            // The stored form of a date column read before: it replaces the program's reading.
            const std::string base = name.substr(0, name.size() - suffix.size());
            // Only a base column that appeared earlier in the result is replaced; with none before
            // it, the stored form is dropped. bText is cleared so that Gleich compares by the
            // literal.
            for (Spalte& s : z.m_Spalten)
                if (SameText(s.sName, base)) {
                    s.bNull = v.isNull();
                    s.bText = false;
                    s.sText.clear();
                    s.sLiteral = s.bNull ? "NULL" : LiteralVon(oSQX, v);
                }
            continue;
        }
        Spalte s;
        s.sName = name;
        s.bNull = v.isNull();
        s.sLiteral = LiteralVon(oSQX, v);
        if (v.kind() == Variant::Kind::Text) {
            s.bText = true;
            s.sText = v.asText();
        }
        z.m_Spalten.push_back(std::move(s));
    }
    return z;
}

const TZeileWieGespeichert::Spalte* TZeileWieGespeichert::Finde(const std::string& sCol) const {
    for (const Spalte& s : m_Spalten)
        if (SameText(s.sName, sCol)) return &s;
    return nullptr;
}

std::string TZeileWieGespeichert::Literal(const std::string& sCol) const {
    const Spalte* s = Finde(sCol);
    return s ? s->sLiteral : std::string();
}

std::string TZeileWieGespeichert::Gleich(TSQX& oSQX, const std::string& sCol) const {
    const Spalte* s = Finde(sCol);
    if (!s) return {};
    // For a null column named X this gives "(X IS NULL)"; "=NULL" would match no row.
    if (s->bNull) return "(" + s->sName + " IS NULL)";
    // An empty text is looked for as itself: the dialect's exact comparison would also find
    // a row without value.
    if (s->bText && !s->sText.empty()) return oSQX.fTextGleich(s->sName, s->sText);
    return "(" + s->sName + "=" + s->sLiteral + ")";
}

std::string TZeileWieGespeichert::Gleich(TSQX& oSQX,
                                         std::initializer_list<const char*> spalten) const {
    std::string out;
    for (const char* c : spalten) {
        const std::string g = Gleich(oSQX, c);
        // Columns the row lacks give an empty condition and are skipped; if none of the columns is
        // found, the result is empty.
        if (!g.empty()) out += (out.empty() ? "" : " AND ") + g;
    }
    return out;
}

}  // namespace vq
