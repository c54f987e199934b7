// The pages the program's main window really shows: two query pages (TframQuery) and the Comparison page
// (TframCompare), each behind the interface the window talks to. Each query page gets its own query
// builder through the Builder button, cleared when the page is connected anew.
#pragma once

#include "WizardPages.h"

//! Makes the query pages and the comparison page of the program.
class TFramePageFactory : public TWizardPageFactory {
public:
    std::unique_ptr<TQueryPage> createQueryPage(QWidget* parent, const QString& objectName) override;
    std::unique_ptr<TComparisonPage> createComparisonPage(QWidget* parent, const QString& objectName,
                                                          TQueryPage& left, TQueryPage& right) override;
};
