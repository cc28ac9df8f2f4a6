// "Формировать отчет": the report settings dialog of the main window.
#include "core/ui/ZanMainReports.h"

#include "core/ui/HelpWindow.h"
#include "core/ui/ZanMain.h"
#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"
#include "reports/ui/ZanReport.h"

#include <QLabel>
#include <QProgressBar>
#include <exception>

namespace zedo {

void createReportDialog(TZanForm& form) {
    form.m_queries.push_back(std::make_unique<Query>(&form.ADOConnection1));
    auto* dialog = new TReportClass(*form.m_queries.back(), form.work(), &form);
    dialog->openHelp = [&form](int topic) {
        if (!form.HelpWindow)
            form.HelpWindow = new THelpWindow();
        const QString path = THelpWindow::topicPath(form.HelpFile, topic);
        if (!form.HelpWindow->openFile(path))
            platform().message(QStringLiteral("Файл справки не найден:\n%1").arg(path));
    };
    // Painted at once: the report is produced without returning to the event loop.
    dialog->status = [&form](const QString& text) {
        form.setStatusText(2, text);
        form.StatusPanels[2]->repaint();
    };
    dialog->progress = [&form](int percent) {
        form.ProgressBar1->setValue(percent);
        form.ProgressBar1->repaint();
    };
    form.ReportClass = dialog;
}

void TZanForm::MReportFormClick() {
    if (!ReportClass)
        return;
    try {
        if (!ReportAllCodes) {
            // The report sees the marks as they are now; opening it is no change to undo.
            const bool undoWasAvailable = m_work->undoAvailable();
            m_work->CollectCodeSets();
            if (!undoWasAvailable)
                m_work->setUndoAvailable(false);
        }
        if (reportViewShown())
            MReturnClick();
        ReportClass->ClassifierIndex = ClassifierIndex;
        ReportClass->ClassifierTable = ClassifierTable;
        ReportClass->ReportAllCodes = ReportAllCodes;
        ReportClass->FormActivate();
        dialogPlatform().runModal(ReportClass);
    } catch (const std::exception& e) {
        LogException(QString::fromUtf8(e.what()));
        platform().error(QStringLiteral("Невозможно сформировать отчет"));
    }
}

} // namespace zedo
