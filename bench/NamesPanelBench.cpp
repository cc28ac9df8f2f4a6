/*
 * Times the names panel model three ways over the working list's rows: a quick-mode screenful
 * starting from the middle row, slow mode's fill of all rows with the lookup of the last row's
 * line, and the building of its whole text. Each line's note reports the panel's line count.
 */
#include "bench/NamesPanelBench.h"

#include "bench/Scenario.h"
#include "core/Query.h"
#include "details/NamesPanelModel.h"

namespace zedo::bench {

namespace {

// Codes of one line each on a tall screen: what quick mode shows at a time.
constexpr int ScreenCodes = 40;

} // namespace

void measureNamesPanel(const Query& list, Scenario& scenario) {
    const QString suffix = QStringLiteral("_%1").arg(list.recordCount());
    const auto rows = list.rows();
    // A list without rows counts as zero rows, so the quick fill starts at row 0.
    const int count = rows ? rows->rowCount() : 0;
    NamesPanelModel panel;
    auto lines = [&] { return QStringLiteral("%1 lines").arg(panel.rowCount()); };

    scenario.run(
        QStringLiteral("names_panel_fill_quick") + suffix,
        [&] { panel.fillFrom(rows, count / 2, ScreenCodes); }, lines);
    int line = -1;
    scenario.run(
        QStringLiteral("names_panel_fill_slow") + suffix,
        [&] {
            panel.fillAll(rows);
            // The line of the last row is where slow mode scrolls to, so it is found inside the
            // timed part.
            line = panel.lineOfRow(count - 1);
        },
        [&] { return lines() + QStringLiteral(", the last code at line %1").arg(line); });
    qsizetype length = 0;
    scenario.run(
        QStringLiteral("names_panel_text") + suffix, [&] { length = panel.text().size(); },
        [&] { return lines() + QStringLiteral(", %1 characters").arg(length); });
}

} // namespace zedo::bench
