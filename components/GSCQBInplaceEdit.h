// The column grid's cell editor: a plain line edit, or a combo box with the cell's pick list (editable where
// the column takes typed text), placed on the cell by the grid. A choice in the list is written at once, so
// the query follows every pick. The Output cells have no editor: the grid draws their check pictures here.
#pragma once

#include <QStyledItemDelegate>

class TGSCQBGridModel;

//! The editor and cell painter of the column grid.
class TGSCQBInplaceEdit : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGSCQBInplaceEdit(TGSCQBGridModel* model, QObject* parent);

    //! Number of rows the drop-down list shows at most.
    static constexpr int DropDownRows = 7;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TGSCQBGridModel* m_model; //!< the grid's cells and rules
};
