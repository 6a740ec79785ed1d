#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SampleGen
{
    struct Colour
    {
        std::uint8_t r = 0, g = 0, b = 0;
    };

    /** An RGB picture with the few drawing operations the documents need, saved as PNG. */
    class Image
    {
    public:
        Image (int width, int height, Colour background);

        int getWidth() const { return width; }
        int getHeight() const { return height; }

        void setPixel (int x, int y, Colour colour);
        void fillRect (int x, int y, int w, int h, Colour colour);

        /** Text in a 5 x 7 pixel font, each font pixel drawn as scale x scale; letters are shown in capitals. */
        void drawText (int x, int y, const std::string& text, Colour colour, int scale = 1);
        static int textWidth (const std::string& text, int scale = 1);

        /** PNG, 8-bit RGB, no metadata, so the same picture always gives the same bytes. */
        bool writePng (const std::string& path) const;

    private:
        int width, height;
        std::vector<std::uint8_t> pixels;
    };
} // namespace SampleGen
