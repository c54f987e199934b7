// Drives a query builder dialog as a user does: drops table names from its list onto the work area, drags
// a field onto a field, ticks fields, and edits grid cells through the grid's cell editor.
#pragma once

#include "GSCQBDrag.h"
#include "GSCQBGrid.h"
#include "GSCQBGridModel.h"
#include "GSCQBTable.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkArea.h"
#include "GSCQBWorkAreaModel.h"
#include "formQueryBuilder.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

struct QBDialogDriver {
    TfrmQueryBuilder& dlg;
    QListWidget* list = dlg.findChild<QListWidget*>(QStringLiteral("lbxTables"));
    TGSCQBWorkArea* area = dlg.findChild<TGSCQBWorkArea*>(QStringLiteral("workarea"));
    TGSCQBGrid* grid = dlg.findChild<TGSCQBGrid*>(QStringLiteral("GSCQBGrid"));
    QPlainTextEdit* sql = dlg.findChild<QPlainTextEdit*>(QStringLiteral("SQLCommand"));

    //! The SQL box's lines once pending refreshes have run.
    QStringList sqlLines() const {
        QCoreApplication::processEvents();
        return sql->toPlainText().split(QLatin1Char('\n'));
    }

    //! Selects the names in the table list and drops them on the work area at a point.
    void dropTables(const QStringList& names, const QPoint& at) {
        list->clearSelection();
        for (const QString& n : names) {
            const auto items = list->findItems(n, Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(n + QStringLiteral(" is not listed")));
            items.first()->setSelected(true);
        }
        std::unique_ptr<QMimeData> mime(GSCQBDrag::tableListMimeData(area->model()));
        drop(mime.get(), area->canvas(), at);
    }

    static void drop(const QMimeData* mime, QWidget* target, const QPoint& at) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropEvent(at, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
    }

    TGSCQBTableModel* box(const QString& table) const { return area->model()->FindTable(table); }

    //! Ticks a field's check mark in its box.
    void tick(const QString& table, const QString& field) {
        TGSCQBTableModel* b = box(table);
        QVERIFY2(b, qPrintable(table + QStringLiteral(" has no box")));
        const int index = b->IndexOfField(field);
        QVERIFY2(index > 0, qPrintable(field + QStringLiteral(" is not in ") + table));
        area->TableWidget(b)->FieldList()->item(index)->setCheckState(Qt::Checked);
    }

    //! Drags a field of one box onto a field of another.
    void link(const QString& t1, const QString& f1, const QString& t2, const QString& f2) {
        TGSCQBTableModel* from = box(t1);
        TGSCQBTableModel* to = box(t2);
        QVERIFY(from && to);
        const int target = to->IndexOfField(f2);
        std::unique_ptr<QMimeData> mime(
            GSCQBDrag::fieldMimeData(area->model(), from, from->IndexOfField(f1)));
        const int y = (target - to->TopIndex()) * TGSCQBTableModel::ItemHeight + 3;
        QDragEnterEvent enter(QPoint(8, y), Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QWidget* vp = area->TableWidget(to)->FieldList()->viewport();
        QApplication::sendEvent(vp, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropEvent(QPoint(8, y), Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &dropEvent);
    }

    //! The grid row of a field.
    int row(const QString& table, const QString& field) const {
        return grid->gridModel()->FindRow(field, table);
    }

    //! Types a cell's text in the cell editor and presses Enter.
    void type(int col, const QString& table, const QString& field, const QString& text) {
        const QModelIndex index = grid->cellIndex(col, row(table, field));
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        QVERIFY2(edit, "no text editor on the cell");
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // The delegate commits an Enter on the next turn of the event loop.
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(grid->gridModel()->Cells(col, row(table, field)) == text, "the cell did not take the text");
    }

    //! Picks an item of a cell's drop-down list.
    void pick(int col, const QString& table, const QString& field, const QString& value) {
        const QModelIndex index = grid->cellIndex(col, row(table, field));
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(index));
        QVERIFY2(combo, "no pick list on the cell");
        const int at = combo->findText(value);
        QVERIFY2(at >= 0, qPrintable(value + QStringLiteral(" is not offered")));
        combo->setCurrentIndex(at);
        Q_EMIT combo->activated(at);
        Q_EMIT grid->itemDelegate()->closeEditor(combo, QAbstractItemDelegate::NoHint);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    //! Clicks a field's Output cell.
    void clickOutput(const QString& table, const QString& field) {
        const QRect r = grid->visualRect(grid->cellIndex(TGSCQBGridModel::ColOutput, row(table, field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    //! Builds the worked example: Customers and Orders joined on CustomerID, CompanyName captioned Name,
    //! OrderDate sorted descending, Freight hidden with the criteria "> 100". Names are passed as the
    //! database lists them.
    void workedExample(const QString& customers, const QString& orders, const QString& customerId,
                       const QString& companyName, const QString& orderDate, const QString& freight) {
        using G = TGSCQBGridModel;
        dropTables({customers, orders}, QPoint(20, 20));
        area->model()->FindTable(orders)->MoveTo(QPoint(260, 30));
        link(customers, customerId, orders, customerId);
        tick(customers, companyName);
        tick(orders, orderDate);
        tick(orders, freight);
        type(G::ColAlias, customers, companyName, QStringLiteral("Name"));
        pick(G::ColSortType, orders, orderDate, QStringLiteral("Descending"));
        clickOutput(orders, freight);
        type(G::ColCriteria, orders, freight, QStringLiteral("> 100"));
    }
};
