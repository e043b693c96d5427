/*
 * Turns an uncompressed bitmap block into a QImage. The header is copied out and checked first;
 * the palette size and the row length derived from it are then held against the size of the block,
 * and only after that are palette and rows read. The rows are wrapped in place, and the final flip
 * builds an image with pixels of its own, so the block may be released once the call returns.
 */
#include "dibimage.h"

#include <QVector>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

struct DibHeader
{
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t clrUsed;
    std::uint32_t clrImportant;
};
static_assert(sizeof(DibHeader) == 40, "the bitmap header is 40 bytes");

// Format_Invalid marks a depth that is not read, 4 and 32 bits among them; imageFromDib() then
// gives a null image.
QImage::Format formatOf(std::uint16_t bitCount)
{
    switch (bitCount) {
    case 24:
        return QImage::Format_RGB888;
    case 16:
        return QImage::Format_RGB555;
    case 8:
        return QImage::Format_Indexed8;
    case 1:
        return QImage::Format_Mono;
    default:
        return QImage::Format_Invalid;
    }
}

bool isIndexed(std::uint16_t bitCount)
{
    return bitCount == 8 || bitCount == 1;
}

} // namespace

QImage imageFromDib(const void* dib, std::size_t size)
{
    if (!dib || size < sizeof(DibHeader))
        return QImage();
    const auto* bytes = static_cast<const uchar*>(dib);
    DibHeader header;
    // Copied rather than cast, so dib needs no particular alignment.
    std::memcpy(&header, bytes, sizeof header);

    const QImage::Format format = formatOf(header.bitCount);
    if (header.compression != 0 || format == QImage::Format_Invalid || header.width <= 0 || header.height <= 0)
        return QImage();

    std::uint64_t paletteEntries = header.clrUsed;
    // A zero count means a full palette for indexed pixels: 256 entries at 8 bits, 2 at 1 bit.
    if (paletteEntries == 0 && isIndexed(header.bitCount))
        paletteEntries = std::uint64_t(1) << header.bitCount;
    if (isIndexed(header.bitCount) && paletteEntries > (std::uint64_t(1) << header.bitCount))
        return QImage();

    // Bits rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const std::uint64_t rowLength = (std::uint64_t(header.bitCount) * std::uint64_t(header.width) + 31) / 32 * 4;
    const std::uint64_t rowsOffset = sizeof(DibHeader) + paletteEntries * 4;
    // The offset is compared before it is subtracted, which would wrap otherwise, and dividing by
    // the height avoids a product that could overflow. The int limit is there because QImage takes
    // its row length as an int.
    if (rowLength > std::uint64_t(std::numeric_limits<int>::max()) || rowsOffset > size
        || rowLength > (size - rowsOffset) / std::uint64_t(header.height))
        return QImage();

    QVector<QRgb> palette;
    palette.reserve(int(paletteEntries));
    for (std::uint64_t entry = 0; entry < paletteEntries; ++entry) {
        const uchar* quad = bytes + sizeof(DibHeader) + entry * 4;
        // An entry is stored blue, green, red and a fourth byte that is ignored.
        palette.append(qRgb(quad[2], quad[1], quad[0]));
    }

    const QImage rows(bytes + rowsOffset, header.width, header.height, int(rowLength), format);
    // Only three-byte pixels are stored blue first; 5-5-5 pixels already hold
    // red in their high bits, as the image format reads them.
    QImage image = (header.bitCount == 24 ? rows.rgbSwapped() : rows).mirrored(false, true);
    if (isIndexed(header.bitCount))
        image.setColorTable(palette);
    return image;
}
