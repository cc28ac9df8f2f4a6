#pragma once

#include <QApplication>
#include <functional>

namespace zedo {

// The application object. Every exception that escapes an event handler ends
// here and goes to the installed handler instead of ending the program.
class ZedoApplication : public QApplication {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const QString&)>;

    ZedoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void setExceptionHandler(ExceptionHandler handler);
    // Hands an error nobody caught to the handler (also used outside notify()).
    static void reportException(const QString& message);

private:
    void loadTranslations();
};

} // namespace zedo
