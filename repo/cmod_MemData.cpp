/*
 * Rebuilds a memory table's field list from a descriptor text. Entries are split at ';', and each
 * entry is split at ',' into a name and a type. The type's first letter chooses the field type
 * and, for text, its size, and KbmAddFieldDef adds each field.
 */
#include "cmod_MemData.h"

#include "cmod_string.h"
#include "mem_table.h"

namespace vq {

void KbmDefineFields(TkbmMemTable* Table, const std::string& sDescriptor) {
    if (!Table) return;
    TStringList entries = SplitToList(";", sDescriptor, 0);
    // The table is closed and cleared first, so no field of an earlier descriptor survives
    // alongside the new ones.
    Table->close();
    Table->clearFields();
    for (const auto& entry : entries) {
        std::string sName = GetToken(entry, 1, ',');
        // An entry without a name adds nothing, so an empty entry, such as a trailing ';' may
        // leave, is skipped.
        if (sName.empty()) continue;
        std::string sTyp = UpperCase(GetToken(entry, 2, ','));
        // A missing type becomes ' ', which falls to the default case and gives an unsized text
        // field.
        char cTyp = sTyp.empty() ? ' ' : sTyp[0];
        TFieldType typ = TFieldType::ftString;
        int iSize = 0;
        switch (cTyp) {
            case 'B':
                typ = TFieldType::ftBoolean;
                break;
            case 'C':
            case 'S':
                typ = TFieldType::ftString;
                // The digits after the letter give the size: "C80" yields 80, while a bare "S"
                // yields TextToInt's fallback of 0.
                iSize = TextToInt(sTyp.substr(1), 0);
                break;
            case 'D':
                typ = TFieldType::ftDateTime;
                break;
            case 'F':
            case 'R':
                typ = TFieldType::ftFloat;
                break;
            case 'I':
                typ = TFieldType::ftInteger;
                break;
            case 'Y':
                // Money: exact cents, whatever the size of a sum.
                typ = TFieldType::ftCurrency;
                break;
            case 'M':
                typ = TFieldType::ftMemo;
                break;
            default:
                // No computation uses other letters; such a field holds text of any length.
                typ = TFieldType::ftString;
                iSize = 0;
                break;
        }
        KbmAddFieldDef(Table, typ, sName, iSize);
    }
    Table->close();
}

void KbmAddFieldDef(TkbmMemTable* Table, TFieldType DataType, const std::string& sName, int iSize) {
    if (!Table || DataType == TFieldType::ftUnknown) return;
    Table->addField(sName, DataType, iSize);
}

}  // namespace vq
