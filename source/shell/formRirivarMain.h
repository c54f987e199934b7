// The program's main window: a four-page wizard (Welcome, First Query, Second Query, Comparison) with a
// footer for page navigation, Close, Help and the Options menu (saved comparisons and the about box). It
// fades in when first shown, remembers whether it was maximised, and fetches and compares both queries when
// the Comparison page is entered.
//
// The query pages and the comparison page come from a TWizardPageFactory when the window is first shown;
// the window reaches them only through TQueryPage and TComparisonPage.
#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class TComparisonPage;
class TQueryPage;
class TWizardPageFactory;

//! The main wizard window.
class TfrmRirivarMain : public QWidget {
    Q_OBJECT
public:
    //! Caption of the window.
    static constexpr const char* Caption = "Ririvar Data differencing and reconciliation utility";
    //! The maker's web address shown on the Welcome page.
    static constexpr const char* WebAddress = "https://zirideva.example";
    //! Opacity value (out of 255) the window starts with.
    static constexpr int InitialAlpha = 5;
    //! Rise of the opacity value per fade-in step.
    static constexpr int AlphaStep = 15;

    //! Builds the window from its layout (FormCreate); Factory makes the pages at the first show.
    explicit TfrmRirivarMain(std::unique_ptr<TWizardPageFactory> factory, QWidget* parent = nullptr);
    //! Disconnects the page-change handler, then lets the pages and widgets go. Writes no setting.
    ~TfrmRirivarMain() override;

    //! The First Query page (null before the first show).
    [[nodiscard]] TQueryPage* frameQuery1() const { return m_frameQuery1.get(); }
    //! The Second Query page (null before the first show).
    [[nodiscard]] TQueryPage* frameQuery2() const { return m_frameQuery2.get(); }
    //! The comparison page (null before the first show).
    [[nodiscard]] TComparisonPage* frameCompare() const { return m_frameCompare.get(); }
    //! The current opacity value of the fade-in (255 once it has ended).
    [[nodiscard]] int fadeAlpha() const { return m_alpha; }

    //! Reloads the comparison saved as Name: both sides set and fetched, the Comparison page shown and
    //! compared. An error is shown in a message box and ends the reload.
    void ReloadComparison(const QString& name);

    // Event handlers, named after their control and event.
    void FormShow();
    void FormActivate();
    void FormClose();
    void FormResize();
    void pagMainChange();
    void btnNextClick();
    void btnPreviousClick();
    void btnCloseClick();
    void btnhelpClick();
    void btnOptionsClick();
    void mnuOptionsPopup();
    void mnuOptionsSaveQueriesClick();
    void ReloadComparisonClick(QAction* item);
    void DeleteComparisonClick(QAction* item);
    void mnuOptionsAboutRirivarClick();
    void lblWebSiteClick();
    void lblWebSiteMouseEnter();
    void lblWebSiteMouseLeave();
    void timFadeInTimer();

    // Components (the member name is also the objectName).
    QTabWidget* pagMain;
    QWidget* tabWelcome;
    QWidget* tabQuery1;
    QWidget* tabQuery2;
    QWidget* tabComparison;
    QLabel* imgLogo;
    QLabel* lblFirstDataSource;
    QFrame* pnlProductName;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QLabel* lblWebSite;
    QFrame* pnlDiagram;
    QFrame* pnlFooter;
    QPushButton* btnhelp;
    QPushButton* btnOptions;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnClose;
    QMenu* mnuOptions;
    QMenu* mnuOptionsReloadQueries;
    QAction* mnuOptionsSaveQueries;
    QMenu* mnuOptionsDeleteComparison;
    QAction* mnuOptionsAboutRirivar;
    QTimer* timFadeIn;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWelcomePage();
    void buildDiagram();
    void buildFooter();
    void buildOptionsMenu();
    void layoutWelcomePage();
    void layoutFooter();
    //! Selects the page Step visible pages away from the current one, wrapping around.
    void selectPage(int step);
    //! The comparison step of entering the Comparison page: fetches the sides not yet fetched when
    //! FetchMissing, then compares when both are fetched; the side-by-side panel shows exactly then.
    void compareSides(bool fetchMissing);

    std::unique_ptr<TWizardPageFactory> m_factory;
    std::unique_ptr<TQueryPage> m_frameQuery1;
    std::unique_ptr<TQueryPage> m_frameQuery2;
    std::unique_ptr<TComparisonPage> m_frameCompare;
    QMetaObject::Connection m_pageChange; //!< pagMain's currentChanged -> pagMainChange
    int m_alpha = InitialAlpha;           //!< opacity value of the fade-in
    bool m_pagesBuilt = false;            //!< FormShow has made the pages
};
