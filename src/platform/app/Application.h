#pragma once

#include <QApplication>
#include <QString>

namespace app {

// The program's application object. Whatever an event handler lets through (fb::Error,
// std::exception or anything else) is caught here and shown in the default error box, so no
// exception crosses the event loop.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's title: the caption of the default error box and the name of its settings folder.
void setTitle(const QString &title);
QString title();

// The default error box: the error's text under the program's title, error icon, OK.
void showError(const QString &message);
// Shows the exception that is being handled (call inside a catch block).
void showCurrentException();

} // namespace app
