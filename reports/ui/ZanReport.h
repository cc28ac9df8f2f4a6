#pragma once

#include "reports/ReportColumns.h"
#include "reports/ReportGenerator.h"
#include "reports/ReportRequest.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace zedo {

class Session;
class TRadioGroup;
class WorkingList;

// The report settings: which codes of the working list, from which levels, and
// which columns under which titles. Created once by the main window and shown
// modally; FormActivate runs before every showing and after every message box the
// dialog causes, so each showing starts from the open classifier's defaults.
class TReportClass : public QDialog {
    Q_OBJECT
public:
    // session: the open classifier, the report option and the dialog's own query
    // (the report rows).
    TReportClass(Session& session, const WorkingList& work, QWidget* parent = nullptr);
    ~TReportClass() override;

    // ---- Set by the main window ------------------------------------------------------
    std::function<void(int topic)> openHelp;
    // Where the work in progress is shown while a report is produced.
    std::function<void(const QString& text)> status;
    std::function<void(int percent)> progress;

    ReportGenerator& generator() { return m_generator; }
    // The rows of the last report produced; 0 until then.
    int ReportRowCount() const { return m_generator.ReportRowCount; }
    // The parameters the open classifier offers with the ticked attribute items.
    QStringList ParameterNames;

    // What the controls ask for, as handed to the report generation.
    ReportRequest request() const;

    // ---- Components ------------------------------------------------------------------
    QGroupBox* GroupBox1 = nullptr;
    QListWidget* Levels = nullptr;
    TRadioGroup* RGCodes = nullptr;
    TRadioGroup* RGType = nullptr;
    QPushButton* FormButton = nullptr;
    QPushButton* BHelp = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* RxSpinEdit2 = nullptr;
    TRadioGroup* RGFormat = nullptr;
    TRadioGroup* RGOrientation = nullptr;
    QCheckBox* TableBorder = nullptr;
    QCheckBox* PageNumbers = nullptr;
    QCheckBox* PageTitle = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* Parameters = nullptr;
    QPushButton* BRight = nullptr;
    QPushButton* BLeft = nullptr;
    QPushButton* BRightAll = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ReportParameters = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* ColumnsName = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* ColumnsWidth = nullptr;
    QPushButton* BUp = nullptr;
    QPushButton* BDown = nullptr;
    QLineEdit* frComboEdit1 = nullptr;
    QAction* frComboEdit1Button = nullptr;
    QSpinBox* RxSpinEdit1 = nullptr;

    // ---- Handlers --------------------------------------------------------------------
    void FormActivate();
    void LevelsClickCheck(QListWidgetItem* item);
    void BRightClick();
    void BRightAllClick();
    void BLeftClick();
    void BUpClick();
    void BDownClick();
    void ReportParametersClick();
    void ColumnsNameClick();
    void ColumnsWidthClick();
    void ColumnsNameDblClick();
    void ColumnsWidthDblClick();
    void frComboEdit1ButtonClick();
    void FormButtonClick();
    void BHelpClick();

private:
    void createComponents();
    void createColumnLists();
    void arrangeComponents();
    QLayout* arrangeColumnLists();
    void connectHandlers();
    QPushButton* button(const QString& name, const QString& caption);
    QListWidget* list(const QString& name, int textWidth);
    void on(QPushButton* b, void (TReportClass::*handler)());

    void FillLevels();
    int BuildParameterNames();
    void ClearColumnLists();
    void OfferParameters();
    void showColumns();
    void SetColumnsEnabled(bool enabled);
    void SelectColumn(int row);
    void LoadEditors(int row);
    void MoveSelectedColumn(bool down);

    // The open classifier and the option "Отчет по всем кодам списка" (when on, levels
    // and the choice of codes do not apply), as the main window has them now.
    const Session& m_session;
    ReportGenerator m_generator;
    ReportColumns m_columns;
    // Set while the dialog itself changes lists, whose signals are then no user click.
    bool m_filling = false;
};

} // namespace zedo
