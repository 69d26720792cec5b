#pragma once

// Thin access to the client's object API, shared by the classes of the layer.
#include <firebird/Interface.h>

#include <QString>

namespace fb::api {

Firebird::IMaster *master();
Firebird::IProvider *provider();
Firebird::IUtil *util();

// A status owned for the duration of one call sequence.
class Status {
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }
    bool failed() const;
    // Throws fb::ServerError built from the status vector when the last call failed.
    void check();
    void clear() { m_wrapper.clearException(); }

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Builds the ServerError of a failed status.
[[noreturn]] void raise(Firebird::IStatus *status);

// Engine text may hold user data in the connection's code page.
QString decodeEngineText(const QByteArray &bytes);

} // namespace fb::api
