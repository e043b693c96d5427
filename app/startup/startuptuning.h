#pragma once

#include <future>

// Process-wide steps that only bring the sign-in window sooner: the program
// works the same without them.

// Reads the system's font configuration (fontconfig's, on Linux) on a thread
// of its own, so that it is read while the application object is built rather
// than when the first font is registered. Keep the result until the program ends: its destructor
// waits for the thread.
std::future<void> readFontConfigurationAhead();

// Stops SQLite from reserving page-cache memory for every database a
// connection opens: the program's databases are small, and each reserve is
// written over before a page is read. Takes effect only before the process's
// first connection; answers whether it did.
bool skipSqlitePageCacheReserve();

// Lists the image format plug-ins, which Qt does before it reads its first
// image, without loading any of them. Safe on any thread once the application
// object and its library paths are set.
void listImageFormatPlugins();
