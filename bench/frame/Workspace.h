#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace benchframe {

// The bench's private world: a temporary folder with its own home, configuration, cache,
// runtime and temporary folders and the engine's lock folder. This process and every program
// it starts use them in place of the user's, so no run reads or writes the user's files, and
// all of it is removed at the end.
class Workspace {
public:
    Workspace();
    ~Workspace();

    // Makes the folders and points this process's environment at them (before the QApplication
    // and before the engine loads). False with the reason.
    bool create(QString *error);

    QString dir() const;
    QString path(const QString &name) const { return dir() + QLatin1Char('/') + name; }
    QString binDir() const { return path(QStringLiteral("bin")); }
    QString btzBase() const { return path(QStringLiteral("btz.fdb")); }

    // This process's (already private) environment, for a program the bench starts.
    QProcessEnvironment childEnvironment() const;

private:
    std::unique_ptr<QTemporaryDir> m_temp;
};

// The module ids of the start-up guard are names for the whole machine. When the system lets
// it, this process (and what it starts) moves into a network namespace of its own, where those
// names are private: a content program started here neither meets a running module nor keeps
// one from starting. Call first in main, while the process has a single thread. Returns how
// the ids are kept apart, or an empty string when they are shared with the machine. False when
// the namespace was made but the user could not be mapped into it: the bench cannot go on.
bool isolateModuleIds(QString *how);

// Ids of running modules that answer here; empty when none does.
QStringList runningModules();

} // namespace benchframe
