// A small query builder set-up for the tests: a work area with a column grid and a field provider that knows
// a few Northwind-like tables.
#pragma once

#include "GSCQBGridModel.h"
#include "GSCQBLinkModel.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkAreaModel.h"

#include <QHash>
#include <QStringList>

#include <memory>

struct QBFixture {
    std::unique_ptr<TGSCQBWorkAreaModel> workArea = std::make_unique<TGSCQBWorkAreaModel>();
    std::unique_ptr<TGSCQBGridModel> grid = std::make_unique<TGSCQBGridModel>();
    QHash<QString, QStringList> fields{
        {QStringLiteral("Customers"),
         {QStringLiteral("CustomerID"), QStringLiteral("CompanyName"), QStringLiteral("City")}},
        {QStringLiteral("Orders"),
         {QStringLiteral("OrderID"), QStringLiteral("CustomerID"), QStringLiteral("OrderDate"),
          QStringLiteral("Freight")}},
        {QStringLiteral("Order Details"), {QStringLiteral("OrderID"), QStringLiteral("Unit Price")}},
        {QStringLiteral("Categories"), {QStringLiteral("CategoryID"), QStringLiteral("CategoryName")}},
        {QStringLiteral("Products"),
         {QStringLiteral("ProductID"), QStringLiteral("CategoryID"), QStringLiteral("Unit-Price")}},
        {QStringLiteral("2019 Sales"), {QStringLiteral("CustomerID"), QStringLiteral("Amount")}},
        {QStringLiteral("Prices [EUR]"), {QStringLiteral("ProductID"), QStringLiteral("Net [EUR]")}},
    };
    int changes = 0;

    explicit QBFixture(bool withGrid = true) {
        workArea->OnGetTableFields = [this](TGSCQBWorkAreaModel*, const QString& table, QStringList& list) {
            list << fields.value(table);
        };
        workArea->OnChange = [this](TGSCQBWorkAreaModel*) { ++changes; };
        if (withGrid)
            workArea->SetFieldGrid(grid.get());
    }

    //! Adds one table at the given point and returns its box.
    TGSCQBTableModel* add(const QString& table, int x = 0, int y = 0) {
        return workArea->AddTables(x, y, table);
    }

    //! Checks a field as the user does, by name.
    void check(TGSCQBTableModel* box, const QString& field, bool on = true) {
        box->FieldListClickCheck(box->IndexOfField(field), on);
    }

    //! Links two fields by name.
    TGSCQBLinkModel* link(TGSCQBTableModel* t1, const QString& f1, TGSCQBTableModel* t2, const QString& f2) {
        return workArea->AddLink(t1, t1->IndexOfField(f1), t2, t2->IndexOfField(f2));
    }

    //! The grid row of a field.
    int row(TGSCQBTableModel* box, const QString& field) const {
        return grid->FindRow(field, box->TableName());
    }
};
