// Small builders for the comparison view's tests: result tables from rows of variants (the fetched results a
// query page would hold) and reads of what a grid shows; field shorthand, table loading and the temporary
// settings store come from the engine tests' fixtures.
#pragma once

#include "EngineFixtures.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QTableView>
#include <QVariant>

#include <memory>

namespace viewtest {

//! A fetched result: the fields and rows (one variant per field, invalid = null) loaded into a table.
inline std::unique_ptr<ResultTable> result(const QList<FieldDef>& defs, const QList<QVariantList>& rows) {
    auto table = std::make_unique<ResultTable>();
    fill(*table, defs, rows);
    return table;
}

//! Texts of one column of a grid, top to bottom.
inline QStringList columnTexts(const QTableView* grid, int column = 0) {
    QStringList texts;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->index(r, column).data().toString());
    return texts;
}

//! Grid row whose first column shows text, -1 when none.
inline int rowOf(const QTableView* grid, const QString& text) {
    return int(columnTexts(grid).indexOf(text));
}

//! Text and background colour of a grid row.
inline std::pair<QColor, QColor> coloursAt(const QTableView* grid, int row, int column = 0) {
    const QModelIndex index = grid->model()->index(row, column);
    return {index.data(Qt::ForegroundRole).value<QColor>(), index.data(Qt::BackgroundRole).value<QColor>()};
}

//! First-column text of the grid's current row (empty when none).
inline QString currentKey(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? grid->model()->index(index.row(), 0).data().toString() : QString();
}

} // namespace viewtest
