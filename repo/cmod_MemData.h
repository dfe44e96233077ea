#pragma once

#include <string>

#include "FieldType.h"
#include "cprg_Vq_Rpc_Srv.h"

// Field definitions of the report server's memory tables, made at run time from a descriptor
// text: entries "Name,Type" separated by ";" (a ";" after the last entry is allowed). The first
// letter of the type gives the field type: B Boolean, C or S text of the size after the letter
// ("C80"), D date-time, F or R floating point, I integer, M memo, Y money (exact cents); any
// other letter (or none) a text field without size limit.
namespace vq {

// Replaces the table's field definitions by those of the descriptor; the table is left closed
// (and so empty). An empty descriptor leaves it without fields. Nothing happens without a table.
void KbmDefineFields(TkbmMemTable* Table, const std::string& sDescriptor);

// Adds one field (a field of that name is replaced); ftUnknown adds nothing.
void KbmAddFieldDef(TkbmMemTable* Table, TFieldType DataType, const std::string& sName, int iSize);

}  // namespace vq
