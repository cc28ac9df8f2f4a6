#include "reports/ui/ZanReport.h"

namespace zedo {

TReportClass::TReportClass(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Формирование отчета"));
    resize(600, 400);
}

} // namespace zedo
