// The main wizard window.
#include "formRirivarMain.h"

#include "ExceptionGuard.h"
#include "HelpService.h"
#include "RirivarLogo.h"
#include "Utils.h"
#include "WizardPages.h"
#include "formRirivarAbout.h"
#include "uParameters.h"
#include "uSavedComparisons.h"
#include "uVersionInfo.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Design sizes the anchored controls keep their distances to: the Welcome page's client area and the
// footer's width as laid out.
constexpr int designPageWidth = 734;
// Used by layoutWelcomePage to grow pnlProductName with the tab's height.
constexpr int designPageHeight = 447;
// Used by layoutFooter to shift the right-hand buttons by the footer's extra width.
constexpr int designFooterWidth = 742;

//! x / 2 taken to the nearest integer, ties to even.
int half(int x) {
    // Halves with rounding under the default rounding mode, for example half(92) = 46, half(5) = 2
    // (2.5 goes to even) and half(-3) = -2.
    return int(std::lrint(x / 2.0));
}

// A raised outer frame at geometry (parent coordinates) holding a sunken inner frame inset 3 px on
// every side in the outer frame's own coordinates. For example, QRect(20, 12, 125, 41) gives an
// inner frame at (3, 3) sized 119 x 35, and the optional caption is centred over all of it in a 10
// px font.
QFrame* bevelPanel(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(geometry);
    auto* inner = new QFrame(panel);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inner->setLineWidth(2);
    inner->setGeometry(geometry.adjusted(0, 0, 0, 0).translated(-geometry.topLeft()).adjusted(3, 3, -3, -3));
    if (!caption.isEmpty()) {
        auto* text = new QLabel(caption, inner);
        text->setAlignment(Qt::AlignCenter);
        text->setGeometry(inner->rect());
        QFont font = text->font();
        font.setPixelSize(10);
        text->setFont(font);
    }
    return panel;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

//! A menu caption that shows Name as typed: "&" doubled, so it marks no keyboard shortcut.
QString menuCaption(QString name) {
    // For example "R&D" becomes "R&&D", which the menu shows as "R&D" instead of underlining the
    // D.
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Builds the tabs, Welcome page, footer and Options menu. The query and comparison pages are not
// made here but by the factory in FormShow, on the first show.
TfrmRirivarMain::TfrmRirivarMain(std::unique_ptr<TWizardPageFactory> factory, QWidget* parent)
    : QWidget(parent)
    , m_factory(std::move(factory)) {
    setObjectName(QStringLiteral("frmRirivarMain"));
    setWindowTitle(QLatin1String(Caption));
    resize(750, 550);

    pagMain = new QTabWidget(this);
    pagMain->setObjectName(QStringLiteral("pagMain"));
    const std::pair<QWidget**, std::pair<const char*, const char*>> tabs[] = {
        {&tabWelcome, {"tabWelcome", "Welcome"}},
        {&tabQuery1, {"tabQuery1", "First Query"}},
        {&tabQuery2, {"tabQuery2", "Second Query"}},
        {&tabComparison, {"tabComparison", "Comparison"}}};
    // Each tab pointer member is written through its address in the table, so the members are set
    // in tab order before anything below uses them.
    for (const auto& [tab, names] : tabs) {
        *tab = new QWidget(pagMain);
        (*tab)->setObjectName(QLatin1String(names.first));
        pagMain->addTab(*tab, QLatin1String(names.second));
    }
    // Zero-margin vertical layouts, so that FormShow can add each page's widget and have it fill
    // its tab.
    for (QWidget* page : {tabQuery1, tabQuery2, tabComparison}) {
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
    }

    buildWelcomePage();
    buildFooter();
    buildOptionsMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the tab widget all spare height; the footer keeps its fixed 41 px.
    layout->addWidget(pagMain, 1);
    layout->addWidget(pnlFooter);

    // The connection is kept so the destructor can cut it before the tabs are torn down.
    m_pageChange = connect(pagMain, &QTabWidget::currentChanged, this, Guarded([this] { pagMainChange(); }));

    // Layered at 5 of 255, rising by 15 every 100 ms until opaque.
    setWindowOpacity(InitialAlpha / 255.0);
    timFadeIn = new QTimer(this);
    timFadeIn->setObjectName(QStringLiteral("timFadeIn"));
    timFadeIn->setInterval(100);
    connect(timFadeIn, &QTimer::timeout, this, Guarded(this, &TfrmRirivarMain::timFadeInTimer));
    timFadeIn->start();
}

// Order matters: disconnect before anything else, then stop the fade-in timer. The comparison page
// is released before the query pages because it was given references to both of them.
TfrmRirivarMain::~TfrmRirivarMain() {
    // Removing the tabs below would report page changes to a half-destroyed window.
    disconnect(m_pageChange);
    timFadeIn->stop();
    m_frameCompare.reset();
    m_frameQuery2.reset();
    m_frameQuery1.reset();
}

void TfrmRirivarMain::buildWelcomePage() {
    imgLogo = label(tabWelcome, "imgLogo", QString());
    imgLogo->setGeometry(28, 8, 181, 149);
    imgLogo->setScaledContents(true);
    // The default picture; FormShow replaces it when a logo file is found and loads.
    imgLogo->setPixmap(BuiltInLogo(imgLogo->size()));

    lblFirstDataSource = label(tabWelcome, "lblFirstDataSource", QString());
    lblFirstDataSource->setGeometry(235, 18, 468, 143);
    lblFirstDataSource->setWordWrap(true);
    lblFirstDataSource->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = lblFirstDataSource->font();
    bold.setBold(true);
    bold.setPixelSize(14); // the text must fit 468 x 143 in the wider fonts of this platform
    lblFirstDataSource->setFont(bold);

    pnlProductName = new QFrame(tabWelcome);
    pnlProductName->setObjectName(QStringLiteral("pnlProductName"));
    pnlProductName->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlProductName->setLineWidth(2);
    pnlProductName->setGeometry(4, 156, 225, 273);

    ProductName = label(pnlProductName, "ProductName", QStringLiteral("Ririvar"));
    ProductName->setGeometry(8, 8, 209, 28);
    QFont title = ProductName->font();
    title.setBold(true);
    title.setItalic(true);
    title.setPixelSize(19);
    ProductName->setFont(title);
    Version = label(pnlProductName, "Version",
                    QStringLiteral("Version ") + BuiltVersionValue(QStringLiteral("ProductVersion")));
    Version->setGeometry(8, 40, 209, 18);
    Copyright = label(pnlProductName, "Copyright", BuiltVersionValue(QStringLiteral("LegalCopyright")));
    Copyright->setGeometry(8, 62, 209, 18);
    Comments = label(pnlProductName, "Comments",
                     QStringLiteral("Ririvar is designed to help you compare two sets of data from different "
                                    "database queries."));
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->setGeometry(8, 92, 209, 80);

    lblWebSite = label(pnlProductName, "lblWebSite", QLatin1String(WebAddress));
    QFont link = lblWebSite->font();
    link.setUnderline(true);
    link.setPixelSize(15);
    lblWebSite->setFont(link);
    lblWebSite->setGeometry(8, 246, 213, 22);
    lblWebSite->setCursor(Qt::PointingHandCursor);
    lblWebSite->setToolTip(QStringLiteral("Opens the web site in your browser"));
    // Sets the resting colour before the label is first shown.
    lblWebSiteMouseLeave();
    // The filter gives the label its hover colours and makes a mouse release open the address.
    lblWebSite->installEventFilter(this);

    buildDiagram();
    // Resizes of the Welcome tab reach eventFilter, which stretches its controls and re-places the
    // diagram.
    tabWelcome->installEventFilter(this);
}

void TfrmRirivarMain::buildDiagram() {
    pnlDiagram = new QFrame(tabWelcome);
    pnlDiagram->setObjectName(QStringLiteral("pnlDiagram"));
    pnlDiagram->setGeometry(264, 156, 429, 273);
    // The bars first, so the boxes they join are drawn over their ends.
    for (const QRect& bar : {QRect(120, 111, 13, 110), QRect(308, 111, 13, 114)}) {
        auto* b = new QFrame(pnlDiagram);
        b->setFrameStyle(QFrame::Panel | QFrame::Raised);
        b->setAutoFillBackground(true);
        b->setGeometry(bar);
    }
    const std::pair<const char*, QRect> boxes[] = {
        {"Connect to a database", {20, 12, 125, 41}}, {"Build a query", {36, 44, 121, 41}},
        {"Fetch the data", {68, 72, 121, 41}},        {"Connect to a database", {296, 9, 125, 41}},
        {"Build a query", {276, 41, 121, 41}},        {"Fetch the data", {248, 72, 121, 41}},
        {"COMPARE THE DATA", {61, 220, 316, 41}}};
    for (const auto& [caption, geometry] : boxes) {
        QFrame* box = bevelPanel(pnlDiagram, QLatin1String(caption), geometry);
        box->setAutoFillBackground(true);
    }
}

void TfrmRirivarMain::buildFooter() {
    pnlFooter = new QFrame(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    // Fixed at 41 px, enough for the buttons at y 8 with height 25 plus an 8 px margin below.
    pnlFooter->setFixedHeight(41);
    pnlFooter->setFrameStyle(QFrame::Panel | QFrame::Raised);

    btnhelp = button(pnlFooter, "btnhelp", QStringLiteral("&Help"));
    btnhelp->setGeometry(8, 8, 75, 25);
    btnOptions = button(pnlFooter, "btnOptions", QStringLiteral("&Options"));
    btnOptions->setGeometry(88, 8, 75, 25);
    // A right click on the button raises the same Options menu at the click point (connected
    // below).
    btnOptions->setContextMenuPolicy(Qt::CustomContextMenu);
    btnPrevious = button(pnlFooter, "btnPrevious", QStringLiteral("Pre&vious Page"));
    btnPrevious->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btnNext = button(pnlFooter, "btnNext", QStringLiteral("&Next Page"));
    btnNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    btnNext->setLayoutDirection(Qt::RightToLeft); // the picture on the right of the caption
    btnClose = button(pnlFooter, "btnClose", QStringLiteral("&Close"));
    // Places the right-hand buttons for the footer's current width; later widths arrive as resize
    // events through the filter installed next.
    layoutFooter();
    pnlFooter->installEventFilter(this);

    connect(btnhelp, &QPushButton::clicked, this, Guarded([this] { btnhelpClick(); }));
    connect(btnOptions, &QPushButton::clicked, this, Guarded([this] { btnOptionsClick(); }));
    connect(btnOptions, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& at) { mnuOptions->popup(btnOptions->mapToGlobal(at)); }));
    connect(btnPrevious, &QPushButton::clicked, this, Guarded([this] { btnPreviousClick(); }));
    connect(btnNext, &QPushButton::clicked, this, Guarded([this] { btnNextClick(); }));
    connect(btnClose, &QPushButton::clicked, this, Guarded([this] { btnCloseClick(); }));
}

void TfrmRirivarMain::buildOptionsMenu() {
    mnuOptions = new QMenu(this);
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    // Reload and Delete are submenus that mnuOptionsPopup refills each time the menu opens; they
    // stay disabled until it finds saved comparisons.
    mnuOptionsReloadQueries = mnuOptions->addMenu(QStringLiteral("Reload Comparison"));
    mnuOptionsReloadQueries->setObjectName(QStringLiteral("mnuOptionsReloadQueries"));
    mnuOptionsSaveQueries = mnuOptions->addAction(QStringLiteral("Save Comparison"));
    mnuOptionsSaveQueries->setObjectName(QStringLiteral("mnuOptionsSaveQueries"));
    mnuOptionsDeleteComparison = mnuOptions->addMenu(QStringLiteral("Delete Comparison"));
    mnuOptionsDeleteComparison->setObjectName(QStringLiteral("mnuOptionsDeleteComparison"));
    mnuOptionsAboutRirivar = mnuOptions->addAction(QStringLiteral("About Ririvar"));
    mnuOptionsAboutRirivar->setObjectName(QStringLiteral("mnuOptionsAboutRirivar"));
    mnuOptionsReloadQueries->setEnabled(false);
    mnuOptionsDeleteComparison->setEnabled(false);

    connect(mnuOptions, &QMenu::aboutToShow, this, Guarded([this] { mnuOptionsPopup(); }));
    connect(mnuOptionsSaveQueries, &QAction::triggered, this,
            Guarded([this] { mnuOptionsSaveQueriesClick(); }));
    connect(mnuOptionsAboutRirivar, &QAction::triggered, this,
            Guarded([this] { mnuOptionsAboutRirivarClick(); }));
}

// Anchors to the design size. For example, a tab 834 px wide gives the label 468 + 100 = 568 px. A
// tab 234 px wide would give -32, which is held at 0.
void TfrmRirivarMain::layoutWelcomePage() {
    // lblFirstDataSource keeps its right margin, pnlProductName its bottom margin.
    const int width = tabWelcome->width();
    const int height = tabWelcome->height();
    lblFirstDataSource->setFixedWidth(qMax(0, 468 + width - designPageWidth));
    pnlProductName->setFixedHeight(qMax(0, 273 + height - designPageHeight));
}

void TfrmRirivarMain::layoutFooter() {
    // The three right-hand buttons keep their distance to the footer's right edge.
    const int shift = pnlFooter->width() - designFooterWidth;
    btnPrevious->setGeometry(429 + shift, 8, 105, 25);
    btnNext->setGeometry(541 + shift, 8, 105, 25);
    btnClose->setGeometry(657 + shift, 8, 75, 25);
}

// Runs on every activation, not only the first; each one re-applies the stored maximised flag.
bool TfrmRirivarMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        GuardedCall([this] { FormActivate(); });
    return QWidget::event(event);
}

void TfrmRirivarMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pages are made once; later shows (after hiding) do nothing more.
    if (!m_pagesBuilt)
        GuardedCall([this] { FormShow(); });
}

void TfrmRirivarMain::closeEvent(QCloseEvent* event) {
    // Not guarded: FormClose catches its own errors, and the close is accepted whatever happens.
    FormClose();
    event->accept();
}

void TfrmRirivarMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    GuardedCall([this] { FormResize(); });
}

bool TfrmRirivarMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblWebSite) {
        switch (event->type()) {
        case QEvent::Enter:
            lblWebSiteMouseEnter();
            break;
        case QEvent::Leave:
            lblWebSiteMouseLeave();
            break;
        case QEvent::MouseButtonRelease:
            GuardedCall([this] { lblWebSiteClick(); });
            // The release is consumed, so the label itself never receives it.
            return true;
        default:
            break;
        }
    } else if (watched == tabWelcome && event->type() == QEvent::Resize) {
        layoutWelcomePage();
        // The diagram's position depends on pnlProductName's height, so it is re-placed after the
        // Welcome page is laid out.
        GuardedCall([this] { FormResize(); });
    } else if (watched == pnlFooter && event->type() == QEvent::Resize) {
        layoutFooter();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRirivarMain::FormShow() {
    {
        // The switch to Welcome is made with signals blocked, so it does not go through
        // pagMainChange.
        const QSignalBlocker blocker(pagMain);
        pagMain->setCurrentWidget(tabWelcome);
    }
    lblFirstDataSource->setText(QStringLiteral(
        "The data differencing engine will help you retrieve data from two places and then "
        "compare them for you.\n"
        "Essentially, these can be from any location that can have an ADO connection. This "
        "includes, MsAccess, MsSQLServer or any existing ODBC data source, or from a completely "
        "new location through an ODBC driver set up on your machine."));

    // Marks the pages built so that showEvent does not call FormShow again.
    m_pagesBuilt = true;
    m_frameQuery1 = m_factory->createQueryPage(tabQuery1, QStringLiteral("frameQuery1"));
    tabQuery1->layout()->addWidget(m_frameQuery1->widget());
    m_frameQuery2 = m_factory->createQueryPage(tabQuery2, QStringLiteral("frameQuery2"));
    tabQuery2->layout()->addWidget(m_frameQuery2->widget());
    // The comparison page is handed both query pages by reference; they must outlive it, which the
    // destructor's reset order ensures.
    m_frameCompare = m_factory->createComparisonPage(tabComparison, QStringLiteral("frameCompare"),
                                                     *m_frameQuery1, *m_frameQuery2);
    tabComparison->layout()->addWidget(m_frameCompare->widget());

    const QString logo = FindLogoFile(QCoreApplication::applicationDirPath());
    if (!logo.isEmpty()) {
        // Loaded as JPEG; when the file is missing or does not decode, the built-in picture stays.
        const QPixmap picture(logo, "JPEG");
        if (!picture.isNull())
            imgLogo->setPixmap(picture);
    }
}

void TfrmRirivarMain::FormActivate() {
    // A missing setting reads as "0", so the window is maximised only when "1" was stored by
    // FormClose.
    if (GetParam(QStringLiteral("Maximised"), QStringLiteral("0")) == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmRirivarMain::FormClose() {
    try {
        // Set only when it changes, so that a run that changed nothing leaves the settings file alone.
        const QString value = isMaximized() ? QStringLiteral("1") : QStringLiteral("0");
        if (GetParam(QStringLiteral("Maximised"), QStringLiteral("0")) != value)
            SetParam(QStringLiteral("Maximised"), value);
    } catch (...) {
        // Storing the flag may fail; the window closes all the same.
    }
}

// Centres the diagram vertically on the product panel when the diagram is not taller, else aligns
// their tops. It centres the diagram horizontally in the space right of that panel when it fits in
// the window's outer width, else puts it against the panel. For example, panel (4, 156, 225, 273),
// diagram 429 x 273 and outer width 750 give top 156 and left 229 + half(92) = 275.
void TfrmRirivarMain::FormResize() {
    const QFrame* p = pnlProductName;
    QFrame* d = pnlDiagram;
    const int outerWidth = frameGeometry().width();
    const int top = p->height() < d->height() ? p->y() : p->y() + half(p->height() - d->height());
    const int right = p->x() + p->width();
    const int left = right + d->width() > outerWidth ? right : right + half(outerWidth - right - d->width());
    d->move(left, top);
}

void TfrmRirivarMain::pagMainChange() {
    // Only arriving on the Comparison tab starts a comparison.
    if (pagMain->currentWidget() != tabComparison)
        return;
    compareSides(true);
}

// Both sides need a connection string, or the side-by-side panel is hidden and nothing runs. With
// fetchMissing, unfetched sides are fetched first (each reports its own failure). The comparison
// runs only when both sides are fetched. The panel is also shown when runComparison throws, before
// the exception goes on to the caller's guard.
void TfrmRirivarMain::compareSides(bool fetchMissing) {
    if (!m_frameCompare)
        return; // not shown yet: there are no pages to compare
    if (m_frameQuery1->connectionString().isEmpty() || m_frameQuery2->connectionString().isEmpty()) {
        m_frameCompare->setSideBySideVisible(false);
        return;
    }
    if (fetchMissing) {
        if (!m_frameQuery1->isFetched())
            m_frameQuery1->fetch();
        if (!m_frameQuery2->isFetched())
            m_frameQuery2->fetch();
    }
    if (m_frameQuery1->isFetched() && m_frameQuery2->isFetched()) {
        try {
            m_frameCompare->runComparison();
        } catch (...) {
            m_frameCompare->setSideBySideVisible(true); // the comparison's own error; both sides are there
            throw;
        }
        m_frameCompare->setSideBySideVisible(true);
    } else {
        m_frameCompare->setSideBySideVisible(false);
    }
}

// Steps through the visible tabs only, wrapping at both ends; a current tab that is not visible
// counts as the first visible one.
void TfrmRirivarMain::selectPage(int step) {
    QList<int> visible;
    for (int i = 0; i < pagMain->count(); ++i) {
        if (pagMain->isTabVisible(i))
            visible << i;
    }
    if (visible.isEmpty())
        return;
    const qsizetype at = visible.indexOf(pagMain->currentIndex());
    const qsizetype from = at < 0 ? 0 : at;
    const qsizetype count = visible.size();
    // The double modulo keeps negative steps in range. For example, with 4 visible tabs, from 0
    // and step -1: (-1 % 4 + 4) % 4 = 3, the last tab. With a single visible tab the index does
    // not change and no page change is reported.
    pagMain->setCurrentIndex(visible.at(((from + step) % count + count) % count)); // runs pagMainChange
}

void TfrmRirivarMain::btnNextClick() {
    selectPage(1);
}

void TfrmRirivarMain::btnPreviousClick() {
    selectPage(-1);
}

void TfrmRirivarMain::btnCloseClick() {
    close();
}

void TfrmRirivarMain::btnhelpClick() {
    Help().openContents();
}

void TfrmRirivarMain::btnOptionsClick() {
    // Places the menu relative to the window's position: at the Options button's x, 50 px above
    // the footer's top.
    mnuOptions->popup(QPoint(pos().x() + btnOptions->x(), pos().y() + pnlFooter->y() - 50));
}

void TfrmRirivarMain::mnuOptionsPopup() {
    // Clearing drops the items of the previous opening, and their connections go with them, so
    // each opening lists the saved comparisons as they are now.
    mnuOptionsReloadQueries->clear();
    mnuOptionsDeleteComparison->clear();
    const QStringList names = SavedComparisonNames(GetUserParams());
    for (const QString& name : names) {
        // The name travels in the item's data: the caption is only for showing it.
        QAction* reload = mnuOptionsReloadQueries->addAction(menuCaption(name));
        reload->setData(name);
        connect(reload, &QAction::triggered, this,
                Guarded([this, reload] { ReloadComparisonClick(reload); }));
        QAction* remove = mnuOptionsDeleteComparison->addAction(menuCaption(name));
        remove->setData(name);
        connect(remove, &QAction::triggered, this,
                Guarded([this, remove] { DeleteComparisonClick(remove); }));
    }
    // A submenu with no saved comparisons stays disabled.
    mnuOptionsReloadQueries->setEnabled(!mnuOptionsReloadQueries->isEmpty());
    mnuOptionsDeleteComparison->setEnabled(!mnuOptionsDeleteComparison->isEmpty());
}

void TfrmRirivarMain::mnuOptionsSaveQueriesClick() {
    // Both query pages must hold fetched results before anything is saved.
    if (!m_frameQuery1 || !m_frameQuery1->isFetched() || !m_frameQuery2->isFetched()) {
        InfoBox(QStringLiteral("Comparisons can be saved once you have both queries working"),
                ApplicationTitle());
        return;
    }
    // Asks again after a name problem or a declined overwrite; Cancel or an empty name ends
    // without saving.
    for (;;) {
        QString name;
        // The name starts empty on each round, so a repeated prompt shows an empty box.
        if (!InputQuery(QStringLiteral("New comparison name"), QStringLiteral("Please enter a name"), name) ||
            name.isEmpty())
            return;
        const QString problem = ComparisonNameProblem(name);
        if (!problem.isEmpty()) {
            InfoBox(problem, ApplicationTitle());
            continue;
        }
        if (ComparisonNameUsed(name) &&
            !AskYesNo(QStringLiteral("OK to overwrite"), QStringLiteral("Comparison Name already used")))
            continue;
        // Stores each side's connection string and query editor lines under the name.
        StoreComparison(name, {{m_frameQuery1->connectionString(), m_frameQuery1->queryLines()},
                               {m_frameQuery2->connectionString(), m_frameQuery2->queryLines()}});
        return;
    }
}

void TfrmRirivarMain::ReloadComparisonClick(QAction* item) {
    ReloadComparison(item->data().toString());
}

void TfrmRirivarMain::ReloadComparison(const QString& name) {
    // Before the first show there are no pages to load into.
    if (!m_frameCompare)
        return;
    const TSavedComparison saved = ReadComparison(name);
    m_frameQuery1->setConnectionString(saved.first.connectionString);
    m_frameQuery1->setQueryLines(saved.first.queryLines);
    m_frameQuery2->setConnectionString(saved.second.connectionString);
    m_frameQuery2->setQueryLines(saved.second.queryLines);
    // Fetch failures report themselves and return. Only thrown errors (including one rethrown from
    // runComparison) land in the catch and are shown in a box instead of reaching the caller's
    // guard.
    try {
        m_frameQuery1->fetch();
        m_frameQuery2->fetch();
        {
            const QSignalBlocker blocker(pagMain); // the comparison below is the page change's work
            pagMain->setCurrentWidget(tabComparison);
        }
        // Both sides were just fetched: a side that failed is not fetched (and reported) a second time.
        compareSides(false);
    } catch (...) {
        InfoBox(ExceptionMessage(std::current_exception()), ApplicationTitle());
    }
}

void TfrmRirivarMain::DeleteComparisonClick(QAction* item) {
    DeleteComparison(item->data().toString());
}

void TfrmRirivarMain::mnuOptionsAboutRirivarClick() {
    // Modal; the box lives only for this showing and is destroyed on return.
    TAboutBox box;
    box.exec();
}

void TfrmRirivarMain::lblWebSiteClick() {
    // The label's text is the spec; when opening fails, ShellOpen shows its own box.
    ShellOpen(lblWebSite->text());
}

void TfrmRirivarMain::lblWebSiteMouseEnter() {
    QPalette palette = lblWebSite->palette();
    // Red while the mouse is over the link.
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblWebSite->setPalette(palette);
}

void TfrmRirivarMain::lblWebSiteMouseLeave() {
    QPalette palette = lblWebSite->palette();
    // Green at rest.
    palette.setColor(QPalette::WindowText, QColor(0, 128, 0));
    lblWebSite->setPalette(palette);
}

void TfrmRirivarMain::timFadeInTimer() {
    // With the 5 and 15 above, the opacity runs 20, 35, …, 245 out of 255. The next tick would
    // reach 260, so it jumps to fully opaque and the timer stops, about 1.7 s after the start.
    if (m_alpha + AlphaStep >= 254) {
        timFadeIn->stop();
        m_alpha = 255;
        setWindowOpacity(1.0);
        return;
    }
    m_alpha += AlphaStep;
    setWindowOpacity(m_alpha / 255.0);
}
