#pragma once

#include <QDialog>

namespace zedo {

// Builds a report over the current list; created with the main window, shown on demand.
class TReportClass : public QDialog {
    Q_OBJECT
public:
    explicit TReportClass(QWidget* parent = nullptr);
};

} // namespace zedo
