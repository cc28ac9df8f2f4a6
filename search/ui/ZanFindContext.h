#pragma once

#include <QDialog>

namespace zedo {

// Searches the names and descriptions for words; created with the main window, shown on demand.
class TContextFinding : public QDialog {
    Q_OBJECT
public:
    explicit TContextFinding(QWidget* parent = nullptr);
};

} // namespace zedo
