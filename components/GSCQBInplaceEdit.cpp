// The column grid's cell editor and cell painter.
#include "GSCQBInplaceEdit.h"

#include "GSCQBConst.h"
#include "GSCQBGridModel.h"
#include "GSCQBPictures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

using G = TGSCQBGridModel;

// The delegate keeps a plain pointer to the grid model and does not own it. Every call maps the
// view's model row r to grid data row r + 1, because grid row 0 is the caption row, and asks the
// grid for the cell's editing rules.
TGSCQBInplaceEdit::TGSCQBInplaceEdit(TGSCQBGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

QWidget* TGSCQBInplaceEdit::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    const TGSCQBEditorInfo info = m_model->EditorInfo(index.column(), index.row() + 1);
    // With no editor, the Output cell is changed by the grid's click (ToggleOutput) rather than by
    // typing.
    if (!info.ShowEditor)
        return nullptr;
    // An empty pick list gets a frameless line edit, made read-only where the column takes no
    // typed text.
    if (info.PickList.isEmpty()) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("InplaceEdit"));
        edit->setReadOnly(info.ReadOnly);
        edit->setFrame(false);
        return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("InplaceEdit"));
    // A combo is editable only where typed text is also accepted. NoInsert keeps typed text out of
    // the items, so the list stays exactly the model's pick list.
    combo->setEditable(!info.ReadOnly);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(DropDownRows);
    combo->addItems(info.PickList);
    // A pick is written at once: the query follows every choice, not only the one left in the cell.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // commitData is a non-const signal of the delegate, but the lambda captured the const this
        // of createEditor, so the const is cast away to emit it.
        auto* self = const_cast<TGSCQBInplaceEdit*>(this);
        Q_EMIT self->commitData(combo);
    });
    return combo;
}

void TGSCQBInplaceEdit::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The pick list follows the row as it is now (Sort Order offers one more number once sorted).
        const TGSCQBEditorInfo info = m_model->EditorInfo(index.column(), index.row() + 1);
        // Signals stay blocked while the items and current entry are reset, so filling the editor
        // fires none of its change signals.
        const QSignalBlocker block(combo);
        if (!info.PickList.isEmpty()) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            // The items are replaced only when they differ from the model's list, so an unchanged
            // list is left as it is.
            if (items != info.PickList) {
                combo->clear();
                combo->addItems(info.PickList);
            }
        }
        // Text found in the list is selected. Text missing from the list is shown as typed in an
        // editable combo, and leaves a read-only combo with no selection (index -1).
        const int at = combo->findText(text);
        if (at >= 0)
            combo->setCurrentIndex(at);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Setting identical text again would reset the cursor and selection, so it is skipped.
        if (edit->text() != text)
            edit->setText(text);
    }
}

void TGSCQBInplaceEdit::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    else
        return;
    // Nothing is written when nothing changed: every write regenerates the query.
    if (text != index.data(Qt::EditRole).toString())
        model->setData(index, text, Qt::EditRole);
}

void TGSCQBInplaceEdit::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const int col = index.column();
    const int row = index.row() + 1;
    const bool selected = option.state & QStyle::State_Selected;
    // The Output column is drawn here in full: the background, then the centred check picture, and
    // never any text.
    if (col == G::ColOutput) {
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        // A row with an empty Column cell, such as the only row of an empty grid, gets no check
        // picture.
        if (!m_model->Cells(G::ColColumn, row).isEmpty()) {
            const QPixmap pic = GSCQBPictures::Picture(m_model->Cells(col, row) == GSCQBConst::SShow
                                                           ? GSCQBConst::PicChecked
                                                           : GSCQBConst::PicUnchecked);
            // The picture is centred with a 1-pixel nudge. For a rect from x 0 to 79, center x is
            // 39, so a 16-pixel picture starts at 39 - 8 + 1 = 32.
            const QPoint at(option.rect.center().x() - pic.width() / 2 + 1,
                            option.rect.center().y() - pic.height() / 2 + 1);
            painter->drawPixmap(at, pic);
        }
        return;
    }
    // The Table and Column cells, and Group By while grouping is off, are painted with the button
    // colour unless selected. Selected cells keep the normal highlight.
    const bool buttonFace =
        col == G::ColTable || col == G::ColColumn || (col == G::ColGroupBy && !m_model->UseGroupBy());
    if (buttonFace && !selected) {
        QStyleOptionViewItem opt(option);
        opt.backgroundBrush = option.palette.button();
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}
