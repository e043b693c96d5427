#pragma once

#include <QtGlobal>

namespace TestSupport {

// A port of 127.0.0.1 held by a socket bound to it that does not listen:
// connections to it are refused, as at a server that is down, and the
// system gives the port to no other server (another test's, run beside this
// one) while it is held.
class HeldPort
{
public:
    // Port 0 lets the system choose one.
    explicit HeldPort(quint16 port = 0);
    ~HeldPort();
    HeldPort(const HeldPort &) = delete;
    HeldPort &operator=(const HeldPort &) = delete;

    bool isValid() const { return m_socket >= 0; }
    quint16 port() const { return m_port; }
    // The socket, listening now on the port, which was never free, for a
    // server to take over; -1 when it cannot listen. Nothing is held after.
    int listen();

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace TestSupport
