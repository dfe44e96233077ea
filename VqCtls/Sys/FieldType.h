#pragma once

namespace vq {

// Column types of the data-access layer, as the result sets of the database adapters report
// them. Only the ones the system looks at are distinguished; the rest map to ftUnknown.
enum class TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftLargeint,
    ftMemo,
    ftWideMemo,
    ftOraClob,
    ftBlob,
    ftGuid,
};

}  // namespace vq
