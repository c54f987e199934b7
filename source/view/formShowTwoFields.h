// The two-field dialog: two cell texts side by side, their common beginning selected in the left memo and
// the caption saying how many characters match.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

//! "Compare two fields": Memo1 holds the left text, Memo2 the right text.
class TfrmShowTwoFields : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowTwoFields(QWidget* parent = nullptr);

    //! Puts the two texts in the memos.
    void SetTexts(const QString& left, const QString& right);
    //! Selects the common beginning of the two texts in Memo1 and sets the caption: the count followed by
    //! " characters match", or "Fields are identical" (all of Memo1 selected). Runs when the dialog shows.
    void MarkFirstDifference();

    QPlainTextEdit* Memo1 = nullptr; //!< left text, read-only
    QPlainTextEdit* Memo2 = nullptr; //!< right text, read-only
    QPushButton* OKBtn = nullptr;    //!< "&OK", default button

protected:
    void showEvent(QShowEvent* event) override;
};

//! Shows the two texts in a modal TfrmShowTwoFields and frees it when it closes.
void ShowTwoFields(const QString& left, const QString& right, QWidget* parent = nullptr);
