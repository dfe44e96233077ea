#include "pas_VqTreeMSR.h"

#include <fstream>

#include "Cp1252.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "sql_driver.h"
#include "pas_W260_Filter.h"

namespace vq {

namespace {
constexpr int kMaxLevel = 20;
}  // namespace

TW260::TW260() : XLSuchTreffer(TXList::CreateEx()) {}

TW260::~TW260() {
    // Nodes first, then the rules they point to.
    m_NodeIndex.clear();
    m_Nodes.clear();
    m_Rules.clear();
}

std::string TW260::SortedNodeId(int iEbene, int iVg, int iLfd) {
    return std::to_string(iEbene) + IntToZeroText(iVg, 3, false, "*") +
           IntToZeroText(iLfd, 3, false, "*");
}

std::vector<std::string> TW260::codeParts(const std::string& sCode) {
    std::vector<std::string> parts;
    if (sCode.empty()) return parts;
    for (std::size_t from = 0; static_cast<int>(parts.size()) < kMaxLevel;) {
        const std::size_t to = sCode.find('.', from);
        parts.push_back(sCode.substr(from, to == std::string::npos ? to : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return parts;
}

void TW260::ordneRegeln() {
    m_Geschwister.Clear();
    for (std::size_t i = 0; i < m_Rules.size(); ++i) m_Geschwister.Hinzufuegen(m_Rules[i]);
    m_Geschwister.Ordnen();
}

const TVQRecord_TABLE_MSR_MasterRegeln* TW260::RuleAt(int iEbene, int iVg, int iLfd) const {
    for (const int pos : m_Geschwister.Gruppe(iEbene, iVg)) {
        const auto& rule = m_Rules[static_cast<std::size_t>(pos)];
        if (rule.MSR_Lfd() == iLfd) return &rule;
    }
    return nullptr;
}

std::vector<const TVQRecord_TABLE_MSR_MasterRegeln*> TW260::Geschwister(int iEbene, int iVg) const {
    std::vector<const TVQRecord_TABLE_MSR_MasterRegeln*> rules;
    for (const int pos : m_Geschwister.Gruppe(iEbene, iVg))
        rules.push_back(&m_Rules[static_cast<std::size_t>(pos)]);
    return rules;
}

const TVQRecord_TABLE_MSR_MasterRegeln* TW260::RuleByKey(const std::string& sKey) const {
    for (const int pos : m_Geschwister.Alle()) {
        const auto& rule = m_Rules[static_cast<std::size_t>(pos)];
        if (SortedNodeId(rule.MSR_Ebene(), rule.MSR_MST_IX_Parent(), rule.MSR_Lfd()) == sKey)
            return &rule;
    }
    return nullptr;
}

TVQRecord_TABLE_MSR_MasterRegeln* TW260::RuleForChange(int iEbene, int iVg, int iId) {
    for (const int pos : m_Geschwister.Gruppe(iEbene, iVg)) {
        auto& rule = m_Rules[static_cast<std::size_t>(pos)];
        if (rule.MSR_ID() == iId) return &rule;
    }
    return nullptr;
}

void TW260::RekeyRules() {
    ordneRegeln();
}

std::string TW260::TreeStateFile() const {
    if (!SQX || !SQX->UserLogin()) return {};
    return ChangeExt(SQX->UserLogin()->GetDirIniInpFile(""), m_bProjektStruktur ? "ip1" : "im1");
}

std::string TW260::WriteTreeState(const std::function<bool(const TNodeInfo&)>& bIsOpen) const {
    const std::string file = TreeStateFile();
    if (file.empty()) return {};
    std::string text = MarkedNode + "\r\n";
    std::vector<const TNodeInfo*> open;
    const auto below = [](const TNodeInfo* node, const TNodeInfo* ancestor) {
        const std::string& a = ancestor->Code();
        return node->Code().size() > a.size() && node->Code().compare(0, a.size(), a) == 0 &&
               node->Code()[a.size()] == '.';
    };
    for (const TNodeInfo& node : m_Nodes) {
        while (!open.empty() && !below(&node, open.back())) {
            text += open.back()->Code() + "\r\n";
            open.pop_back();
        }
        if (bIsOpen(node)) open.push_back(&node);
    }
    while (!open.empty()) {
        text += open.back()->Code() + "\r\n";
        open.pop_back();
    }
    // A file that is there but could not be read keeps what it holds.
    const std::string problem = ConfigFileProblem(file, kMaxTreeStateBytes);
    if (!problem.empty()) return problem;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? std::string() : "Die Datei " + file + " kann nicht geschrieben werden.";
}

std::string TW260::Execute() {
    if (!SQX) return "Pointer nicht gesetzt.";
    // The rules are read once, front to back: their rows may stream and need not stay.
    sqldrv::StreamingScope streaming(sqldrv::StreamingScope::Rows::ReadOnce);
    std::string error = SQX->QueryOpen(
        "SELECT * FROM MSR_MasterRegeln WHERE MSR_Nr_Struktur=1 "
        "ORDER BY MSR_Ebene,MSR_MST_IX_Parent,MSR_Lfd");
    if (!error.empty()) return error;
    TVQRowReader reader(*SQX, TVQRecord_TABLE_MSR_MasterRegeln::Class());
    while (error.empty() && !SQX->Eof()) {
        m_Rules.emplace_back().FillFromRow(reader);
        error = SQX->Next();
    }
    SQX->QueryClose();
    // Rules that could not all be read give no tree: part of the catalogue is not shown as all.
    if (!error.empty()) {
        m_Rules.clear();
        return error;
    }
    ordneRegeln();

    SLExpanded.clear();
    m_Expanded.clear();
    MarkedNode.clear();
    const std::string stateFile = TreeStateFile();
    std::string content;
    // Read with the checks of configuration files: a device, a named pipe or a huge file gives
    // the tree without a stored state (the program says so at its start).
    if (!stateFile.empty() && FileExists(stateFile) &&
        ReadConfigFile(stateFile, content, kMaxTreeStateBytes).empty()) {
        std::string line;
        for (char c : cp1252::decodeFileText(content) + "\n") {
            if (c == '\r') continue;
            if (c == '\n') {
                SLExpanded.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!content.empty() && content.back() == '\n') SLExpanded.pop_back();
        if (!SLExpanded.empty()) {
            MarkedNode = SLExpanded.front();
            SLExpanded.erase(SLExpanded.begin());
        }
        m_Expanded.insert(SLExpanded.begin(), SLExpanded.end());
    }

    m_NodeIndex.reserve(m_Rules.size());
    BuildNodes(1, 0);
    return {};
}

// One sibling group, each rule followed by its subtree: every rule of the group, in the order of
// the running numbers (rules of one number by MSR_ID).
void TW260::BuildNodes(int iEbene, int iVg) {
    if (iEbene > MaxEbene || iEbene > kMaxLevel) return;
    for (const int pos : m_Geschwister.Gruppe(iEbene, iVg)) {
        const TVQRecord_TABLE_MSR_MasterRegeln* rule = &m_Rules[static_cast<std::size_t>(pos)];
        ++LfdZeile;
        const int level = rule->MSR_Ebene();
        const int ix = rule->MSR_MST_IX();
        // The dotted code is the parent's code and this rule's number.
        const std::string* code = &m_Dotted[0];
        if (level >= 1 && level <= kMaxLevel) {
            const auto l = static_cast<std::size_t>(level);
            CodeArray[l] = std::to_string(ix);
            m_Codes[l] = ix;
            // Built in place: the level's text keeps its room from one rule to the next.
            m_Dotted[l].assign(level == 1 ? std::string_view() : m_Dotted[l - 1]);
            if (level > 1) m_Dotted[l] += '.';
            m_Dotted[l] += CodeArray[l];
            code = &m_Dotted[l];
        }
        // Only a plant element is hidden, by its own code below the codes of its level-4 and
        // level-3 ancestors. Rules of the other levels are never asked about: a level-4 rule
        // whose code equals that of a hidden element below it stays, and so does all else.
        bool sichtbar = m_oW260Filter != nullptr;
        bool ausgeblendet = false;
        if (sichtbar && level == TW260Filter::kEbene &&
            !m_oW260Filter->IsVisibleE5_E3(m_Codes[3], m_Codes[4], ix)) {
            ausgeblendet = true;
            sichtbar = ImmerZeigen && ImmerZeigen(*code);
        }
        if (sichtbar) {
            TNodeInfo& node = m_Nodes.emplace_back();
            node.m_sCode = *code;
            node.m_oMSR = rule;
            node.m_oW260 = this;
            node.m_iPosition = static_cast<int>(m_Nodes.size() - 1);
            node.m_bAusgeblendet = ausgeblendet;
            node.Marked = *code == MarkedNode;
            node.Expanded = !m_Expanded.empty() && m_Expanded.count(*code) > 0;
            // A lookup finds the first; the key is the node's own code, which never changes.
            m_NodeIndex.add(node.m_sCode, node.m_iPosition);
        }
        BuildNodes(iEbene + 1, ix);
    }
}

TNodeInfo* TW260::GetNodeInfo(const std::string& sCode) const {
    const int pos = m_NodeIndex.find(sCode);
    return pos < 0 ? nullptr : &m_Nodes[static_cast<std::size_t>(pos)];
}

TNodeInfo* TW260::GetParentNodeInfo(const TNodeInfo* p_oNodeInfo) const {
    if (!p_oNodeInfo) return nullptr;
    std::vector<std::string> parts = codeParts(p_oNodeInfo->Code());
    if (parts.size() < 2) return nullptr;
    std::string parent;
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) parent += (k ? "." : "") + parts[k];
    return GetNodeInfo(parent);
}

TNodeInfo* TW260::GetFirstChildNodeInfo(const TNodeInfo* p_oNodeInfo) const {
    if (!p_oNodeInfo) return nullptr;
    const int pos = m_NodeIndex.find(p_oNodeInfo->Code());
    if (pos < 0 || static_cast<std::size_t>(pos) + 1 >= m_Nodes.size()) return nullptr;
    TNodeInfo* next = &m_Nodes[static_cast<std::size_t>(pos) + 1];
    const std::string prefix = p_oNodeInfo->Code() + ".";
    return next->Code().rfind(prefix, 0) == 0 ? next : nullptr;
}

TNodeInfo* TW260::GetNextNodeInfo(const TNodeInfo* p_oNodeInfo) const {
    if (!p_oNodeInfo) return nullptr;
    const int pos = m_NodeIndex.find(p_oNodeInfo->Code());
    if (pos < 0 || static_cast<std::size_t>(pos) + 1 >= m_Nodes.size()) return nullptr;
    std::vector<std::string> parts = codeParts(p_oNodeInfo->Code());
    if (parts.empty()) return nullptr;
    std::string prefix;
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) prefix += (k ? "." : "") + parts[k];
    for (std::size_t i = static_cast<std::size_t>(pos) + 1; i < m_Nodes.size(); ++i) {
        TNodeInfo* candidate = &m_Nodes[i];
        if (codeParts(candidate->Code()).size() != parts.size()) continue;
        if (prefix.empty() || candidate->Code().rfind(prefix + ".", 0) == 0) return candidate;
        return nullptr;
    }
    return nullptr;
}

bool TNodeInfo::HasChildren() const {
    if (!m_oW260 || !m_oMSR) return false;
    return !m_oW260->m_Geschwister.Gruppe(m_oMSR->MSR_Ebene() + 1, m_oMSR->MSR_MST_IX()).empty();
}

const TNodeInfo* TNodeInfo::ancestor(int iEbene) const {
    if (!m_oW260 || iEbene <= 0) return nullptr;
    std::vector<std::string> parts = TW260::codeParts(m_sCode);
    if (static_cast<int>(parts.size()) < iEbene) return nullptr;
    std::string code;
    for (int k = 0; k < iEbene; ++k) code += (k ? "." : "") + parts[static_cast<std::size_t>(k)];
    return m_oW260->GetNodeInfo(code);
}

std::string TNodeInfo::TextProEbene(int iEbene) const {
    const TNodeInfo* n = ancestor(iEbene);
    return n && n->m_oMSR ? n->m_oMSR->MSR_Text() : std::string();
}

int TNodeInfo::KostenartProEbene(int iEbene, int iKostenart) const {
    const TNodeInfo* n = ancestor(iEbene);
    if (!n || !n->m_oMSR) return 0;
    if (iKostenart == 1) return n->m_oMSR->MSR_IX_Kostenart();
    if (iKostenart == 2) return n->m_oMSR->MSR_IX_Kostenart2();
    return 0;
}

}  // namespace vq
