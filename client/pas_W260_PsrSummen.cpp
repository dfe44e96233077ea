#include "pas_W260_PsrSummen.h"

#include "pas_VqTreeMSR.h"
#include "pas_W260_Psr.h"

namespace vq {

void TPsrSummen::Aufbauen(const TPsr& oPsr) {
    m_Eintraege.clear();
    m_Eintraege.reserve(static_cast<std::size_t>(oPsr.Count()) * 2);
    m_curGesamt = Money();
    for (int i = 0; i < oPsr.Count(); ++i) {
        const TPsrCode* row = oPsr.GetPsrCodeByIndex(i);
        const Money amount = Money::FromDouble(row->Betrag());
        m_curGesamt += amount;
        const int level = row->Ebene();
        if (level < 1) continue;
        Eintrag& own = m_Eintraege[row->CodeBisEbene(level)];
        if (own.iEigeneZeilen++ == 0) {
            own.iPsrId = row->ID();
            own.curBetrag = amount;
        }
        own.curSumme += amount;
        for (int above = level - 1; above >= 1; --above) {
            Eintrag& ancestor = m_Eintraege[row->CodeBisEbene(above)];
            ++ancestor.iDarunter;
            ancestor.curSumme += amount;
        }
    }
}

Money TPsrSummen::GroessteSumme() const {
    const auto size = [](const Money& m) { return m.IsNegative() ? -m : m; };
    Money groesste = m_curGesamt;
    for (const auto& [code, e] : m_Eintraege)
        if (size(e.curSumme) > size(groesste)) groesste = e.curSumme;
    return groesste;
}

void TPsrSummen::BetragSetzen(TPsrCode& oZeile, double rBetrag) {
    const int level = oZeile.Ebene();
    const Money neu = Money::FromDouble(rBetrag);
    const Money diff = neu - Money::FromDouble(oZeile.Betrag());
    oZeile.SetBetrag(rBetrag);
    m_curGesamt += diff;
    if (level < 1) return;
    for (int above = level; above >= 1; --above) {
        auto it = m_Eintraege.find(oZeile.CodeBisEbene(above));
        if (it == m_Eintraege.end()) continue;
        it->second.curSumme += diff;
        if (above == level && it->second.iPsrId == oZeile.ID()) it->second.curBetrag = neu;
    }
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
    if (bGeaendert && icon == kPsrIconDarunter) icon = kPsrIconGeaendert;
    node->SetNrIcon(icon);
    node->SetPSR_ID(e && e->iEigeneZeilen > 0 ? e->iPsrId : 0);
}

}  // namespace

void PsrIconsSetzen(TW260& oTree, const TPsrSummen& oSummen) {
    for (int i = 0; i < oTree.NodeCount(); ++i) Uebernehmen(oTree.NodeAt(i), oSummen, false);
}

std::vector<TNodeInfo*> PsrIconsNachAenderung(TW260& oTree, TNodeInfo* oNode,
                                              const TPsrSummen& oSummen) {
    std::vector<TNodeInfo*> changed;
    for (TNodeInfo* node = oNode; node; node = oTree.GetParentNodeInfo(node)) {
        Uebernehmen(node, oSummen, true);
        changed.push_back(node);
    }
    return changed;
}

}  // namespace vq
