#include "catalogue/ui/CatList.h"

namespace zedo {

TListCatalog::TListCatalog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Каталог списков"));
    resize(600, 400);
}

} // namespace zedo
