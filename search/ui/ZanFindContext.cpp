#include "search/ui/ZanFindContext.h"

namespace zedo {

TContextFinding::TContextFinding(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Контекстный поиск"));
    resize(600, 400);
}

} // namespace zedo
