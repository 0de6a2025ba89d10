#pragma once

// 财务数据: the school's four ledgers (top-ups, lesson charges, teaching records, purchases), one tab
// each, filtered by institution, semester, keywords and a day range, with totals; a wrong record is
// deleted from here, the grid's column widths are kept per tab, the list is printed and exported.
// A modeless workspace window of the main window: created centred in it, deleted when closed.

#include <QWidget>
#include <memory>

#include "FinancialData.h"

class ListGrid;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class FinancialDataWindow : public QWidget {
    Q_OBJECT

  public:
    explicit FinancialDataWindow(QWidget* mainWindow);

    // Shows a new window, or brings forward the one already open over this main window.
    static void Open(QWidget* mainWindow);

    void QueryFinancialDetails(int tab);
    void FillQueryFieldChoices(int tab);
    void SelectFinanceInstitutionFilter();
    void ApplySavedColumnWidths();
    void SaveColumnWidths();
    void DeleteFinancialDetail();
    void PrintFinancialDetails();
    void ExportFinancialDetails();

    int CurrentTab() const { return currentTab_; }
    FinanceMode QueryMode() const { return condition_.mode; }
    QString InstitutionPath() const { return institutionPath_; }
    const FinanceQuery& LastQuery() const { return lastQuery_; }
    // The record number of the data row current in the grid; "" for none and for the totals row.
    QString SelectedChargeNumber() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct FilterControls;
    void BuildCommandStrip();
    FilterControls BuildFilterControls();
    void LayOutFilters(const FilterControls& controls);
    void BuildTreeAndList();
    void BuildGridMenu();
    void ConnectFilters(const FilterControls& controls);
    void BuildTabOrder(const FilterControls& controls);
    void LayoutFinancialDataWindow();
    void FillSemesters();
    void FillSortFields();
    void FillInstitutions();
    void TabPicked(int tab);
    // A query button: its tests, then the condition taken from the boxes now and the tab queried.
    void RunConditionQuery(FinanceMode mode, int keywordCount);

    int currentTab_ = 0;
    FinanceCondition condition_;
    QString institutionPath_ = financetexts::AllInstitutions;
    FinanceQuery lastQuery_;
    // The list on show, which the grid fetches further pages from.
    std::shared_ptr<FinanceList> list_;

    QTabWidget* commandStrip_ = nullptr;
    QGroupBox* filterGroup_ = nullptr;
    QComboBox* semester_ = nullptr;
    QComboBox* dateColumn_ = nullptr;
    QLineEdit* startDay_ = nullptr;
    QLineEdit* endDay_ = nullptr;
    QComboBox* field1_ = nullptr;
    QLineEdit* keyword1_ = nullptr;
    QComboBox* field2_ = nullptr;
    QLineEdit* keyword2_ = nullptr;
    QComboBox* sortField_ = nullptr;
    QComboBox* sortOrder_ = nullptr;
    QGroupBox* mainGroup_ = nullptr;
    QGroupBox* treePanel_ = nullptr;
    QPushButton* panelToggle_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QGroupBox* listArea_ = nullptr;
    QTabBar* tabs_ = nullptr;
    ListGrid* grid_ = nullptr;
    QLabel* totalsLabel_ = nullptr;
    QMenu* gridMenu_ = nullptr;
};
