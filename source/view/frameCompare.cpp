// The Comparison page.
#include "frameCompare.h"

#include "DifferenceNavigation.h"
#include "ERirivar.h"
#include "ExceptionGuard.h"
#include "ResultTable.h"
#include "ResultTableModel.h"
#include "Utils.h"
#include "formShowTwoFields.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Tooltip of both detail grids; the keys it names are handled in eventFilter.
const QString gridHint =
    QStringLiteral("Press 2 to compare two fields, U goes to up to next difference and D goes down.");
// Shown in the warning label before any comparison and thrown by RunComparison when either source
// is missing or inactive.
const QString notInitialised = QStringLiteral("Queries not yet initialised.");
const QString selectGrouping = QStringLiteral("<Select Grouping>");
// Caption of the first grouping item while a grouping is in force; selecting it goes back to no
// grouping.
const QString clearGroupingText = QStringLiteral("<Clear Grouping>");
const QString selectTotaling = QStringLiteral("<Select Totaling>");

//! Sets a flag for the lifetime of the scope and clears it afterwards, whatever happens.
class FlagScope {
public:
    // Used by SyncColumn: the flag stays set while the other grid's column is changed, so the
    // change that grid reports back is ignored, even if an exception leaves the scope.
    explicit FlagScope(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// Only fields of these kinds are offered in the totaling box, since BuildSummary adds their values
// as numbers.
bool isNumericKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::ftSmallint:
    case FieldKind::ftInteger:
    case FieldKind::ftFloat:
    case FieldKind::ftCurrency:
    case FieldKind::ftAutoInc:
    case FieldKind::ftLargeint:
        return true;
    default:
        return false;
    }
}

//! Colours of a row state: blue on grey for one-sided rows, green on white for matching, red on grey for
//! different.
ResultTableModel::RowColours coloursOf(RowState state) {
    const QColor grey(210, 210, 210);
    switch (state) {
    case Matching:
        return {QColor(0, 128, 0), QColor(Qt::white)};
    case Different:
        return {QColor(255, 0, 0), grey};
    case LeftOnly:
    case RightOnly:
    default:
        return {QColor(0, 0, 255), grey};
    }
}

// Every grid is read-only with single-cell selection. The view's own sorting is off because header
// clicks go to gridSortOnTitleClick, which sorts the table itself. Rows have one fixed height: the
// font height plus 6 pixels.
QTableView* makeGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(true);
    grid->setWordWrap(false);
    grid->setSortingEnabled(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setMinimumWidth(12);
    grid->setFocusPolicy(Qt::StrongFocus);
    return grid;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------------------

TframCompare::TframCompare(QWidget* parent)
    : QWidget(parent)
    , Comparer(std::make_unique<TComparer>()) {
    setObjectName(QStringLiteral("frameCompare"));

    // Two detail tables hold copies of the compared results; the two group tables hold the
    // summaries that BuildSummary builds for a grouping.
    cdsDetailLeft = new ResultTable(this);
    cdsDetailLeft->setObjectName(QStringLiteral("cdsDetailLeft"));
    cdsDetailRight = new ResultTable(this);
    cdsDetailRight->setObjectName(QStringLiteral("cdsDetailRight"));
    cdsGroupLeft = new ResultTable(this);
    cdsGroupLeft->setObjectName(QStringLiteral("cdsGroupLeft"));
    cdsGroupRight = new ResultTable(this);
    cdsGroupRight->setObjectName(QStringLiteral("cdsGroupRight"));

    // The detail filters stay switched on; they admit every row while nothing restricts them.
    cdsDetailLeft->setOnFilterRecord(
        [this](const ResultTable&, int storageRow) { return LeftFilterRecord(storageRow); });
    // The callbacks use storage rows, so they decide by the comparer's answers and the group
    // index, whatever the current sort order.
    cdsDetailRight->setOnFilterRecord(
        [this](const ResultTable&, int storageRow) { return RightFilterRecord(storageRow); });
    cdsDetailLeft->setFiltered(true);
    cdsDetailRight->setFiltered(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildToolbar creates CoolBar1, so it has to run before the widget is added.
    buildToolbar();
    layout->addWidget(CoolBar1);

    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("pnlMiddle"));
    // The stack holds the warning label and the side-by-side panel. The label stays in front until
    // a comparison succeeds, and comes back with the error text after one fails.
    auto* stack = new QStackedLayout(middle);
    // pnlSideBySide is created as a child of the frame and then moved into the stack's widget.
    buildSideBySide();
    pnlSideBySide->setParent(middle);
    lblLeftWarn = new QLabel(notInitialised, middle);
    lblLeftWarn->setObjectName(QStringLiteral("lblLeftWarn"));
    lblLeftWarn->setWordWrap(true);
    lblLeftWarn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLeftWarn->setMargin(16);
    {
        QFont f = lblLeftWarn->font();
        f.setPointSize(f.pointSize() * 2);
        f.setBold(true);
        lblLeftWarn->setFont(f);
        QPalette p = lblLeftWarn->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        lblLeftWarn->setPalette(p);
    }
    stack->addWidget(lblLeftWarn);
    stack->addWidget(pnlSideBySide);
    // Nothing has been compared yet, so the label starts in front.
    stack->setCurrentWidget(lblLeftWarn);
    layout->addWidget(middle, 1);

    buildLegend();
    layout->addWidget(pnlBottom);

    // A group panel is shown only while its summary table is active, so it appears and disappears
    // as groupings are built and cleared.
    connect(cdsGroupLeft, &ResultTable::stateChanged, this, Guarded(this, &TframCompare::updateGroupPanels));
    connect(cdsGroupRight, &ResultTable::stateChanged, this, Guarded(this, &TframCompare::updateGroupPanels));
    // At construction no summary is active and no detail table is loaded, so both panels are
    // hidden and both boxes hold only their placeholder item.
    updateGroupPanels();
    FillGroupFields();
    FillTotalFields();
}

// The filter callbacks capture this frame and the tables are children of it, so the callbacks are
// cleared before the tables can run them again.
TframCompare::~TframCompare() {
    // The filters call back into this frame; they must not outlive it.
    cdsDetailLeft->setOnFilterRecord({});
    cdsDetailRight->setOnFilterRecord({});
}

void TframCompare::buildToolbar() {
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* barLayout = new QHBoxLayout(CoolBar1);
    barLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(20, 20));
    barLayout->addWidget(ToolBar1);

    // The buttons share the icon-above-text style and the flat look; each is added to the toolbar
    // in the order it is made.
    auto makeButton = [this](const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                             const QString& hint) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(name);
        button->setText(caption);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setToolTip(hint);
        ToolBar1->addWidget(button);
        return button;
    };
    tbnNext = makeButton(QStringLiteral("tbnNext"), QStringLiteral("Next"), QStyle::SP_ArrowDown,
                         QStringLiteral("Go to the next difference (D)"));
    tbnPrevious = makeButton(QStringLiteral("tbnPrevious"), QStringLiteral("Previous"), QStyle::SP_ArrowUp,
                             QStringLiteral("Go to the previous difference (U)"));
    tbnFieldCompare = makeButton(QStringLiteral("tbnFieldCompare"), QStringLiteral("2 Fields"),
                                 QStyle::SP_FileDialogContentsView,
                                 QStringLiteral("Compare the selected fields of both grids (2)"));
    tbnFormat = makeButton(QStringLiteral("tbnFormat"), QStringLiteral("Format"),
                           QStyle::SP_FileDialogDetailedView, QStringLiteral("Comparison options"));

    mnuFormat = new QMenu(this);
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormat->setToolTipsVisible(true);
    auto makeItem = [this](const QString& name, const QString& caption, const QString& hint, bool checkable) {
        auto* action = new QAction(caption, mnuFormat);
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setCheckable(checkable);
        mnuFormat->addAction(action);
        return action;
    };
    // The item reads "Case Sensitive", but the option behind it is CaseInsensitive; mnuFormatPopup
    // shows the inverse of the option as the check mark.
    mnuFormatCasesensitive =
        makeItem(QStringLiteral("mnuFormatCasesensitive"), QStringLiteral("Case Sensitive"),
                 QStringLiteral("Differences in upper and lower case will be ignored."), true);
    // Not checkable: it opens a prompt for the mask.
    mnuFormatDateTimeFormat =
        makeItem(QStringLiteral("mnuFormatDateTimeFormat"), QStringLiteral("Date time format"), {}, false);
    mnuFormatNumberFormat =
        makeItem(QStringLiteral("mnuFormatNumberFormat"), QStringLiteral("Number Format"), {}, false);
    mnuFormatWhiteSpace =
        makeItem(QStringLiteral("mnuFormatWhiteSpace"), QStringLiteral("Trim white space"),
                 QStringLiteral("Differences in spaces, tabs and new lines will be ignored."), true);
    tbnFormat->setMenu(mnuFormat);
    // A click opens the menu at once, because the button has no action of its own.
    tbnFormat->setPopupMode(QToolButton::InstantPopup);

    ToolBar1->addSeparator();
    cbxMatchByFieldName = new QCheckBox(QStringLiteral("Match By Field"), ToolBar1);
    cbxMatchByFieldName->setObjectName(QStringLiteral("cbxMatchByFieldName"));
    cbxMatchByFieldName->setToolTip(QStringLiteral(
        "You can match the two queries by field name or by position. See Help file for details."));
    ToolBar1->addWidget(cbxMatchByFieldName);
    ToolBar1->addSeparator();
    cbxHideMatching = new QCheckBox(QStringLiteral("Hide matching"), ToolBar1);
    cbxHideMatching->setObjectName(QStringLiteral("cbxHideMatching"));
    ToolBar1->addWidget(cbxHideMatching);
    ToolBar1->addSeparator();
    cboGroupByField = new QComboBox(ToolBar1);
    cboGroupByField->setObjectName(QStringLiteral("cboGroupByField"));
    // Narrow enough that both boxes fit the toolbar of a window of the default size; the list that drops
    // down is as wide as its longest name.
    cboGroupByField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboGroupByField->setMinimumContentsLength(8);
    cboGroupByField->view()->setTextElideMode(Qt::ElideNone);
    ToolBar1->addWidget(cboGroupByField);
    cboTotalByField = new QComboBox(ToolBar1);
    cboTotalByField->setObjectName(QStringLiteral("cboTotalByField"));
    // Narrow enough that both boxes fit the toolbar of a window of the default size; the list that drops
    // down is as wide as its longest name.
    cboTotalByField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboTotalByField->setMinimumContentsLength(8);
    cboTotalByField->view()->setTextElideMode(Qt::ElideNone);
    ToolBar1->addWidget(cboTotalByField);

    connect(tbnNext, &QToolButton::clicked, this, Guarded([this] { tbnNextClick(); }));
    connect(tbnPrevious, &QToolButton::clicked, this, Guarded([this] { tbnPreviousClick(); }));
    connect(tbnFieldCompare, &QToolButton::clicked, this, Guarded([this] { CompareSelectedFields(); }));
    connect(mnuFormat, &QMenu::aboutToShow, this, Guarded(this, &TframCompare::mnuFormatPopup));
    connect(mnuFormatCasesensitive, &QAction::triggered, this,
            Guarded([this] { mnuFormatCasesensitiveClick(); }));
    connect(mnuFormatWhiteSpace, &QAction::triggered, this, Guarded([this] { mnuFormatWhiteSpaceClick(); }));
    connect(mnuFormatNumberFormat, &QAction::triggered, this,
            Guarded([this] { mnuFormatNumberFormatClick(); }));
    connect(mnuFormatDateTimeFormat, &QAction::triggered, this,
            Guarded([this] { mnuFormatDateTimeFormatClick(); }));
    connect(cbxMatchByFieldName, &QCheckBox::toggled, this, Guarded([this] { cbxMatchByFieldNameClick(); }));
    connect(cbxHideMatching, &QCheckBox::toggled, this, Guarded([this] { cbxHideMatchingClick(); }));
    connect(cboGroupByField, &QComboBox::currentIndexChanged, this,
            Guarded([this] { cboGroupByFieldChange(); }));
    // Both boxes run the same handler: changing the total field rebuilds the summaries with the
    // current group field.
    connect(cboTotalByField, &QComboBox::currentIndexChanged, this,
            Guarded([this] { cboGroupByFieldChange(); }));
}

void TframCompare::buildSideBySide() {
    pnlSideBySide = new QWidget(this);
    pnlSideBySide->setObjectName(QStringLiteral("pnlSideBySide"));
    auto* layout = new QHBoxLayout(pnlSideBySide);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitterMiddle = new QSplitter(Qt::Horizontal, pnlSideBySide);
    SplitterMiddle->setObjectName(QStringLiteral("SplitterMiddle"));
    SplitterMiddle->setChildrenCollapsible(false);
    layout->addWidget(SplitterMiddle);

    // The references fill in the frame's member pointers for one side, so both sides get the same
    // structure with their own names.
    auto makeSide = [this](const QString& sideName, const QString& splitterName,
                           const QString& groupPanelName, const QString& groupGridName,
                           const QString& detailGridName, QWidget*& side, QSplitter*& splitter,
                           QWidget*& groupPanel, QTableView*& groupGrid, QTableView*& detailGrid) {
        side = new QWidget(SplitterMiddle);
        side->setObjectName(sideName);
        auto* sideLayout = new QVBoxLayout(side);
        sideLayout->setContentsMargins(0, 0, 0, 0);
        splitter = new QSplitter(Qt::Vertical, side);
        splitter->setObjectName(splitterName);
        splitter->setChildrenCollapsible(false);
        sideLayout->addWidget(splitter);
        groupPanel = new QWidget(splitter);
        groupPanel->setObjectName(groupPanelName);
        auto* groupLayout = new QVBoxLayout(groupPanel);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        groupGrid = makeGrid(groupGridName, groupPanel);
        groupLayout->addWidget(groupGrid);
        detailGrid = makeGrid(detailGridName, splitter);
        detailGrid->setToolTip(gridHint);
        splitter->addWidget(groupPanel);
        splitter->addWidget(detailGrid);
        // Extra height goes to the detail grid; the summary panel keeps its size.
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        SplitterMiddle->addWidget(side);
    };
    makeSide(QStringLiteral("pnlLeft"), QStringLiteral("SplitterLeft"), QStringLiteral("pnlGroup1"),
             QStringLiteral("grdGroupLeft"), QStringLiteral("grdDetailLeft"), pnlLeft, SplitterLeft,
             pnlGroup1, grdGroupLeft, grdDetailLeft);
    makeSide(QStringLiteral("pnlRight"), QStringLiteral("SplitterRight"), QStringLiteral("pnlGroup2"),
             QStringLiteral("grdgroupRight"), QStringLiteral("grdDetailRight"), pnlRight, SplitterRight,
             pnlGroup2, grdgroupRight, grdDetailRight);
    SplitterMiddle->setStretchFactor(0, 1);
    SplitterMiddle->setStretchFactor(1, 1);

    // The flag tells the grid's handlers which side they serve.
    connectGrid(grdDetailLeft, cdsDetailLeft, false);
    connectGrid(grdDetailRight, cdsDetailRight, true);
    connectGrid(grdGroupLeft, cdsGroupLeft, false);
    connectGrid(grdgroupRight, cdsGroupRight, true);

    // Row colours: the comparer's state of the painted row, read by storage row (no key text is built).
    modelOf(grdDetailLeft)->setRowColourHook([this](const ResultTable& table, int storageRow) {
        return coloursOf(Comparer->DisplayStateOfRow(table, storageRow, false));
    });
    modelOf(grdDetailRight)->setRowColourHook([this](const ResultTable& table, int storageRow) {
        return coloursOf(Comparer->DisplayStateOfRow(table, storageRow, true));
    });

    // The two summary panels keep one height.
    connect(SplitterLeft, &QSplitter::splitterMoved, this,
            [this] { SplitterRight->setSizes(SplitterLeft->sizes()); });
    connect(SplitterRight, &QSplitter::splitterMoved, this,
            [this] { SplitterLeft->setSizes(SplitterRight->sizes()); });

    // Only the detail grids get the 2, U and D keys.
    for (QTableView* grid : {grdDetailLeft, grdDetailRight})
        grid->installEventFilter(this);
}

void TframCompare::buildLegend() {
    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    static_cast<QFrame*>(pnlBottom)->setFrameShape(QFrame::StyledPanel);
    // The legend on one line and the differing columns on a line of their own below it, the whole width:
    // a long list of column names never squeezes the legend or widens the window.
    auto* rows = new QVBoxLayout(pnlBottom);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(2);
    auto* layout = new QHBoxLayout;
    rows->addLayout(layout);
    auto* caption = new QLabel(QStringLiteral("  Legend"), pnlBottom);
    caption->setObjectName(QStringLiteral("lblLegend"));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(caption);
    // Each entry is a short coloured line and its label, added to the legend row with 12 pixels
    // before it.
    auto addEntry = [this, layout](const QString& name, const QColor& colour, const QString& text) {
        auto* line = new QFrame(pnlBottom);
        line->setObjectName(name + QStringLiteral("Line"));
        line->setFixedSize(24, 3);
        line->setAutoFillBackground(true);
        QPalette p = line->palette();
        p.setColor(QPalette::Window, colour);
        line->setPalette(p);
        layout->addSpacing(12);
        layout->addWidget(line, 0, Qt::AlignVCenter);
        auto* label = new QLabel(text, pnlBottom);
        label->setObjectName(name);
        layout->addWidget(label);
    };
    addEntry(QStringLiteral("lblLegendMatching"), QColor(0, 255, 0),
             QStringLiteral("Matching keys and matching data"));
    addEntry(QStringLiteral("lblLegendDifferent"), QColor(255, 0, 0),
             QStringLiteral("Matching key but different data"));
    addEntry(QStringLiteral("lblLegendUnmatched"), QColor(0, 0, 255), QStringLiteral("Unmatched keys"));
    layout->addStretch(1);
    lblDifferences = new QLabel(pnlBottom);
    lblDifferences->setObjectName(QStringLiteral("lblDifferences"));
    lblDifferences->setWordWrap(false);
    // With the Ignored horizontal policy the label never asks for width, so a long list of columns
    // is cut off at the frame's edge.
    lblDifferences->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblDifferences->setMinimumHeight(lblDifferences->fontMetrics().height());
    lblDifferences->setIndent(4);
    lblDifferences->setToolTip(QStringLiteral("Double-click here to see the details of a field difference."));
    lblDifferences->setCursor(Qt::PointingHandCursor);
    {
        QPalette p = lblDifferences->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        lblDifferences->setPalette(p);
    }
    // eventFilter treats a mouse release on this label as a click.
    lblDifferences->installEventFilter(this);
    rows->addWidget(lblDifferences);
}

// Each grid is given a model and a binding, both children of the grid, so they go away with it.
void TframCompare::connectGrid(QTableView* grid, ResultTable* table, bool isRight) {
    // The adapter shows the table; the binding keeps the grid's current row and the table's cursor in step.
    auto* model = new ResultTableModel(table, grid);
    new ResultTableViewBinding(grid, model);
    // Detail and summary tables react differently to cursor moves, so the kind is worked out once
    // and captured by the handlers.
    const bool isDetail = table == cdsDetailLeft || table == cdsDetailRight;

    // A detail cursor move updates the differences line, and drives the other side only when this
    // grid has focus, so a move made by followOtherSide does not bounce back. A summary cursor
    // move re-filters the details.
    connect(table, &ResultTable::currentChanged, this, Guarded([this, grid, table, isRight, isDetail](int) {
                if (isDetail) {
                    // Only the grid the user works in drives the other one.
                    if (grid->hasFocus())
                        followOtherSide(*table, isRight);
                    ShowDifferences();
                } else {
                    summaryCursorMoved(isRight);
                }
            }));
    // A new set of visible rows (load, sort, filter) refits the columns, but only while the table
    // has fields to measure.
    connect(table, &ResultTable::visibleRowsChanged, this, Guarded([this, grid, table] {
                if (table->Active())
                    fitColumns(grid, *table);
            }));
    if (isDetail)
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                Guarded([this, grid](const QModelIndex& current, const QModelIndex& previous) {
                    // Only a change of column is passed on; row changes travel through the tables'
                    // cursors.
                    if (!current.isValid() || current.column() == previous.column())
                        return;
                    if (grid == grdDetailLeft)
                        SyncColumn(grdDetailLeft, grdDetailRight);
                    else
                        SyncColumn(grdDetailRight, grdDetailLeft);
                }));
    // A header click sorts the table under the grid, not the view.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Guarded([this, grid](int section) { gridSortOnTitleClick(grid, section); }));
}

// connectGrid gave every grid a ResultTableModel, which makes this cast hold for the grids of this
// frame.
ResultTableModel* TframCompare::modelOf(QTableView* grid) const {
    return static_cast<ResultTableModel*>(grid->model());
}

// A column gets the width of its title or its widest text in the first 50 visible rows, at least 3
// digit widths and at most its display width, plus focus-frame padding. With a digit 7 pixels wide
// and no display width, the cap is 20 times 7, which is 140; a display width of 50 is capped at 30
// characters, which is 210.
void TframCompare::fitColumns(QTableView* grid, const ResultTable& table) {
    // Wide enough for the title and the first rows' texts, at most the field's display width (20
    // characters unless the field says otherwise; digits are the widest common characters).
    const QFontMetrics metrics(grid->font());
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    const int padding = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 12;
    // recordCount counts visible rows; storageRowAt maps each visible position to the storage row
    // whose text is measured.
    const int rows = std::min(table.recordCount(), 50);
    for (int f = 0; f < table.fieldCount(); ++f) {
        const int widest = (table.DisplayWidth(f) > 0 ? std::min(table.DisplayWidth(f), 30) : 20) * charWidth;
        int width = metrics.horizontalAdvance(table.fieldName(f));
        // The scan stops as soon as a text reaches the cap, since no wider text could raise the
        // width further.
        for (int r = 0; r < rows && width < widest; ++r)
            width = std::max(width, metrics.horizontalAdvance(table.displayText(table.storageRowAt(r), f)));
        grid->setColumnWidth(f, std::clamp(width, 3 * charWidth, widest) + padding);
    }
}

// The halves are reset on every resize, so a handle the user dragged goes back to the middle.
void TframCompare::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each side takes half of the frame's width.
    const int half = width() / 2;
    SplitterMiddle->setSizes({half, std::max(0, width() - half)});
}

// ---- sources and comparison ------------------------------------------------------------------------------

void TframCompare::SetSources(const ResultTable* left, const ResultTable* right) {
    LeftQuery = left;
    RightQuery = right;
}

// Reads which widget is in front of the stacked layout that the constructor put on pnlSideBySide's
// parent.
bool TframCompare::IsSideBySideVisible() const {
    const auto* stack = static_cast<const QStackedLayout*>(pnlSideBySide->parentWidget()->layout());
    return stack->currentWidget() == pnlSideBySide;
}

void TframCompare::SetSideBySideVisible(bool visible) {
    auto* stack = static_cast<QStackedLayout*>(pnlSideBySide->parentWidget()->layout());
    stack->setCurrentWidget(visible ? pnlSideBySide : static_cast<QWidget*>(lblLeftWarn));
}

void TframCompare::ApplyDisplayFormats(ResultTable& table) {
    ::ApplyDisplayFormats(table, Comparer->Options);
}

// Tells the comparer to compare no tables and forgets the last differences key, so ShowDifferences
// works the label out again.
void TframCompare::clearAnswers() {
    Comparer->CompareTables(nullptr, nullptr, false);
    LastDifferenceKey.clear();
    LastDifferenceValid = false;
}

bool TframCompare::RunComparison() {
    QString failure;
    {
        // The display batches last until the end of this block, so they have ended before the
        // outcome is shown or reported below.
        const ResultTable::DisplayBatch batchLeft(*cdsDetailLeft);
        const ResultTable::DisplayBatch batchRight(*cdsDetailRight);
        // The grids are put in front before the work starts; the failure path switches back to the
        // warning label.
        SetSideBySideVisible(true);
        try {
            // A new comparison starts ungrouped: the old group column may not exist in the new results.
            clearGrouping();
            LastDifferenceValid = false;
            if (!LeftQuery || !RightQuery || !LeftQuery->Active() || !RightQuery->Active())
                throw ERirivarError(notInitialised);
            // The filters are off while the new rows arrive; the comparison switches them on again with
            // its new answers, so no row is filtered by the previous comparison's answers.
            cdsDetailLeft->setFiltered(false);
            cdsDetailRight->setFiltered(false);
            // A copy of what the pages hold, table to table (text values shared): no query runs again.
            cdsDetailLeft->copyFrom(*LeftQuery);
            cdsDetailRight->copyFrom(*RightQuery);
            ApplyDisplayFormats(*cdsDetailLeft);
            ApplyDisplayFormats(*cdsDetailRight);
            // The match mode is read from the checkbox on every run, so toggling it only takes
            // effect through a new comparison.
            Comparer->CompareTables(cdsDetailLeft, cdsDetailRight, cbxMatchByFieldName->isChecked());
            cdsDetailLeft->setFiltered(true);
            cdsDetailRight->setFiltered(true);
            // Both cursors start on the first visible row; the bindings make that the grids'
            // current row.
            cdsDetailLeft->first();
            cdsDetailRight->first();
            // The comparison gave new states to the same rows, so every row is repainted with its
            // new colours.
            modelOf(grdDetailLeft)->refreshColours();
            modelOf(grdDetailRight)->refreshColours();
            // Both boxes are refilled after the comparison, since only fields that MappedField
            // maps to a partner are offered.
            FillGroupFields();
            FillTotalFields();
        } catch (...) {
            // The message is kept and reported after the display batches have ended.
            failure = ExceptionMessage(std::current_exception());
            // Nothing of a half-done comparison stays on screen: no rows coloured by answers they were not
            // compared with.
            GuardedCall([this] {
                clearAnswers();
                cdsDetailLeft->close();
                cdsDetailRight->close();
                cdsDetailLeft->setFiltered(true);
                cdsDetailRight->setFiltered(true);
                FillGroupFields();
                FillTotalFields();
            });
        }
    }
    // On failure the warning label carries the message and comes to the front, and the differences
    // line is cleared.
    if (!failure.isEmpty()) {
        lblLeftWarn->setText(failure);
        SetSideBySideVisible(false);
        lblDifferences->clear();
        ShowException(failure);
        return false;
    }
    lblLeftWarn->setText(notInitialised);
    grdDetailLeft->setFocus(Qt::OtherFocusReason);
    // From now on SyncColumn follows column changes between the grids.
    Compared = true;
    ShowDifferences();
    return true;
}

// Counts the names of the sources when set, else those of the last copies, and 0 when either table
// is inactive.
int TframCompare::CountCommonFieldNames() const {
    // The names that count are those of the results about to be compared.
    const ResultTable* left = LeftQuery ? LeftQuery : cdsDetailLeft;
    const ResultTable* right = RightQuery ? RightQuery : cdsDetailRight;
    if (!left->Active() || !right->Active())
        return 0;
    return ::CountCommonFieldNames(*left, *right);
}

void TframCompare::cbxMatchByFieldNameClick() {
    if (cbxMatchByFieldName->isChecked() && CountCommonFieldNames() == 0) {
        InfoBox(QStringLiteral("No matching field names"), ApplicationTitle());
        // Unchecking under a signal blocker keeps the toggle from starting a second comparison
        // before the one below.
        const QSignalBlocker block(cbxMatchByFieldName);
        cbxMatchByFieldName->setChecked(false);
    }
    // The comparison runs in both cases; after an unchecked box it matches by position.
    RunComparison();
}

// ---- filters and hiding -------------------------------------------------------------------------------------

bool TframCompare::LeftFilterRecord(int storageRow) const {
    if (cdsGroupLeft->Active() && GroupFieldLeft >= 0) {
        if (size_t(storageRow) >= m_groupOfRowLeft.size() ||
            m_groupOfRowLeft[size_t(storageRow)] != cdsGroupLeft->currentStorageRow())
            return false;
    }
    if (HideMatching && Comparer->RowStateOfRow(*cdsDetailLeft, storageRow, false) == Matching)
        return false;
    return true;
}

bool TframCompare::RightFilterRecord(int storageRow) const {
    if (cdsGroupRight->Active() && GroupFieldRight >= 0) {
        if (size_t(storageRow) >= m_groupOfRowRight.size() ||
            m_groupOfRowRight[size_t(storageRow)] != cdsGroupRight->currentStorageRow())
            return false;
    }
    if (HideMatching && Comparer->RowStateOfRow(*cdsDetailRight, storageRow, true) == Matching)
        return false;
    return true;
}

// Turning the filter off and on again under one display batch makes the table ask the callbacks
// afresh for every row.
void TframCompare::refilter(ResultTable& table) {
    const ResultTable::DisplayBatch batch(table);
    table.setFiltered(false);
    table.setFiltered(true);
}

// The flag is read by the filter callbacks, so it is set before either table re-filters.
void TframCompare::cbxHideMatchingClick() {
    HideMatching = cbxHideMatching->isChecked();
    refilter(*cdsDetailLeft);
    refilter(*cdsDetailRight);
}

// ---- Format menu ------------------------------------------------------------------------------------------

void TframCompare::mnuFormatPopup() {
    mnuFormatCasesensitive->setChecked(!Comparer->Options.CaseInsensitive);
    mnuFormatWhiteSpace->setChecked(Comparer->Options.IgnoreWhiteSpace);
}

// Each option change re-runs the whole comparison, since the row states depend on it.
void TframCompare::mnuFormatCasesensitiveClick() {
    Comparer->Options.SetCaseInsensitive(!Comparer->Options.CaseInsensitive);
    mnuFormatPopup();
    RunComparison();
}

void TframCompare::mnuFormatWhiteSpaceClick() {
    Comparer->Options.SetIgnoreWhiteSpace(!Comparer->Options.IgnoreWhiteSpace);
    mnuFormatPopup();
    RunComparison();
}

// The prompt repeats until the answer is a whole number from 0 to 7 or the user cancels; each new
// prompt starts from the current setting, so an answer of 9 is refused and 2 is shown again, if
// that was the setting.
void TframCompare::mnuFormatNumberFormatClick() {
    const QString caption = QStringLiteral("Number format");
    const QString prompt = QStringLiteral("Show floating number with \nhow many decimal places ");
    for (;;) {
        QString answer = QString::number(Comparer->Options.DecimalPoints);
        if (!InputQuery(caption, prompt, answer))
            return;
        bool ok = false;
        const int places = answer.trimmed().toInt(&ok);
        if (ok && places >= 0 && places <= 7) {
            Comparer->Options.SetDecimalPoints(places);
            RunComparison();
            return;
        }
        InfoBox(QStringLiteral("We only support between 0 and 7 places"), ApplicationTitle());
    }
}

void TframCompare::mnuFormatDateTimeFormatClick() {
    const QString caption = QStringLiteral("Date-Time format used for comparisons");
    const QString prompt = QStringLiteral("Date-Time Format (see help file if needed)");
    // The answer is kept across rounds, so a refused pattern comes back for editing.
    QString answer = Comparer->Options.DateTimeMask;
    for (;;) {
        if (!InputQuery(caption, prompt, answer))
            return;
        // Qt's formatter never fails; a pattern is refused when it cannot tell two different moments apart
        // (no date or time letters), since every value would then compare equal.
        const QLocale locale;
        // The two probe moments differ in every date and time part. A pattern whose output is the
        // same for both has no part that tells them apart: "'x'" gives x twice and is refused,
        // while "yyyy" gives 2001 and 2012 and passes.
        const QString probeA = locale.toString(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 7)), answer);
        const QString probeB =
            locale.toString(QDateTime(QDate(2012, 11, 10), QTime(20, 21, 22, 345)), answer);
        if (probeA == probeB) {
            InfoBox(QStringLiteral("That is an invalid format. See the help file if needed"),
                    ApplicationTitle());
            continue;
        }
        const QString sample = locale.toString(QDateTime::currentDateTime(), answer);
        // A "no" leads back to the prompt with the same pattern, rather than out of the menu item.
        if (!AskYesNo(QStringLiteral("Today would be shown as ") + sample,
                      QStringLiteral("Confirmation required")))
            continue;
        Comparer->Options.SetDateTimeMask(answer);
        RunComparison();
        return;
    }
}

// ---- sorting ------------------------------------------------------------------------------------------------

void TframCompare::gridSortOnTitleClick(QTableView* grid, int column) {
    ResultTable* table = modelOf(grid)->table();
    if (!table->Active() || column < 0 || column >= table->fieldCount())
        return;
    table->setIndexFieldNames(table->fieldName(column));
}

// ---- difference browsing -------------------------------------------------------------------------------------

int TframCompare::partnerStorageRow(bool toRight, int storageRow) const {
    // By storage row: right whatever order or filter either side has now.
    const ResultTable& from = toRight ? *cdsDetailLeft : *cdsDetailRight;
    if (storageRow < 0 || !from.Active())
        return -1;
    return Comparer->PartnerRowOf(from, storageRow, !toRight);
}

// Moves the other side's cursor to the partner of the row now current on this side, if that
// partner is visible there.
void TframCompare::followOtherSide(ResultTable& from, bool fromRight) {
    // A grouped side does not drive the other side.
    if ((fromRight ? cdsGroupRight : cdsGroupLeft)->Active())
        return;
    ResultTable& other = fromRight ? *cdsDetailLeft : *cdsDetailRight;
    const int partner = partnerStorageRow(!fromRight, from.currentStorageRow());
    if (partner < 0 || !other.Active())
        return;
    // The partner may be hidden (by "Hide matching" or the other side's group): then the follower stays.
    const int position = other.visiblePositionOf(partner);
    if (position >= 0 && position != other.currentPosition())
        other.setCurrentPosition(position);
}

// Builds the "Different columns" line for the left cursor's row. The key of the last row shown is
// kept, so moving between rows of the same key does no new lookup; an inactive table or no current
// row clears the line and the cache.
void TframCompare::ShowDifferences() {
    if (!cdsDetailLeft->Active() || !cdsDetailRight->Active()) {
        lblDifferences->clear();
        LastDifferenceValid = false;
        return;
    }
    const int row = cdsDetailLeft->currentStorageRow();
    if (row < 0) {
        lblDifferences->clear();
        LastDifferenceValid = false;
        return;
    }
    const QString key = Comparer->KeyTextOfRow(*cdsDetailLeft, row, false);
    if (LastDifferenceValid && key == LastDifferenceKey)
        return;
    LastDifferenceKey = key;
    LastDifferenceValid = true;
    const QString columns = Comparer->DifferentColumns(key);
    // A row with no differing columns clears the line rather than showing an empty list.
    lblDifferences->setText(columns.isEmpty() ? QString() : QStringLiteral("Different columns : ") + columns);
}

// Moves the other grid to the partner of the column now current in this grid. It does nothing
// before the first comparison or while a sync is already running.
void TframCompare::SyncColumn(QTableView* from, QTableView* to) {
    if (Syncing || !Compared)
        return;
    FlagScope syncing(Syncing);
    const int column = from->currentIndex().column();
    if (column < 0)
        return;
    int target = column;
    // Under match by name, left to right goes through MappedField, and right to left searches
    // FieldMap for the entry that holds the right column. With FieldMap {2, 0, 1}, right column 0
    // is found at entry 1, so left column 1 is selected.
    if (cbxMatchByFieldName->isChecked()) {
        // Under match by name the partner column is the mapped one, wherever it stands.
        if (from == grdDetailLeft) {
            target = Comparer->MappedField(column);
        } else {
            target = -1;
            for (int p = 0; p < Comparer->FieldMap.size(); ++p)
                if (Comparer->FieldMap[p] == column) {
                    target = p;
                    break;
                }
        }
    }
    // An unmatched column (-1) or one the other grid does not have leaves the other grid as it is.
    if (target >= 0 && target < to->model()->columnCount())
        selectGridColumn(to, target);
}

// Keeps the grid's current row (row 0 when it has none) and changes only the column; an empty grid
// is left alone.
void TframCompare::selectGridColumn(QTableView* grid, int column) {
    const int row = std::max(0, grid->currentIndex().row());
    if (row >= grid->model()->rowCount())
        return;
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->scrollTo(index);
}

// Steps in the right table when the right grid has focus, otherwise in the left one, so the
// toolbar buttons act on the left side unless the right grid was last active.
void TframCompare::stepDifference(bool next) {
    const bool isRight = grdDetailRight->hasFocus();
    ResultTable& table = isRight ? *cdsDetailRight : *cdsDetailLeft;
    if (!table.Active())
        return;
    StepToDifference(*Comparer, table, isRight, next ? StepDirection::Next : StepDirection::Previous);
}

void TframCompare::tbnNextClick() {
    stepDifference(true);
}

void TframCompare::tbnPreviousClick() {
    stepDifference(false);
}

// Opens the two-field dialog with the texts of the current cell of each grid; a grid with no
// current cell or a row with no storage row opens nothing.
void TframCompare::CompareSelectedFields() {
    const QModelIndex left = grdDetailLeft->currentIndex();
    const QModelIndex right = grdDetailRight->currentIndex();
    if (!left.isValid() || !right.isValid())
        return;
    const int leftRow = modelOf(grdDetailLeft)->storageRowAt(left.row());
    const int rightRow = modelOf(grdDetailRight)->storageRowAt(right.row());
    if (leftRow < 0 || rightRow < 0)
        return;
    ShowTwoFields(cdsDetailLeft->asString(leftRow, left.column()),
                  cdsDetailRight->asString(rightRow, right.column()), this);
}

// The first differing left column of the row, or -1 when the comparer lists none.
int TframCompare::firstDifferingLeftColumn(int leftStorageRow) const {
    return Comparer->DifferentColumnIndexesOfRow(*cdsDetailLeft, leftStorageRow, false).value(0, -1);
}

// Selects the row's first differing column on both sides and opens the two-field dialog on it. An
// empty line or an inactive left table does nothing.
void TframCompare::lblDifferencesClick() {
    if (lblDifferences->text().isEmpty() || !cdsDetailLeft->Active())
        return;
    const int row = cdsDetailLeft->currentStorageRow();
    if (row < 0)
        return;
    // The column comes from the comparer, not from the caption: column names may hold "," or ":".
    const RowState state = Comparer->RowStateOfRow(*cdsDetailLeft, row, false);
    // One-sided rows have no partner cells to set side by side.
    if (state == LeftOnly || state == RightOnly) {
        InfoBox(QStringLiteral("Cant find Unmatched row on the left hand side"), ApplicationTitle());
        return;
    }
    const int column = firstDifferingLeftColumn(row);
    if (column < 0)
        return;
    // The left column is selected first, because SyncColumn reads the left grid's current column
    // to choose the right one.
    selectGridColumn(grdDetailLeft, column);
    {
        // Column following under match by name goes to the mapped column; SyncColumn knows how.
        SyncColumn(grdDetailLeft, grdDetailRight);
    }
    CompareSelectedFields();
}

// Runs the action for a key that eventFilter passed on: 2 compares the current cells, U or u steps
// up and D or d steps down.
void TframCompare::gridKeyPress(const QString& text) {
    if (text == QLatin1String("2"))
        CompareSelectedFields();
    else if (text.compare(QLatin1String("u"), Qt::CaseInsensitive) == 0)
        tbnPreviousClick();
    else if (text.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0)
        tbnNextClick();
}

// Plain 2, U and D key presses on a detail grid are taken from the grid, so it does not also act
// on them as typed text; with Ctrl or Alt held they pass on unchanged. A mouse release on the
// differences line counts as a click.
bool TframCompare::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == grdDetailLeft || watched == grdDetailRight) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return QWidget::eventFilter(watched, event);
        if (text == QLatin1String("2") || text.compare(QLatin1String("u"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0) {
            GuardedCall([this, text] { gridKeyPress(text); });
            return true;
        }
    }
    if (watched == lblDifferences && event->type() == QEvent::MouseButtonRelease) {
        GuardedCall([this] { lblDifferencesClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- grouping and totals ------------------------------------------------------------------------------------

void TframCompare::FillGroupFields() {
    const QSignalBlocker block(cboGroupByField);
    cboGroupByField->clear();
    cboGroupByField->addItem(selectGrouping, -1);
    if (cdsDetailLeft->Active())
        for (int p = 0; p < cdsDetailLeft->fieldCount(); ++p)
            if (Comparer->MappedField(p) >= 0)
                cboGroupByField->addItem(cdsDetailLeft->fieldName(p), p);
    cboGroupByField->setCurrentIndex(0);
    cboGroupByField->setEnabled(cboGroupByField->count() > 0);
}

// Like the grouping box, but limited to numeric fields, whose values BuildSummary can add up.
void TframCompare::FillTotalFields() {
    const QSignalBlocker block(cboTotalByField);
    cboTotalByField->clear();
    cboTotalByField->addItem(selectTotaling, -1);
    if (cdsDetailLeft->Active())
        for (int p = 0; p < cdsDetailLeft->fieldCount(); ++p)
            if (Comparer->MappedField(p) >= 0 && isNumericKind(cdsDetailLeft->fieldKind(p)))
                cboTotalByField->addItem(cdsDetailLeft->fieldName(p), p);
    cboTotalByField->setCurrentIndex(0);
    cboTotalByField->setEnabled(cboTotalByField->count() > 0);
}

// Closes both summaries and empties the row-to-group indexes, so the filter callbacks admit every
// row again; the blocker keeps renaming the first item from starting a regrouping.
void TframCompare::clearGrouping() {
    GroupFieldLeft = -1;
    GroupFieldRight = -1;
    cdsGroupLeft->close();
    cdsGroupRight->close();
    m_groupOfRowLeft.clear();
    m_groupOfRowRight.clear();
    const QSignalBlocker block(cboGroupByField);
    if (cboGroupByField->count() > 0)
        cboGroupByField->setItemText(0, selectGrouping);
}

void TframCompare::cboGroupByFieldChange() {
    ApplyGrouping();
}

void TframCompare::ApplyGrouping() {
    // Index 0 is the placeholder, so it stands for no grouping (-1) whatever its caption.
    GroupFieldLeft = cboGroupByField->currentIndex() > 0 ? cboGroupByField->currentData().toInt() : -1;
    const int totalLeft = cboTotalByField->currentIndex() > 0 ? cboTotalByField->currentData().toInt() : -1;
    // Both detail tables are batched for the whole regrouping, including the re-filtering at the
    // end.
    const ResultTable::DisplayBatch batchLeft(*cdsDetailLeft);
    const ResultTable::DisplayBatch batchRight(*cdsDetailRight);
    if (GroupFieldLeft < 0 || !cdsDetailLeft->Active()) {
        GroupFieldLeft = -1;
        cdsGroupLeft->close();
        m_groupOfRowLeft.clear();
    } else {
        BuildSummary(*cdsDetailLeft, *cdsGroupLeft, totalLeft, GroupFieldLeft, false);
    }
    // The right side groups and totals by the partners of the left choices, so both summaries
    // describe the same fields.
    GroupFieldRight = Comparer->MappedField(GroupFieldLeft);
    const int totalRight = Comparer->MappedField(totalLeft);
    {
        const QSignalBlocker block(cboGroupByField);
        // When the right side cannot be grouped, its summary closes and the box goes back to the
        // placeholder with its plain caption, signals blocked.
        if (GroupFieldRight < 0 || !cdsDetailRight->Active()) {
            GroupFieldRight = -1;
            cdsGroupRight->close();
            m_groupOfRowRight.clear();
            cboGroupByField->setItemText(0, selectGrouping);
            cboGroupByField->setCurrentIndex(0);
        } else {
            BuildSummary(*cdsDetailRight, *cdsGroupRight, totalRight, GroupFieldRight, true);
            cboGroupByField->setItemText(0, clearGroupingText);
        }
    }
    // Both details re-filter, since the group index or the summary cursor behind the callbacks has
    // changed.
    cdsDetailLeft->setFiltered(false);
    cdsDetailLeft->setFiltered(true);
    cdsDetailRight->setFiltered(false);
    cdsDetailRight->setFiltered(true);
}

// Fills the summary with one row per distinct group value and, when a total field is given, the
// sum of that field for the group, and records each detail row's group in the side's index. The
// values A, B, A, null, B give the groups 0, 1, 0, 2, 1 and three summary rows.
void TframCompare::BuildSummary(ResultTable& detail, ResultTable& summary, int totalField, int groupField,
                                bool isRight) {
    Q_ASSERT_X(groupField >= 0, "frameCompare", "Group Field no must not be negative");
    Q_ASSERT_X(groupField < detail.fieldCount(), "frameCompare", "Group Field No is too large for dataset");
    Q_ASSERT_X(totalField < detail.fieldCount(), "frameCompare", "Total Field No is too large for dataset");
    const bool wantTotal = totalField >= 0;
    std::vector<int>& groupOfRow = isRight ? m_groupOfRowRight : m_groupOfRowLeft;
    const ResultTable::DisplayBatch batchSummary(summary);
    try {
        // One hashing pass gives every detail row its group (the summary's storage row); a null value is a
        // group of its own, apart from the empty text.
        const int rows = detail.storageRowCount();
        // Every detail row starts with group -1 and gets its real group in the loop below.
        groupOfRow.assign(size_t(rows), -1);
        // Values are hashed in their stored form: equal stored values are exactly the equal texts (integers
        // and date-times as numbers, floats by their bits, texts by their bytes).
        const FieldStorage storage = storageOf(detail.fieldKind(groupField));
        std::unordered_map<quint64, int> groupOfNumber;
        std::unordered_map<std::string_view, int> groupOfText;
        std::vector<int> firstRow; // per group: the detail row that opened it
        int nullGroup = -1;
        std::vector<double> totals;
        const FieldStorage totalStorage =
            wantTotal ? storageOf(detail.fieldKind(totalField)) : FieldStorage::Text;
        // Opening a group records the detail row that opened it and starts its total at 0; the new
        // group's number is its position in firstRow.
        auto newGroup = [&](int r) {
            firstRow.push_back(r);
            totals.push_back(0.0);
            return int(firstRow.size()) - 1;
        };
        for (int r = 0; r < rows; ++r) {
            int group;
            if (detail.isNull(r, groupField)) {
                if (nullGroup < 0)
                    nullGroup = newGroup(r);
                group = nullGroup;
            } else if (storage == FieldStorage::Text) {
                const QByteArrayView bytes = detail.textView(r, groupField);
                const auto [it, added] =
                    groupOfText.try_emplace(std::string_view(bytes.data(), size_t(bytes.size())), -1);
                if (added)
                    it->second = newGroup(r);
                group = it->second;
            } else {
                quint64 key = 0;
                if (storage == FieldStorage::Float) {
                    const double d = detail.floatColumn(groupField)[size_t(r)];
                    std::memcpy(&key, &d, sizeof key);
                } else {
                    key = quint64(detail.integerColumn(groupField)[size_t(r)]);
                }
                const auto [it, added] = groupOfNumber.try_emplace(key, -1);
                if (added)
                    it->second = newGroup(r);
                group = it->second;
            }
            groupOfRow[size_t(r)] = group;
            // Null total values are left out of the sum, so a group made only of nulls totals 0.
            if (wantTotal && !detail.isNull(r, totalField)) {
                if (totalStorage == FieldStorage::Float)
                    totals[size_t(group)] += detail.floatColumn(totalField)[size_t(r)];
                else if (totalStorage == FieldStorage::Integer)
                    totals[size_t(group)] += double(detail.integerColumn(totalField)[size_t(r)]);
                else
                    totals[size_t(group)] += detail.asFloat(r, totalField);
            }
        }

        // One bulk load of the summary table, then ordered by the group field.
        QList<FieldDef> defs;
        defs.append(FieldDef{detail.fieldName(groupField), detail.fieldKind(groupField),
                             detail.fieldSize(groupField), false});
        if (wantTotal)
            defs.append(FieldDef{QStringLiteral("total"), FieldKind::ftFloat, 0, false});
        // The order is cleared before the load, so the summary's storage row g is group g, which
        // is what the group index and the filter callbacks rely on; the order by the group field
        // is set after the load.
        summary.setIndexFieldNames(QString());
        summary.loadBegin(defs);
        summary.loadReserve(qsizetype(firstRow.size()));
        for (int g = 0; g < int(firstRow.size()); ++g) {
            // The group field keeps the detail column's kind; the first row of the group gives the value.
            if (g == nullGroup)
                summary.loadNull(0);
            else
                summary.loadVariant(0, detail.asVariant(firstRow[size_t(g)], groupField));
            if (wantTotal)
                summary.loadFloat(1, totals[size_t(g)]);
            summary.loadEndRow();
        }
        summary.loadEnd();
        summary.setIndexFieldNames(detail.fieldName(groupField));
        // Float totals follow the comparer's number format.
        if (wantTotal && detail.fieldKind(totalField) == FieldKind::ftFloat)
            summary.setDisplayFormat(1, Comparer->Options.NumberFormat);
        if (wantTotal)
            summary.setDisplayWidth(0, 30);
    } catch (...) {
        InfoBox(QStringLiteral("Failed to calculate summary : ") + ExceptionMessage(std::current_exception()),
                ApplicationTitle());
    }
    // The summary's cursor starts on its first row, which picks the group the details show first.
    if (summary.Active())
        summary.first();
}

// Runs only for the summary grid the user is working in, so the other side's cursor move made here
// does not start the work again. The own details are re-filtered, the other summary moves to the
// same group, found by scanning for the null row or by locating the value's text, and then the
// other details are re-filtered.
void TframCompare::summaryCursorMoved(bool isRight) {
    QTableView* grid = isRight ? grdgroupRight : grdGroupLeft;
    if (!grid->hasFocus())
        return;
    ResultTable& own = isRight ? *cdsGroupRight : *cdsGroupLeft;
    ResultTable& other = isRight ? *cdsGroupLeft : *cdsGroupRight;
    refilter(isRight ? *cdsDetailRight : *cdsDetailLeft);
    if (own.Active() && other.Active() && other.recordCount() > 0 && own.currentStorageRow() >= 0) {
        const int row = own.currentStorageRow();
        if (own.isNull(row, 0)) {
            // The null group of one side is the null group of the other.
            for (int p = 0; p < other.recordCount(); ++p)
                if (other.isNull(other.storageRowAt(p), 0)) {
                    other.setCurrentPosition(p);
                    break;
                }
        } else {
            other.locate(other.fieldName(0), QVariant(own.asString(row, 0)));
        }
    }
    refilter(isRight ? *cdsDetailLeft : *cdsDetailRight);
}

// Called at construction and on every state change of either summary table.
void TframCompare::updateGroupPanels() {
    pnlGroup1->setVisible(cdsGroupLeft->Active());
    pnlGroup2->setVisible(cdsGroupRight->Active());
}
