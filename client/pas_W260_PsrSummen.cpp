/*
 * Sums the loaded project rows per element code. Aufbauen sorts each row either into the
 * without-element list, with its reason, or into its own entry and every prefix entry above it.
 * Rows that hold no amount are also kept in a separate list. BetragSetzen then updates the same
 * sums for one changed row without a rebuild. Get and Icon read the entries, and the two tree
 * functions copy pictures and row ids onto nodes. Aufbauen must run before any read, since each
 * call starts from empty state.
 */
#include "pas_W260_PsrSummen.h"

#include <algorithm>

#include "cmod_string.h"
#include "pas_VqTreeMSR.h"

namespace vq {

std::string TPsrSummen::OhneElementGrund(const TPsrCode& oZeile, const TImKatalog& fImKatalog) {
    // A code that is empty or only blanks names nothing.
    if (Trim(oZeile.Code()).empty()) return "kein Code";
    const TElementCode& element = oZeile.Element();
    if (!element.IstElement()) return "kein gültiger Code";
    if (!fImKatalog) return {};
    // The first part of the path that is no element names what is missing.
    for (int n = 1; n <= element.Ebene(); ++n) {
        const std::string code = element.CodeBisEbene(n);
        if (fImKatalog(code)) continue;
        return n == element.Ebene() ? "keine Regel im Katalog"
                                    : "keine Regel " + code + " im Katalog";
    }
    return {};
}

void TPsrSummen::Aufbauen(const TPsr& oPsr, const TImKatalog& fImKatalog) {
    m_Eintraege.clear();
    m_Eintraege.reserve(static_cast<std::size_t>(oPsr.Count()) * 2);
    m_curGesamt = Money();
    m_OhneElement.clear();
    m_curOhneElement = Money();
    m_OhneBetrag.clear();
    for (int i = 0; i < oPsr.Count(); ++i) {
        const TPsrCode* row = oPsr.GetPsrCodeByIndex(i);
        // A row without amount adds 0 and is counted apart.
        const Money amount = Money::FromDouble(row->Betrag());
        const bool kein = !row->BetragGelesen().IstBetrag();
        if (kein) m_OhneBetrag.push_back(*row);
        // The total takes every row, including those the element sums leave out.
        m_curGesamt += amount;
        if (std::string grund = OhneElementGrund(*row, fImKatalog); !grund.empty()) {
            m_OhneElement.push_back({*row, std::move(grund)});
            m_curOhneElement += amount;
            continue;
        }
        const TElementCode& element = row->Element();
        const int level = element.Ebene();
        // operator[] creates the entry on first use. Ancestor entries are therefore made even when
        // no row carries their code.
        Eintrag& own = m_Eintraege[element.Code()];
        // The post-increment is 0 only for the first row with this code. That row alone sets the
        // id and amount, while later duplicates only add to the sum and counters.
        if (own.iEigeneZeilen++ == 0) {
            own.iPsrId = row->ID();
            own.curBetrag = amount;
            own.bKeinBetrag = kein;
        }
        own.curSumme += amount;
        own.iOhneBetrag += kein;
        // Example: row 3.2.1 with 10 raises iDarunter of "3.2" and "3" by one and adds 10 to their
        // sums.
        for (int above = level - 1; above >= 1; --above) {
            Eintrag& ancestor = m_Eintraege[element.CodeBisEbene(above)];
            ++ancestor.iDarunter;
            ancestor.curSumme += amount;
            ancestor.iOhneBetrag += kein;
        }
    }
}

Money TPsrSummen::GroessteSumme() const {
    // Sums are compared by absolute value but returned with their sign. A tie keeps the earlier
    // value, starting from the total.
    const auto size = [](const Money& m) { return m.IsNegative() ? -m : m; };
    Money groesste = m_curGesamt;
    const auto messen = [&](const Money& m) {
        if (size(m) > size(groesste)) groesste = m;
    };
    for (const auto& [code, e] : m_Eintraege) messen(e.curSumme);
    messen(m_curOhneElement);
    for (const TPsrOhneElement& o : m_OhneElement) messen(Money::FromDouble(o.oZeile.Betrag()));
    return groesste;
}

const TPsrOhneElement* TPsrSummen::OhneElement(int iPsrId, const std::string& sCode) const {
    for (const TPsrOhneElement& o : m_OhneElement)
        if (o.oZeile.ID() == iPsrId && o.oZeile.Code() == sCode) return &o;
    return nullptr;
}

void TPsrSummen::BetragSetzen(TPsrCode& oZeile, double rBetrag) {
    const int level = oZeile.Element().Ebene();
    const Money neu = Money::FromDouble(rBetrag);
    // The difference is taken against the old amount, which is 0 for a row that held none. For
    // example, text "abc" set to 12.5 gives a difference of 12.50.
    const Money diff = neu - Money::FromDouble(oZeile.Betrag());
    // This is read before SetBetrag, which replaces the stored amount with a real one.
    const bool warKein = !oZeile.BetragGelesen().IstBetrag();
    oZeile.SetBetrag(rBetrag);
    m_curGesamt += diff;
    if (warKein)
        std::erase_if(m_OhneBetrag, [&](const TPsrCode& z) {
            return z.ID() == oZeile.ID() && z.Code() == oZeile.Code();
        });
    for (TPsrOhneElement& o : m_OhneElement)
        if (o.oZeile.ID() == oZeile.ID() && o.oZeile.Code() == oZeile.Code()) {
            o.oZeile.SetBetrag(rBetrag);
            m_curOhneElement += diff;
            // A row without element touches only its own list and sum, never the element entries.
            return;
        }
    if (level < 1) return;
    // The loop includes the row's own level. A prefix without an entry is skipped.
    for (int above = level; above >= 1; --above) {
        auto it = m_Eintraege.find(oZeile.Element().CodeBisEbene(above));
        if (it == m_Eintraege.end()) continue;
        it->second.curSumme += diff;
        it->second.iOhneBetrag -= warKein;
        // Only the entry's first row carries curBetrag. A duplicate row with the same code but
        // another id changes only the sums.
        if (above == level && it->second.iPsrId == oZeile.ID()) {
            it->second.curBetrag = neu;
            it->second.bKeinBetrag = false;
        }
    }
}

std::string TPsrSummen::OhneBetragText() const {
    const auto code = [](const TPsrCode& z) {
        // A blank code is shown as "(leer)", so the sentence still names the row.
        return Trim(z.Code()).empty() ? std::string("(leer)") : z.Code();
    };
    // A long stored text is cut, as the amount field cuts what it names.
    const auto text = [](const TPsrCode& z) {
        const std::string& t = z.BetragGelesen().Gespeichert();
        return "„" + (StrLength(t) > 40 ? StrLeft(t, 40) + "…" : t) + "“";
    };
    if (m_OhneBetrag.empty()) return {};
    if (m_OhneBetrag.size() == 1)
        return "In der Zeile " + code(m_OhneBetrag[0]) + " der Kostenplanung steht " +
               text(m_OhneBetrag[0]) + ", und das ist kein Betrag.";
    constexpr std::size_t kZeigen = 5;
    const std::size_t zeigen = std::min(m_OhneBetrag.size(), kZeigen);
    std::string liste;
    for (std::size_t i = 0; i < zeigen; ++i) {
        // " und " goes before the last item only when every row is listed. Otherwise the list ends
        // with ", …".
        const bool letzte = i + 1 == zeigen && zeigen == m_OhneBetrag.size();
        const std::string trenner = i == 0 ? "" : (letzte ? " und " : ", ");
        liste += trenner + code(m_OhneBetrag[i]) + " (" + text(m_OhneBetrag[i]) + ")";
    }
    // Example: seven rows list five separated by commas, then ", …".
    if (zeigen < m_OhneBetrag.size()) liste += ", …";
    return "In den Zeilen " + liste + " der Kostenplanung steht kein Betrag.";
}

const TPsrSummen::Eintrag* TPsrSummen::Get(const std::string& sCode) const {
    auto it = m_Eintraege.find(sCode);
    return it == m_Eintraege.end() ? nullptr : &it->second;
}

int TPsrSummen::Icon(const std::string& sCode) const {
    const Eintrag* e = Get(sCode);
    if (!e) return kPsrIconFrei;
    if (e->iDarunter > 0) return e->iEigeneZeilen > 0 ? kPsrIconDoppelt : kPsrIconDarunter;
    return e->iEigeneZeilen > 0 ? kPsrIconImProjekt : kPsrIconFrei;
}

namespace {

void Uebernehmen(TNodeInfo* node, const TPsrSummen& oSummen, bool bGeaendert) {
    const TPsrSummen::Eintrag* e = oSummen.Get(node->Code());
    int icon = oSummen.Icon(node->Code());
    // Only picture 1 turns into 3. Picture 4 stays, so a removable duplicate remains visible.
    if (bGeaendert && icon == kPsrIconDarunter) icon = kPsrIconGeaendert;
    node->SetNrIcon(icon);
    // An element with rows only below it gets id 0.
    node->SetPSR_ID(e && e->iEigeneZeilen > 0 ? e->iPsrId : 0);
}

}  // namespace

void PsrIconsSetzen(TW260& oTree, const TPsrSummen& oSummen) {
    for (int i = 0; i < oTree.NodeCount(); ++i) Uebernehmen(oTree.NodeAt(i), oSummen, false);
}

std::vector<TNodeInfo*> PsrIconsNachAenderung(TW260& oTree, TNodeInfo* oNode,
                                              const TPsrSummen& oSummen) {
    std::vector<TNodeInfo*> changed;
    // Walks up until GetParentNodeInfo gives none. The node itself is also passed as changed, so
    // it shows 3 when it has rows only below it.
    for (TNodeInfo* node = oNode; node; node = oTree.GetParentNodeInfo(node)) {
        Uebernehmen(node, oSummen, true);
        changed.push_back(node);
    }
    return changed;
}

}  // namespace vq
