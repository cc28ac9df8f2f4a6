#pragma once

#include <QApplication>

namespace zedo {

// The application object. Every exception that escapes an event handler ends
// here and goes to UnhandledErrors instead of ending the program.
class ZedoApplication : public QApplication {
    Q_OBJECT
public:
    ZedoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void loadTranslations();
};

} // namespace zedo
