#pragma once

#include <QList>
#include <QString>

#include <memory>

class QSocketNotifier;

// The single-running-module guard. A running module holds a local server named by its module id
// ("VELT_K", "VELT_T", "VELT_O", "VELT_A") and its user; another module of that user asks whether
// such a server answers. The names live in the machine's abstract socket namespace, gone the
// moment the holding process ends, however it ends, so a killed module blocks nobody. That
// namespace is open to every local user: each user's modules have names of their own, and a
// server that answers counts only when it belongs to the same user.
class TUniqueInstance {
public:
    explicit TUniqueInstance(const QString &id);
    ~TUniqueInstance();
    TUniqueInstance(const TUniqueInstance &) = delete;
    TUniqueInstance &operator=(const TUniqueInstance &) = delete;

    const QString &id() const { return m_id; }

    // Whether a module of this user holding this id answers.
    bool IsRunning();
    // Takes the id; false when it could not.
    bool StartServer();
    void StopServer();
    bool isServing() const;
    // The last StartServer failed because another process of this user holds the id.
    bool nameInUse() const;

private:
    int m_fd = -1;
    bool m_heldByUser = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_id;
};

// The socket name of a module id for a user: the id, "-" and the user id ("VELT_K-1000"), and
// "-" and VELT_GUARD_SCOPE when that is set.
QString guardSocketName(const QString &id, unsigned uid);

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
