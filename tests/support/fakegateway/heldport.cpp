/*
 * Reserves a loopback TCP port through a bound socket and later turns that same socket into a
 * listening one. The descriptor has one owner at a time: the object until listen() is called, the
 * caller after a successful call.
 */
#include "heldport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace TestSupport {

HeldPort::HeldPort(quint16 port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port a server left may still hold its closed connections.
    const int reuse = 1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0
        || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (m_socket >= 0)
            ::close(m_socket);
        // With -1 here isValid() is false and the destructor does not close the descriptor a
        // second time.
        m_socket = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
}

HeldPort::~HeldPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

int HeldPort::listen()
{
    // Ownership leaves the object first, so a second call returns -1.
    const int socket = std::exchange(m_socket, -1);
    if (socket >= 0 && ::listen(socket, SOMAXCONN) == 0)
        return socket;
    if (socket >= 0)
        ::close(socket);
    return -1;
}

} // namespace TestSupport
