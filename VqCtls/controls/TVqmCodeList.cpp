/*
 * Stores each choice as a "code;text" entry next to the editor item with the same index, and reads
 * codes and texts back by token. The selected item's code is the field's text. Read as an integer,
 * that code is also the field's value and its SQL value.
 */
#include "TVqmCodeList.h"

#include "cmod_string.h"

namespace vq {

int TVqmCodeList::VqmAddToList(const QString& sCode, const QString& sText) {
    m_lCodes.append(sCode + ";" + sText);
    AddItem(sText);
    // This is the new item's index, as long as the editor's items have stayed in step with
    // m_lCodes.
    return ItemCount() - 1;
}

void TVqmCodeList::VqmClearList() {
    m_lCodes.clear();
    RebuildItems();
}

QString TVqmCodeList::EntryToken(int Index, int n) const {
    // An index outside the list, including the -1 that IndexOfCode returns for a miss, gives an
    // empty text.
    if (Index < 0 || Index >= m_lCodes.size()) return {};
    return QString::fromStdString(GetListToken(m_lCodes[Index].toStdString(), n)).trimmed();
}

QString TVqmCodeList::GetListItemText(int Index) const {
    return EntryToken(Index, 2);
}
QString TVqmCodeList::GetListItemCode(int Index) const {
    return EntryToken(Index, 1);
}

int TVqmCodeList::IndexOfCode(int iCode) const {
    const QString code = QString::number(iCode);
    for (int i = 0; i < m_lCodes.size(); ++i)
        if (EntryToken(i, 1) == code) return i;
    return -1;
}

QString TVqmCodeList::GetVqmText() const {
    const int i = SelectedIndex();
    return i < 0 ? QString() : GetListItemCode(i);
}

int TVqmCodeList::GetVqmValue() const {
    const int i = SelectedIndex();
    // With no selection the value is 0, which matches an entry whose code is 0.
    return i < 0 ? 0 : TextToInt(GetListItemCode(i).toStdString(), 0);
}

QString TVqmCodeList::VqmTextSQL(const std::string&) const {
    return QString::number(GetVqmValue());
}

}  // namespace vq
