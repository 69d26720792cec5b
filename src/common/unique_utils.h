#pragma once

#include <QList>
#include <QString>

#include <memory>

class QSocketNotifier;

// The single-running-module guard. A running module holds a local server named by its module id
// ("VELT_K", "VELT_T", "VELT_O", "VELT_A"); another module asks whether such a server answers.
// The names live in the machine's abstract socket namespace: global for the machine, and gone
// the moment the holding process ends, however it ends, so a killed module blocks nobody.
class TUniqueInstance {
public:
    explicit TUniqueInstance(const QString &id);
    ~TUniqueInstance();
    TUniqueInstance(const TUniqueInstance &) = delete;
    TUniqueInstance &operator=(const TUniqueInstance &) = delete;

    const QString &id() const { return m_id; }

    // Whether a module holding this id answers.
    bool IsRunning();
    // Takes the id; false when it could not.
    bool StartServer();
    void StopServer();
    bool isServing() const;
    // The last StartServer failed because another process holds the id.
    bool nameInUse() const;

private:
    int m_fd = -1;
    int m_error = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_id;
};

// One step of the start-up guard: a module id and the warning shown when that module runs.
struct GuardStep {
    QString id;
    QString warning;
};

// "Уже запущен <module>.\nВторой модуль запустить нельзя."
QString alreadyRunningText(const QString &moduleName);

// Probes the modules in order; the last step is the program's own id. When one answers, its
// warning is shown (caption "Предупреждение", OK only) and null returned: the program then ends
// with exit code 1. Otherwise the guard serving the own id is returned; it keeps the id until
// StopServer or its destruction.
std::unique_ptr<TUniqueInstance> startUniqueGuard(const QList<GuardStep> &steps);
