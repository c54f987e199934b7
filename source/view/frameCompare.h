// The Comparison page: both fetched results copied into detail tables, compared by the comparer and shown
// side by side in two grids coloured by row state; difference stepping, the differences label and the
// two-field dialog; the Format menu, match by field name, hiding matching rows, title-click sorting; and
// grouping both sides by one column with totals.
#pragma once

#include "UComparer.h"

#include <QWidget>

#include <memory>
#include <vector>

class ResultTableModel;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class ResultTable;

//! The content of the wizard's Comparison page.
class TframCompare : public QWidget {
    Q_OBJECT
public:
    explicit TframCompare(QWidget* parent = nullptr);
    ~TframCompare() override;

    //! The two fetched results the comparison copies from (the query pages' results; not owned, never
    //! re-run). Either may be null until its page has fetched.
    void SetSources(const ResultTable* left, const ResultTable* right);
    //! Copies both results into the detail tables and compares them. Shows the failure's message (and
    //! lblLeftWarn in place of the grids) when anything fails; answers whether the comparison succeeded.
    bool RunComparison();
    //! Shows or hides the grids; lblLeftWarn shows while they are hidden.
    void SetSideBySideVisible(bool visible);
    //! Whether the grids (not lblLeftWarn) are the panel shown.
    [[nodiscard]] bool IsSideBySideVisible() const;

    //! The comparer (options, answers).
    [[nodiscard]] TComparer& comparer() { return *Comparer; }
    //! Whether a comparison has succeeded since the frame was made.
    [[nodiscard]] bool isCompared() const { return Compared; }

    // Handlers, named after their control and event.
    void cbxMatchByFieldNameClick();
    void cbxHideMatchingClick();
    void mnuFormatPopup();
    void mnuFormatCasesensitiveClick();
    void mnuFormatWhiteSpaceClick();
    void mnuFormatNumberFormatClick();
    void mnuFormatDateTimeFormatClick();
    void gridSortOnTitleClick(QTableView* grid, int column);
    void tbnNextClick();
    void tbnPreviousClick();
    void CompareSelectedFields();
    void lblDifferencesClick();
    void cboGroupByFieldChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar();
    void buildSideBySide();
    void buildLegend();
    void connectGrid(QTableView* grid, ResultTable* table, bool isRight);
    [[nodiscard]] ResultTableModel* modelOf(QTableView* grid) const;
    void ApplyDisplayFormats(ResultTable& table);
    void fitColumns(QTableView* grid, const ResultTable& table);
    [[nodiscard]] int CountCommonFieldNames() const;
    [[nodiscard]] bool LeftFilterRecord(int storageRow) const;
    [[nodiscard]] bool RightFilterRecord(int storageRow) const;
    void refilter(ResultTable& table);
    void clearAnswers();

    // difference browsing
    void followOtherSide(ResultTable& from, bool fromRight);
    void ShowDifferences();
    void SyncColumn(QTableView* from, QTableView* to);
    void stepDifference(bool next);
    void gridKeyPress(const QString& text);
    void selectGridColumn(QTableView* grid, int column);
    [[nodiscard]] int partnerStorageRow(bool toRight, int storageRow) const;
    [[nodiscard]] int firstDifferingLeftColumn(int leftStorageRow) const;

    // grouping and totals
    void FillGroupFields();
    void FillTotalFields();
    void ApplyGrouping();
    void clearGrouping();
    void BuildSummary(ResultTable& detail, ResultTable& summary, int totalField, int groupField,
                      bool isRight);
    void summaryCursorMoved(bool isRight);
    void updateGroupPanels();

    // --- the description's fields -----------------------------------------------------------------------
    std::unique_ptr<TComparer> Comparer;
    const ResultTable* LeftQuery = nullptr;  //!< the first query page's result
    const ResultTable* RightQuery = nullptr; //!< the second query page's result
    bool Compared = false;                   //!< a RunComparison has succeeded
    bool HideMatching = false;               //!< copy of cbxHideMatching
    int GroupFieldLeft = -1;                 //!< grouped left field position, -1 when not grouped
    int GroupFieldRight = -1;                //!< grouped right field position, -1 when not grouped
    QString LastDifferenceKey;               //!< key text the differences label describes
    bool LastDifferenceValid = false;        //!< LastDifferenceKey describes the current comparison
    bool Syncing = false;                    //!< guard of column following

    // --- data --------------------------------------------------------------------------------------------
    ResultTable* cdsDetailLeft = nullptr;
    ResultTable* cdsDetailRight = nullptr;
    ResultTable* cdsGroupLeft = nullptr;
    ResultTable* cdsGroupRight = nullptr;
    //! Per side while grouped: the group (summary storage row) of each detail storage row.
    std::vector<int> m_groupOfRowLeft, m_groupOfRowRight;

    // --- controls ------------------------------------------------------------------------------------------
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* tbnNext = nullptr;
    QToolButton* tbnPrevious = nullptr;
    QToolButton* tbnFieldCompare = nullptr;
    QToolButton* tbnFormat = nullptr;
    QCheckBox* cbxMatchByFieldName = nullptr;
    QCheckBox* cbxHideMatching = nullptr;
    QComboBox* cboGroupByField = nullptr;
    QComboBox* cboTotalByField = nullptr;
    QMenu* mnuFormat = nullptr;
    QAction* mnuFormatCasesensitive = nullptr;
    QAction* mnuFormatDateTimeFormat = nullptr;
    QAction* mnuFormatNumberFormat = nullptr;
    QAction* mnuFormatWhiteSpace = nullptr;
    QWidget* pnlSideBySide = nullptr;
    QSplitter* SplitterMiddle = nullptr;
    QWidget* pnlLeft = nullptr;
    QWidget* pnlRight = nullptr;
    QSplitter* SplitterLeft = nullptr;
    QSplitter* SplitterRight = nullptr;
    QWidget* pnlGroup1 = nullptr;
    QWidget* pnlGroup2 = nullptr;
    QTableView* grdGroupLeft = nullptr;
    QTableView* grdgroupRight = nullptr;
    QTableView* grdDetailLeft = nullptr;
    QTableView* grdDetailRight = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lblDifferences = nullptr;
    QLabel* lblLeftWarn = nullptr;
};
