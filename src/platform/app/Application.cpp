#include "app/Application.h"

#include "app/MessageBox.h"
#include "data/Abort.h"
#include "fb/Errors.h"

#include <exception>

namespace app {

namespace {

QString &titleStore()
{
    static QString t;
    return t;
}

} // namespace

void setTitle(const QString &title)
{
    titleStore() = title;
}

QString title()
{
    return titleStore();
}

void showError(const QString &message)
{
    messageBox(message, title(), QMessageBox::Critical, QMessageBox::Ok);
}

void showCurrentException()
{
    try {
        throw;
    } catch (const std::exception &e) {
        showError(fb::userMessage(e));
    } catch (...) {
        showError(QStringLiteral("Неизвестная ошибка"));
    }
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Abort &) {
        // A handler stopped its operation on purpose: nothing to report.
    } catch (...) {
        try {
            showCurrentException();
        } catch (...) {
            // Nothing more can be shown; the event loop goes on.
        }
    }
    return false;
}

} // namespace app
