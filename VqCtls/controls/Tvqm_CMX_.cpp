/*
 * Fills a code-list field from the value-list table and looks entries up by integer code. Each row
 * becomes an entry "code;text;value" plus an item showing the text, so IndexOfCode finds rows by
 * their table ID.
 */
#include "Tvqm_CMX_.h"

#include <QComboBox>

#include "cmod_string.h"
#include "cprg_VQ_SQX.h"

namespace vq {

Tvqm_CMX_::Tvqm_CMX_(QWidget* parent) : TVqmCodeCombo(parent, true) {
    RecreateEditors();
}

int Tvqm_CMX_::GetVqmValueOrg() const {
    // The original text read as an integer; a text that is not a number gives 0.
    return TextToInt(m_sValueOrg.toStdString(), 0);
}

QString Tvqm_CMX_::VqmGetTextZuCode(int iCode) const {
    return EntryToken(IndexOfCode(iCode), 2);
}
QString Tvqm_CMX_::VqmGetWertZuCode(int iCode) const {
    return EntryToken(IndexOfCode(iCode), 3);
}

void Tvqm_CMX_::VqmSetTextZuCode(int iCode, const QString& sText) {
    const int i = IndexOfCode(iCode);
    if (i < 0) return;
    // Rewrites the whole entry and keeps its value token.
    m_lCodes[i] = QString::number(iCode) + ";" + sText + ";" + EntryToken(i, 3);
    // The item is only renamed if one exists at that index.
    if (Combo() && i < Combo()->count()) Combo()->setItemText(i, sText);
}

void Tvqm_CMX_::VqmLixFill(TSQX& poSQX, bool bMitMinus, int iMax) {
    const std::string sql =
        "SELECT LIX_LIS_ID,LIX_LIS_Wert,LIX_LIS_Kurzbeschreibung,LIX_LIV_Beschriftung "
        "FROM LIX_Listen WHERE " +
        poSQX.fUpperWithParam("LIX_LIV_Kuerzel") + "=" +
        poSQX.vS(UpperCase(Trim(m_sListname.toStdString()))) + " ORDER BY LIX_Lfd";
    // The query is closed on this path too before returning.
    if (!poSQX.QueryOpen(sql).empty()) {
        poSQX.QueryClose();
        return;
    }
    if (bMitMinus) {
        // The dash entry has an empty value token.
        m_lCodes.append("0;---;");
        AddItem("---");
    }
    QString caption;
    bool first = true;
    int rows = 0;
    // An iMax of 0 or less means no limit. An iMax of 5 stops after five rows even if more follow,
    // and the "---" entry is not counted.
    while (!poSQX.Eof() && (iMax <= 0 || rows < iMax)) {
        // The caption is taken from the first row only.
        if (first) caption = QString::fromStdString(poSQX.gS("LIX_LIV_Beschriftung"));
        first = false;
        const QString text = QString::fromStdString(poSQX.gS("LIX_LIS_Kurzbeschreibung"));
        const int code = poSQX.gI("LIX_LIS_ID");
        const QString value = QString::fromStdString(poSQX.gS("LIX_LIS_Wert"));
        m_lCodes.append(QString::number(code) + ";" + text + ";" + value);
        AddItem(text);
        ++rows;
        poSQX.Next();
    }
    poSQX.QueryClose();
    // With no rows, or an empty caption, the current caption stays.
    if (!caption.isEmpty()) SetLabel_Caption(caption);
}

}  // namespace vq
