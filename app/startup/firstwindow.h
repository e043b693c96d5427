#pragma once

#include <functional>

// The program's first window on screen: for work that it should not wait for.
namespace FirstWindow {

// Runs work from the event loop once the first window of the application
// has been exposed, and so drawn; once only. Call on the GUI thread, after
// the application object was made.
void whenDrawn(std::function<void()> work);

} // namespace FirstWindow
