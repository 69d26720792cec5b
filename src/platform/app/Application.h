#pragma once

#include <QApplication>
#include <QString>

namespace app {

// The program's application object. Whatever an event handler lets through (fb::Error,
// std::exception or anything else) is caught here and shown in the default error box, so no
// exception crosses the event loop.
//
// Its construction is the start every program shares: the forms' font (useFormFont), Qt's own texts (standard buttons,
// file and print dialogs, context menus) turn Russian, numbers and dates are written the Russian way whatever the
// environment's locale (Qt's system locale too, which its file dialogs use), and the embedded engine gets a private
// lock folder, all before the first window and before the database client is first used.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The forms are laid out in pixels for a sans serif face 11 pixels high with the metrics of the
// faces of their design (Arial's); the platform's default (DejaVu Sans at 9 points on Debian) is
// about a third wider and cuts their texts. Sets that face as the application's font: Liberation
// Sans, metric-compatible with Arial, in design pixels, so a scaled screen scales it with the forms.
void useFormFont();

// Makes the programs' locale (russianLocale, data/NumberText.h) the default one.
void useRussianLocale();

// Installs Qt's Russian translation (qtbase_ru from Qt's translations folder) in the running
// application; false when it is not there, and Qt's texts stay English.
bool loadQtTranslation();

// Without FIREBIRD_LOCK the embedded engine keeps its lock files in a shared system folder an
// ordinary user may not write ("operating system directive access failed"). This points
// FIREBIRD_LOCK at $XDG_DATA_HOME/velt/lock (~/.local/share/velt/lock), made with mode 0700 when
// missing, and returns the folder in use; a FIREBIRD_LOCK already set is kept. Empty when the
// folder cannot be made: the variable then stays unset.
QString usePrivateLockFolder();

// $XDG_DATA_HOME/velt/<name> (~/.local/share/velt/<name>), made with mode 0700 when missing;
// empty when it cannot be made.
QString privateDataFolder(const QString &name);

// The program's title: the caption of the default error box and the name of its settings folder.
void setTitle(const QString &title);
QString title();

// The default error box: the error's text under the program's title, error icon, OK.
void showError(const QString &message);
// The same box under caption, or under the program's title when caption is empty.
void showError(const QString &message, const QString &caption);
// An error's box: its user text (fb::userMessage) under its caption (fb::userCaption).
void showError(const std::exception &e);
// Shows the exception that is being handled (call inside a catch block).
void showCurrentException();

} // namespace app
