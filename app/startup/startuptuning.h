#pragma once

#include <future>

// Process-wide steps that only bring the sign-in window sooner: the program
// works the same without them.

// Lets the heap grow in huge pages where the system gives them on request:
// from here on the heap keeps a few megabytes in reserve, also serves large
// blocks (a window's backing store, a file read whole), and asks for huge
// pages for what it holds. Starting the program writes to a few megabytes of
// fresh memory, and on virtual machines every first write to a small page is
// costly. Call first in main, before any other thread starts. Answers whether
// huge pages were asked for.
bool growHeapInHugePages();

// Reads the system's font configuration on a thread of its own, so that it
// is read while the application object is built rather than when the first
// font is registered. Keep the result until the program ends: its destructor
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
