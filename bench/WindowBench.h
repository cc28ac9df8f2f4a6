#pragma once

#include <QString>
#include <memory>

class QCoreApplication;

namespace zedo::bench {

class CodePool;
class Scenario;

// The application object of the run: one that can make windows, always on the
// offscreen platform, so that the window steps need no display and every line is
// measured alike wherever the bench runs.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

// The steps of the working list through the main window, each from the key the user
// presses to the end of the window's first paint after it. The window opens the
// installation of the run's configuration folder, `database` as its classifier;
// `workFolder` is the current folder meanwhile, so that Error.log lands there. The
// lists are drawn from `allCodes`, the pool of the lines without a window.
void measureWindow(const QString& database, const CodePool& allCodes, const QString& workFolder,
                   Scenario& scenario);

} // namespace zedo::bench
