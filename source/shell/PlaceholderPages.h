// The pages the main window shows while the program is built without its query pages and comparison frame:
// each says so on its tab, holds what is assigned to it (a reloaded comparison's connection string and query
// lines), and never counts as fetched, so the Comparison page stays empty and Save Comparison refuses.
#pragma once

#include "WizardPages.h"

//! Makes placeholder pages.
class TPlaceholderPageFactory : public TWizardPageFactory {
public:
    std::unique_ptr<TQueryPage> createQueryPage(QWidget* parent, const QString& objectName) override;
    std::unique_ptr<TComparisonPage> createComparisonPage(QWidget* parent, const QString& objectName,
                                                          TQueryPage& left, TQueryPage& right) override;
};
