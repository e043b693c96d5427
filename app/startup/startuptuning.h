#pragma once

// Process-wide steps that only bring the sign-in window sooner: the program
// works the same without them.

// The system's font configuration (fontconfig's, on Linux), read on a thread
// of its own from the start of the program, so that it is read while the
// program starts up rather than when the first font is needed.
namespace FontConfiguration {

// Starts reading it; once per process, before the application object is made.
void readAhead();
// Waits until it was read; at once when readAhead() was not called. Qt
// would read the configuration a second time rather than wait for it: call
// this before the first font is used (a widget made, a font registered).
void waitUntilRead();

} // namespace FontConfiguration

// Stops SQLite from reserving page-cache memory for every database a
// connection opens: the program's databases are small, and each reserve is
// written over before a page is read. Takes effect only before the process's
// first connection; answers whether it did.
bool skipSqlitePageCacheReserve();

// Loads Qt's SQLite driver, which the database update takes first: asked for
// later, while the plug-ins' libraries load, it would wait for the system's
// loader, which takes one library at a time. Safe on any thread once the
// application object and its library paths are set.
void loadSqliteDriver();

// Lists the image format plug-ins, which Qt does before it reads its first
// image, without loading any of them. Safe on any thread once the application
// object and its library paths are set.
void listImageFormatPlugins();
