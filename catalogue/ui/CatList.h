#pragma once

#include <QDialog>

namespace zedo {

// The catalogue of saved code lists; created with the main window, shown on demand.
class TListCatalog : public QDialog {
    Q_OBJECT
public:
    explicit TListCatalog(QWidget* parent = nullptr);
};

} // namespace zedo
