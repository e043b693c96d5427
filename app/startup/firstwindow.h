#pragma once

#include <functional>

class QObject;

// The program's first window on screen: for work that it should not wait for.
namespace FirstWindow {

// Runs work from the event loop once the first window of the application
// has been exposed, and so drawn; once only. Work that belongs to a context
// object is dropped when the context goes first. Call on the GUI thread,
// after the application object was made.
void whenDrawn(std::function<void()> work, QObject* context = nullptr);

} // namespace FirstWindow
