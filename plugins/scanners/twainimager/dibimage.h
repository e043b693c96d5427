#pragma once

#include <QImage>

#include <cstddef>

// Reads a Windows device-independent bitmap in memory: the 40-byte
// BITMAPINFOHEADER, its palette, then the rows bottom-up, each padded to four
// bytes. Uncompressed 24-bit (blue, green, red), 16-bit (5-5-5), 8-bit and
// 1-bit bitmaps become a top-down image in true colours; any other bitmap, or
// one larger than the size it comes in, gives a null image.
QImage imageFromDib(const void* dib, std::size_t size);
