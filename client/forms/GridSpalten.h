#pragma once

#include <QString>
#include <QTableView>
#include <cstddef>

#include "CxTabModel.h"
#include "cprg_VQ_CxTab.h"

namespace vq {

// Shows the columns of a form's column table on the grid of binder, one grid column per entry
// in the table's order: the caption (nullptr: the column is hidden) and the width (0: the
// grid's own). An entry has at least the members field, caption and width.
template <class TSpalte, std::size_t N>
void ZeigeSpalten(TCxTabVq& binder, QTableView* grid, const TSpalte (&spalten)[N]) {
    int column = 0;
    for (const TSpalte& s : spalten) {
        if (s.caption) binder.DataSource()->SetColumnCaption(s.field, QString::fromUtf8(s.caption));
        if (s.width > 0) grid->setColumnWidth(column, s.width);
        grid->setColumnHidden(column++, s.caption == nullptr);
    }
}

}  // namespace vq
