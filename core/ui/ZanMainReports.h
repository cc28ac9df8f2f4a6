#pragma once

namespace zedo {

class TZanForm;

// Creates the report settings dialog of the main window (ReportClass) with its own
// query on the classifier connection; called once at start-up, once the classifier
// is open.
void createReportDialog(TZanForm& form);

} // namespace zedo
