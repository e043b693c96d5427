#pragma once

class QWidget;

// Whether the window manager may give the top-level window the keyboard
// and list it among the windows to switch to (Alt+Tab, the task bar, the
// pager). A window not offered it is never focused by the window manager's
// choice, nor on Alt+Tab, nor a click: it has the keyboard only once the
// program offers it again and activates it. The window's own events still
// come (a click on it reaches the program). Call it before the window is
// shown (each time: a window manager forgets a hidden window's state) and
// again once it changes; where the window system has no window manager to
// tell (offscreen), nothing changes.
void offerTheKeyboard(QWidget* window, bool offered);
