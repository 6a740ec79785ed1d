/*
 * Draws rectangles and bitmap text into an RGB pixel buffer and encodes it as a PNG. All drawing
 * ends in one clipped pixel write, so shapes and text may hang over the edges. Saving filters each
 * row against the one above, compresses the rows with zlib into a single block, wraps it in
 * checksummed chunks and only then opens the file.
 */
#include "Image.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <zlib.h>

namespace SampleGen
{
    namespace
    {
        /** Rows of a 5 x 7 glyph, top first, bit 4 the leftmost column. */
        struct Glyph
        {
            char character;
            std::uint8_t rows[7];
        };

        // Capitals, digits and some punctuation only. Each byte is one row: 0x11 is binary 10001,
        // which lights the two outer columns.
        constexpr Glyph font[] = {
            { '0', { 0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e } },
            { '1', { 0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e } },
            { '2', { 0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f } },
            { '3', { 0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e } },
            { '4', { 0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02 } },
            { '5', { 0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e } },
            { '6', { 0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e } },
            { '7', { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 } },
            { '8', { 0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e } },
            { '9', { 0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c } },
            { 'A', { 0x0e, 0x11, 0x11, 0x11, 0x1f, 0x11, 0x11 } },
            { 'B', { 0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e } },
            { 'C', { 0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e } },
            { 'D', { 0x1c, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1c } },
            { 'E', { 0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f } },
            { 'F', { 0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10 } },
            { 'G', { 0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f } },
            { 'H', { 0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11 } },
            { 'I', { 0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e } },
            { 'J', { 0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c } },
            { 'K', { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 } },
            { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f } },
            { 'M', { 0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11 } },
            { 'N', { 0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11 } },
            { 'O', { 0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e } },
            { 'P', { 0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10 } },
            { 'Q', { 0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d } },
            { 'R', { 0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11 } },
            { 'S', { 0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e } },
            { 'T', { 0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 } },
            { 'U', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e } },
            { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04 } },
            { 'W', { 0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a } },
            { 'X', { 0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11 } },
            { 'Y', { 0x11, 0x11, 0x11, 0x0a, 0x04, 0x04, 0x04 } },
            { 'Z', { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f } },
            { '-', { 0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00 } },
            { '.', { 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c } },
            { ':', { 0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00 } },
            { '/', { 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00 } },
            { '(', { 0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02 } },
            { ')', { 0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08 } },
            { ',', { 0x00, 0x00, 0x00, 0x00, 0x0c, 0x04, 0x08 } },
            { '+', { 0x00, 0x04, 0x04, 0x1f, 0x04, 0x04, 0x00 } },
        };

        // Small letters are looked up as capitals. Returns null for a character the font lacks,
        // which the caller must check.
        const Glyph* findGlyph (char c)
        {
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF, which a plain char can hold.
            const auto upper = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));

            for (const auto& glyph : font)
                if (glyph.character == upper)
                    return &glyph;

            return nullptr;
        }

        // PNG stores its integers with the highest byte first, whatever the machine's own order:
        // 300 becomes 0, 0, 1, 44.
        void putBigEndian32 (std::vector<std::uint8_t>& out, std::uint32_t v)
        {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back (static_cast<std::uint8_t> ((v >> shift) & 0xff));
        }

        void putChunk (std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
        {
            // The length counts the data alone, while the checksum covers the type and the data
            // but not the length.
            putBigEndian32 (out, static_cast<std::uint32_t> (data.size()));
            // Kept as an index and not a pointer, because the inserts below may move the vector's
            // storage.
            const auto typeAt = out.size();
            out.insert (out.end(), type, type + 4);
            out.insert (out.end(), data.begin(), data.end());
            const auto crc = crc32 (0, out.data() + typeAt, static_cast<uInt> (out.size() - typeAt));
            putBigEndian32 (out, static_cast<std::uint32_t> (crc));
        }

        // Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. For
        // 10, 20 and 12 the estimate is 18, so b wins. Ties must go to a, then b, then c, since a
        // PNG decoder repeats the same choice to undo the filter.
        int paeth (int a, int b, int c)
        {
            const auto p = a + b - c;
            const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
            return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
        }

        /** One PNG scanline with the filter that gives the smallest sum of residuals, the usual heuristic. */
        void appendFilteredRow (std::vector<std::uint8_t>& out, const std::uint8_t* row, const std::uint8_t* above, size_t bytes)
        {
            // Three bytes back is the same colour channel of the pixel to the left. Neighbours
            // outside the image count as 0.
            constexpr int bpp = 3;
            std::vector<std::uint8_t> best, candidate (bytes);
            long bestScore = -1;

            for (int type = 0; type < 5; ++type)
            {
                long score = 0;

                for (size_t i = 0; i < bytes; ++i)
                {
                    const int a = i >= bpp ? row[i - bpp] : 0;
                    const int b = above != nullptr ? above[i] : 0;
                    const int c = (above != nullptr && i >= bpp) ? above[i - bpp] : 0;
                    const int predictor = type == 0 ? 0 : type == 1 ? a
                                                      : type == 2   ? b
                                                      : type == 3   ? (a + b) / 2
                                                                    : paeth (a, b, c);
                    // The difference wraps modulo 256 and the decoder's addition wraps back. It is
                    // taken from the unfiltered bytes, which the decoder has already rebuilt when
                    // it needs them.
                    candidate[i] = static_cast<std::uint8_t> (row[i] - predictor);
                    // Scores the residual as a signed distance from zero, so 250 counts as 6, the
                    // same as a step of -6.
                    score += std::min<int> (candidate[i], 256 - candidate[i]);
                }

                // The strict comparison keeps the lower filter type on a tie.
                if (bestScore < 0 || score < bestScore)
                {
                    bestScore = score;
                    best = candidate;
                    // Each scanline starts with its filter type, so the stored row is one byte
                    // longer than its pixels.
                    best.insert (best.begin(), static_cast<std::uint8_t> (type));
                }
            }

            out.insert (out.end(), best.begin(), best.end());
        }
    } // namespace

    Image::Image (int w, int h, Colour background)
        : width (w)
        , height (h)
        , pixels ((size_t) (w * h * 3))
    {
        // Relies on width, height and pixels being set already, since every write is checked
        // against them.
        fillRect (0, 0, w, h, background);
    }

    void Image::setPixel (int x, int y, Colour colour)
    {
        // The one bounds check for all drawing; callers pass coordinates without clipping them
        // first.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;

        auto* p = &pixels[(size_t) ((y * width + x) * 3)];
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
    }

    void Image::fillRect (int x, int y, int w, int h, Colour colour)
    {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                setPixel (xx, yy, colour);
    }

    void Image::drawText (int x, int y, const std::string& text, Colour colour, int scale)
    {
        for (const auto c : text)
        {
            // Bit 4 is the leftmost column, hence the shift by 4 - column: 0x0e lights columns 1
            // to 3. Each lit dot becomes a square of scale by scale pixels.
            if (const auto* glyph = findGlyph (c))
                for (int row = 0; row < 7; ++row)
                    for (int column = 0; column < 5; ++column)
                        if ((glyph->rows[row] >> (4 - column)) & 1)
                            fillRect (x + column * scale, y + row * scale, scale, scale, colour);

            // Five columns and one blank. An unknown character advances as well and leaves a gap,
            // which keeps the drawn text in step with textWidth.
            x += 6 * scale;
        }
    }

    int Image::textWidth (const std::string& text, int scale)
    {
        // Takes off the blank column after the last character: two characters at scale 2 measure 2
        // * 6 * 2 - 2 = 22 pixels.
        return static_cast<int> (text.size()) * 6 * scale - scale;
    }

    bool Image::writePng (const std::string& path) const
    {
        const auto rowBytes = (size_t) width * 3;
        std::vector<std::uint8_t> raw;
        // One extra byte a row for the filter type: a width of 100 needs 301 bytes.
        raw.reserve ((rowBytes + 1) * (size_t) height);

        for (int y = 0; y < height; ++y)
            appendFilteredRow (raw, &pixels[(size_t) y * rowBytes], y > 0 ? &pixels[(size_t) (y - 1) * rowBytes] : nullptr, rowBytes);

        // Goes in as the room available, a worst-case bound for this input, and comes back from
        // compress2 as the size used, to which the buffer is then cut.
        auto compressedSize = compressBound (static_cast<uLong> (raw.size()));
        std::vector<std::uint8_t> compressed (compressedSize);

        if (compress2 (compressed.data(), &compressedSize, raw.data(), static_cast<uLong> (raw.size()), 9) != Z_OK)
            return false;

        compressed.resize (compressedSize);

        std::vector<std::uint8_t> header;
        putBigEndian32 (header, static_cast<std::uint32_t> (width));
        putBigEndian32 (header, static_cast<std::uint32_t> (height));
        header.insert (header.end(), { 8, 2, 0, 0, 0 }); // 8 bits, RGB, deflate, adaptive filters, no interlace

        std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        putChunk (png, "IHDR", header);
        putChunk (png, "IDAT", compressed);
        putChunk (png, "IEND", {});

        // The file is opened only after compression has succeeded, so a failure there leaves an
        // existing file untouched. If opening fails, the write does nothing and the stream's state
        // makes the result false.
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (png.data()), static_cast<std::streamsize> (png.size()));
        return static_cast<bool> (file);
    }
} // namespace SampleGen
