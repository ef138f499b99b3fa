#pragma once

#include <QtCore/qnamespace.h>

// The roles beyond Qt's own through which the invoice grid reads its model: declared once
// here, where the grid and the invoice's items model both reach, as neither library links
// the other.
namespace GridRoles {

// headerData(section, Qt::Horizontal, FooterRole): the footer text of a column.
constexpr int FooterRole = Qt::UserRole + 1;
// data(index, RowEditedRole): the row's cells were edited since the invoice was loaded; the
// grid marks it in the row-number cell.
constexpr int RowEditedRole = Qt::UserRole + 2;

} // namespace GridRoles
