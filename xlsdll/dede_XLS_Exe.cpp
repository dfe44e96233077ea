#include "dede_XLS_Exe.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GermanFormat.h"
#include "TIniFile.h"
#include "cmod_date.h"
#include "cmod_fil.h"

namespace vq {

namespace {

const char* const kSection = "Datei";

// The file as named, or a file of the same name in another letter case in its folder (template
// names are looked up as on a file system that ignores case); empty when there is none.
std::string FindFileIgnoringCase(const std::string& sPath) {
    if (sPath.empty()) return {};
    if (FileExists(sPath)) return sPath;
    std::string sDir = FilePathOf(sPath);
    std::string sName = FileNameWithExt(sPath);
    std::string sFound;
    if (DIR* d = opendir(sDir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (SameText(e->d_name, sName) && FileExists(sDir + e->d_name)) {
                sFound = sDir + e->d_name;
                break;
            }
        }
        closedir(d);
    }
    return sFound;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// An empty regular file: a numbered name reserved for an output that is not written yet.
bool ReservedName(const std::string& sFile) {
    struct stat st {};
    return stat(sFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// The template finder of the library: like the report server's, but without the ".xlsm" step.
class TXlsFileMuster {
public:
    TXlsFileMuster(std::string sDirMuster, std::string sDirFile, std::string sFile)
        : m_sDirMuster(std::move(sDirMuster)),
          m_sDirFile(std::move(sDirFile)),
          m_sFile(std::move(sFile)) {}

    // sReserved: a numbered output name the caller has reserved already; when it is one of this
    // pattern it is kept, so that one workbook takes one number.
    bool Execute(const std::string& sReserved) {
        m_sApp.clear();
        m_sFullPathMuster.clear();
        m_sFullPathFile.clear();
        for (const char* ext : {"xlsx", "xls"}) {
            std::string found =
                FindFileIgnoringCase(AddBackslash(m_sDirMuster) + m_sFile + "." + ext);
            if (found.empty()) continue;
            m_sApp = ext;
            m_sFullPathMuster = found;
            m_sFullPathFile =
                OfThisPattern(sReserved)
                    ? sReserved
                    : NextFreeExchangeFile(AddBackslash(m_sDirFile), m_sFile + "_", m_sApp, 5, "");
            return true;
        }
        return false;
    }

    const std::string& FullPathMuster() const { return m_sFullPathMuster; }
    const std::string& FullPathFile() const { return m_sFullPathFile; }

private:
    // A reserved name <output folder><name>_<four digits>.<extension found>, letter case aside.
    bool OfThisPattern(const std::string& sPath) const {
        if (!ReservedName(sPath) || AddBackslash(FilePathOf(sPath)) != AddBackslash(m_sDirFile))
            return false;
        const std::string sName = FileNameWithExt(sPath);
        const std::string sPrefix = m_sFile + "_", sExt = "." + m_sApp;
        if (sName.size() != sPrefix.size() + 4 + sExt.size()) return false;
        for (std::size_t k = sPrefix.size(); k < sPrefix.size() + 4; ++k)
            if (sName[k] < '0' || sName[k] > '9') return false;
        return SameText(sName.substr(0, sPrefix.size()), sPrefix) &&
               SameText(sName.substr(sPrefix.size() + 4), sExt);
    }

    std::string m_sDirMuster, m_sDirFile, m_sFile, m_sApp, m_sFullPathMuster, m_sFullPathFile;
};

int FindIndex(const TStringList& list, const std::string& sName) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (SameText(list[i], sName)) return static_cast<int>(i);
    return -1;
}

}  // namespace

TXlsPatch::TXlsPatch(const std::string& p_sXlsMuster, const std::string& p_sXlsDatei,
                     sheet::XlsxWorkbook* p_oImport)
    : m_sXlsMuster(p_sXlsMuster), m_sXlsDatei(p_sXlsDatei) {
    if (p_oImport) {
        m_oFlexCelImport1 = p_oImport;
    } else {
        m_ownImport = std::make_unique<sheet::XlsxWorkbook>();
        m_oFlexCelImport1 = m_ownImport.get();
        m_bCreated = true;
    }
}

TXlsPatch::~TXlsPatch() {
    if (m_bOpen) m_oFlexCelImport1->close();
}

std::string TXlsPatch::Init() {
    // A template that is also named as the output stays: deleting it would lose it. An empty
    // file is the name reserved for this output and stays until the workbook replaces it.
    if (FileExists(m_sXlsDatei) && !SameFile(m_sXlsDatei, m_sXlsMuster) &&
        !ReservedName(m_sXlsDatei))
        FileDelete(m_sXlsDatei);

    std::string sIni =
        m_sXlsMuster.empty() ? std::string() : FindFileIgnoringCase(ChangeExt(m_sXlsMuster, "ini"));
    if (!sIni.empty()) ReadDescription(sIni);

    if (!m_sXlsFormular.empty()) {
        TXlsFileMuster muster(FilePathOf(sIni), FilePathOf(m_sXlsDatei), m_sXlsFormular);
        if (muster.Execute(m_sXlsDatei)) {
            // The name reserved for the output goes to the form's own numbered file.
            if (ReservedName(m_sXlsDatei) && m_sXlsDatei != muster.FullPathFile())
                FileDelete(m_sXlsDatei);
            m_sXlsMuster = muster.FullPathMuster();
            m_sXlsDatei = muster.FullPathFile();
        } else {
            m_sXlsMuster.clear();
            m_sXlsDatei.clear();
        }
    }

    std::string err = m_oFlexCelImport1->open(m_sXlsMuster);
    if (!err.empty()) return err;
    m_bOpen = true;
    return {};
}

void TXlsPatch::ReadDescription(const std::string& sIni) {
    TIniFile ini(sIni);
    m_sStand = ini.ReadString(kSection, "Stand", "");
    m_sPlanjahr = ini.ReadString(kSection, "Planjahr", "");
    m_sXlsFormular = Trim(ini.ReadString(kSection, "Formular", ""));
    m_iQuellZeile = ini.ReadInteger(kSection, "Inhaltszeile", 1);
    m_iQuellAnz = ini.ReadInteger(kSection, "Inhaltsanzahl", 1);
    m_iAnfZeileMinus1 = m_iQuellZeile - 1;

    int nSpalten = ini.ReadInteger(kSection, "AnzahlSpalten", 0);
    for (int n = 1; n <= nSpalten; ++n) {
        std::string v = ini.ReadString(kSection, "Spalte" + std::to_string(n), "");
        double faktor = TextToFloat(GetToken(v, 2, ';'), 0);
        if (faktor < 1E-8) faktor = 1;
        m_SLVarName.push_back(UpperCase(Trim(GetToken(v, 1, ';'))));
        m_SLVarSpalte.push_back(std::to_string(n));
        m_SLVarFaktor.push_back(FormatFloatGeneral(faktor, '.'));
        m_varSpalte.push_back(n);
        m_varFaktor.push_back(faktor);
    }
    int nZellen = ini.ReadInteger(kSection, "AnzahlZellen", 0);
    for (int n = 1; n <= nZellen; ++n) {
        std::string v = ini.ReadString(kSection, "Z" + std::to_string(n), "");
        m_SLZellName.push_back(Trim(GetToken(v, 1, ';')));
        m_SLZellSheet.push_back(std::to_string(TextToInt(GetToken(v, 2, ';'), 0)));
        m_SLZellZeile.push_back(std::to_string(TextToInt(GetToken(v, 3, ';'), 0)));
        m_SLZellSpalte.push_back(std::to_string(TextToInt(GetToken(v, 4, ';'), 0)));
    }
    int nLoeschen = ini.ReadInteger(kSection, "AnzahlLoeschen", 0);
    for (int n = 1; n <= nLoeschen; ++n) {
        std::string v = ini.ReadString(kSection, "Loeschen" + std::to_string(n), "");
        m_SLLoeschAnf.push_back(std::to_string(TextToInt(GetToken(v, 1, ';'), 0)));
        m_SLLoeschEnd.push_back(std::to_string(TextToInt(GetToken(v, 2, ';'), 0)));
    }
    int nParameter = ini.ReadInteger(kSection, "AnzahlParameter", 0);
    for (int n = 1; n <= nParameter; ++n)
        m_SLParameter.push_back(ini.ReadString(kSection, "Parameter" + std::to_string(n), ""));

    m_iAktZeile = m_iQuellZeile + m_iQuellAnz - 1;
}

std::string TXlsPatch::Save() {
    WriteStandCell();
    // Ranges go from the lowest on the sheet upwards, so that no deletion moves a range still
    // to come; for ranges listed top to bottom this is from the last entry back to the first.
    std::vector<std::pair<int, int>> ranges;
    for (std::size_t i = 0; i < m_SLLoeschAnf.size(); ++i)
        ranges.emplace_back(TextToInt(m_SLLoeschAnf[i], 0), TextToInt(m_SLLoeschEnd[i], 0));
    std::vector<std::size_t> order(ranges.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ranges[a].first > ranges[b].first;
    });
    for (std::size_t i : order) {
        int count = ranges[i].second - ranges[i].first + 1;
        if (ranges[i].first >= 1 && count > 0)
            m_oFlexCelImport1->deleteRows(ranges[i].first, count);
    }
    return m_oFlexCelImport1->saveAs(m_sXlsDatei);
}

std::string TXlsPatch::Fini() {
    m_oFlexCelImport1->close();
    m_bOpen = false;
    return {};
}

void TXlsPatch::WriteStandCell() {
    int iZeile = TextToInt(GetToken(m_sStand, 1, ';'), 0);
    int iSpalte = TextToInt(GetToken(m_sStand, 2, ';'), 0);
    if (iZeile <= 0 || iSpalte <= 0) return;
    std::string s = "Stand: ";
    if (m_Stand > kNoDateBound) s += FormatDateTime("dd.mm.yyyy", m_Stand);
    m_oFlexCelImport1->setCellValue(iZeile, iSpalte, Variant(s));
}

void TXlsPatch::CreateNeueZeile(int p_iQuellZeile) {
    ++m_iAktZeile;
    m_oFlexCelImport1->insertRowCopy(p_iQuellZeile, m_iAktZeile);
}

void TXlsPatch::PokeByName(const std::string& p_sName, const Variant& vWert) {
    int i = IndexOf(p_sName);
    if (i < 0) return;
    int iSpalte = m_varSpalte[static_cast<std::size_t>(i)];
    double faktor = m_varFaktor[static_cast<std::size_t>(i)];
    if (std::fabs(faktor - 1) <= 0.001) {
        m_oFlexCelImport1->setCellValue(m_iAktZeile, iSpalte, vWert);
        return;
    }
    double r = 0;
    if (vWert.kind() == Variant::Kind::Text) {
        // A text that is no number cannot be divided; it is written as it is, so that the
        // sheet shows what came instead of a wrong number.
        if (!TryTextToFloat(vWert.asText(), r)) {
            m_oFlexCelImport1->setCellValue(m_iAktZeile, iSpalte, vWert);
            return;
        }
    } else {
        r = vWert.asReal();  // Null and Empty count as 0
    }
    m_oFlexCelImport1->setCellValue(m_iAktZeile, iSpalte, Variant(r / faktor));
}

void TXlsPatch::ZellByName(const std::string& p_sName, const Variant& vWert) {
    int i = FindIndex(m_SLZellName, Trim(p_sName));
    if (i < 0) return;
    auto k = static_cast<std::size_t>(i);
    if (!m_oFlexCelImport1->setActiveSheet(TextToInt(m_SLZellSheet[k], 0)).empty()) return;
    m_oFlexCelImport1->setCellValue(TextToInt(m_SLZellZeile[k], 0), TextToInt(m_SLZellSpalte[k], 0),
                                    vWert);
}

void TXlsPatch::Poke(int iZeile, int iSpalte, const Variant& vWert) {
    m_oFlexCelImport1->setCellValue(iZeile, iSpalte, vWert);
}

Variant TXlsPatch::Peak(int iZeile, int iSpalte) {
    return m_oFlexCelImport1->cellValue(iZeile, iSpalte);
}

bool TXlsPatch::PeakB(int iZeile, int iSpalte) {
    return Peak(iZeile, iSpalte).asBoolean();
}

TDateTime TXlsPatch::PeakD(int iZeile, int iSpalte) {
    return Peak(iZeile, iSpalte).asReal();
}

int TXlsPatch::PeakI(int iZeile, int iSpalte) {
    return static_cast<int>(Peak(iZeile, iSpalte).asInteger());
}

double TXlsPatch::PeakR(int iZeile, int iSpalte) {
    return Peak(iZeile, iSpalte).asReal();
}

std::string TXlsPatch::PeakS(int iZeile, int iSpalte) {
    return Peak(iZeile, iSpalte).asText();
}

std::string TXlsPatch::ParamS(int Nr) {
    if (Nr < 1 || Nr > static_cast<int>(m_SLParameter.size())) return {};
    return m_SLParameter[static_cast<std::size_t>(Nr - 1)];
}

void TXlsPatch::SetzePlanjahr(int p_iJahr) {
    int iZeile = TextToInt(GetToken(m_sPlanjahr, 1, ';'), 0);
    int iSpalte = TextToInt(GetToken(m_sPlanjahr, 2, ';'), 0);
    if (iZeile > 0 && iSpalte > 0)
        m_oFlexCelImport1->setCellValue(iZeile, iSpalte, Variant(p_iJahr));
}

int TXlsPatch::IndexOf(const std::string& p_sName) {
    // The names are stored upper-cased, so the upper-cased name matches exactly.
    const std::string sName = UpperCase(Trim(p_sName));
    for (std::size_t i = 0; i < m_SLVarName.size(); ++i)
        if (m_SLVarName[i] == sName) return static_cast<int>(i);
    return -1;
}

int TXlsPatch::SheetNr() {
    m_iSheetNr = m_oFlexCelImport1->activeSheet();
    return m_iSheetNr;
}

void TXlsPatch::SetSheetNr(int Value) {
    m_oFlexCelImport1->setActiveSheet(Value);
}

}  // namespace vq
