/*
 * Implements the supersampled canvas and the pixel routines around it. Drawing calls accumulate in
 * one enlarged image through one graphics context, and render() averages that image down without
 * changing it. Shadows and glows share a path: build a coverage mask, blur it, then pour a colour
 * through it onto the canvas. The noise functions build on one another from a hash of integer
 * coordinates, and the last functions turn finished images into strips and PNG files.
 */
#include "Raster.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace skin
{
    // The image is a software image with four bytes per pixel, which render() relies on when it
    // walks the rows by pointer.
    Canvas::Canvas (int w, int h, int s)
        : width (w), height (h), scale (s),
          image (juce::Image::ARGB, w * s, h * s, true, juce::SoftwareImageType())
    {
        graphics = std::make_unique<juce::Graphics> (image);
        // From here on callers draw in final pixels: at scale 4, x = 10 lands on canvas pixel 40.
        // Code that works in canvas pixels, such as fillShaded, has to cancel this scale itself.
        graphics->addTransform (juce::AffineTransform::scale ((float) s));
        graphics->setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    }

    // Returns the blurred coverage of the shape, or of its stroke when one is given. maskArea
    // receives the mask's position in mask pixels, which are final pixels times maskScale (sigma);
    // drawMask needs that area and the same sigma to put it back in place.
    juce::Image Canvas::blurredMask (const juce::Path& shape, const juce::PathStrokeType* stroke, float sigma,
                                     juce::Rectangle<int>& maskArea, bool inverse) const
    {
        juce::Path outline (shape);

        if (stroke != nullptr)
        {
            outline.clear();
            stroke->createStrokedPath (outline, shape);
        }

        const auto ms = (float) maskScale (sigma);
        const auto sigmaPixels = sigma * ms;
        // A Gaussian has all but faded out after three sigmas, so this margin keeps the soft edge
        // from being cut off. Sigma 2 at mask scale 1 gives 6 + 2 = 8 pixels on each side.
        const auto margin = (int) std::ceil (sigmaPixels * 3.0f) + 2;
        auto bounds = outline.getBoundsTransformed (juce::AffineTransform::scale (ms))
                          .getSmallestIntegerContainer()
                          .expanded (margin);

        // An inverse mask must still cover the original shape after innerShadow has moved the
        // copy. The doubled margin gives that room, 16 pixels for sigma 2, and the offset has to
        // stay within it.
        if (inverse)
            bounds = bounds.expanded (margin);

        maskArea = bounds;

        juce::Image mask (juce::Image::SingleChannel, bounds.getWidth(), bounds.getHeight(), true,
                          juce::SoftwareImageType());
        {
            juce::Graphics mg (mask);
            // Scales to mask pixels first, then moves the corner of the bounds to the mask's
            // origin. The other order would scale the shift as well.
            mg.addTransform (juce::AffineTransform::scale (ms).translated ((float) -bounds.getX(), (float) -bounds.getY()));
            mg.setColour (juce::Colours::white);

            if (inverse)
            {
                // Everything except the shape: the rim that casts the shadow inwards.
                juce::Path around;
                // The context already scales by ms, so the bounds are converted back to final
                // pixels before they join the path.
                around.addRectangle (bounds.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / ms)));
                around.addPath (outline);
                // With the even-odd rule the shape, lying inside the rectangle, counts twice and
                // becomes a hole. Non-zero winding could fill it, depending on the direction of
                // its outline.
                around.setUsingNonZeroWinding (false);
                mg.fillPath (around);
            }
            else
            {
                mg.fillPath (outline);
            }
        }

        gaussianBlur (mask, sigmaPixels);
        return mask;
    }

    // blurredMask and drawMask both call this, and must get the same sigma, or the mask would be
    // drawn at the wrong size and place. On a canvas of scale 4, sigma 0.8 gives 2 and sigma 2
    // gives 1.
    int Canvas::maskScale (float sigma) const
    {
        // A wide blur hides its own resolution: make its mask small and let it be stretched smoothly.
        return sigma >= 1.5f ? 1 : juce::jmin (2, scale);
    }

    void Canvas::drawMask (const juce::Image& mask, juce::Rectangle<int> area, float sigma, juce::Colour colour,
                           const juce::Path* clip)
    {
        auto& gr = *graphics;
        juce::Graphics::ScopedSaveState state (gr);

        if (clip != nullptr)
            gr.reduceClipRegion (*clip);

        const auto ms = (float) maskScale (sigma);
        gr.setColour (colour);
        // Undoes the mask scale: at ms 2, an area starting at 20 goes to final pixel 10, and the
        // canvas transform takes it to its own pixels. The last argument makes the mask act as a
        // stencil for the current colour.
        gr.drawImageTransformed (mask, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY())
                                           .scaled (1.0f / ms), true);
    }

    // The mask is filled, so the shadow also lies beneath the shape itself; draw the shape
    // afterwards to cover that part.
    void Canvas::shadow (const juce::Path& shape, juce::Point<float> offset, float sigma, juce::Colour colour)
    {
        juce::Rectangle<int> area;
        juce::Path shifted (shape);
        shifted.applyTransform (juce::AffineTransform::translation (offset));
        const auto mask = blurredMask (shifted, nullptr, sigma, area);
        drawMask (mask, area, sigma, colour);
    }

    void Canvas::glow (const juce::Path& line, float thickness, float sigma, juce::Colour colour)
    {
        juce::Rectangle<int> area;
        const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const auto mask = blurredMask (line, &stroke, sigma, area);
        drawMask (mask, area, sigma, colour);
    }

    // Only the mask is shifted, while the clip stays on the original shape. An offset of (0, 2)
    // leaves a two-pixel band at the top outside the shifted copy, so the shade appears along the
    // upper edge.
    void Canvas::innerShadow (const juce::Path& shape, juce::Point<float> offset, float sigma, juce::Colour colour)
    {
        juce::Rectangle<int> area;
        juce::Path shifted (shape);
        shifted.applyTransform (juce::AffineTransform::translation (offset));
        const auto mask = blurredMask (shifted, nullptr, sigma, area, true);
        drawMask (mask, area, sigma, colour, &shape);
    }

    void Canvas::fillShaded (const juce::Path& shape, const std::function<juce::Colour (float, float)>& shade)
    {
        // Limits the work to canvas pixels that exist, so shade is not called for parts of the
        // shape beyond the picture.
        const auto bounds = shape.getBoundsTransformed (juce::AffineTransform::scale ((float) scale))
                                .getSmallestIntegerContainer()
                                .getIntersection (image.getBounds());

        if (bounds.isEmpty())
            return;

        // Left uncleared because the loop below writes every pixel.
        juce::Image texture (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false,
                             juce::SoftwareImageType());
        {
            juce::Image::BitmapData data (texture, juce::Image::BitmapData::writeOnly);
            const auto inv = 1.0f / (float) scale;

            for (int y = 0; y < bounds.getHeight(); ++y)
                for (int x = 0; x < bounds.getWidth(); ++x)
                    data.setPixelColour (x, y, shade (((float) (x + bounds.getX()) + 0.5f) * inv,
                                                      ((float) (y + bounds.getY()) + 0.5f) * inv));
        }

        auto& gr = *graphics;
        juce::Graphics::ScopedSaveState state (gr);
        // The clip is set while the context still works in final pixels, like the shape. Only then
        // is the scale cancelled, so that the texture maps one to one onto canvas pixels; swapped,
        // the clip would shrink with it. The clip also gives the shape its smooth edge.
        gr.reduceClipRegion (shape);
        gr.addTransform (juce::AffineTransform::scale (1.0f / (float) scale));
        gr.drawImageAt (texture, bounds.getX(), bounds.getY());
    }

    juce::Image Canvas::render (bool withAlpha) const
    {
        juce::Image out (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true,
                         juce::SoftwareImageType());

        const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
        // Number of canvas pixels behind one final pixel, 16 at scale 4. Adding half of it before
        // dividing rounds: a sum of 24 gives 2, a sum of 23 gives 1.
        const auto count = (uint32_t) (scale * scale);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                // Premultiplied channels average correctly; rounding to nearest.
                uint32_t sum[4] = { 0, 0, 0, 0 };

                for (int sy = 0; sy < scale; ++sy)
                {
                    const auto* row = src.getLinePointer (y * scale + sy) + (size_t) (x * scale) * 4;

                    for (int sx = 0; sx < scale; ++sx)
                        for (int c = 0; c < 4; ++c)
                            sum[c] += row[sx * 4 + c];
                }

                auto* p = dst.getPixelPointer (x, y);

                if (withAlpha)
                {
                    for (int c = 0; c < 4; ++c)
                        p[c] = (uint8_t) ((sum[c] + count / 2) / count);
                }
                else
                {
                    // Opaque output: the three colour bytes of JUCE's RGB layout match ARGB's first three.
                    for (int c = 0; c < 3; ++c)
                        p[c] = (uint8_t) ((sum[c] + count / 2) / count);
                }
            }
        }

        return out;
    }

    //==============================================================================
    float hashNoise (int x, int y, int seed)
    {
        // Unsigned arithmetic wraps by definition, so negative coordinates are fine and the same
        // inputs give the same result in every run.
        auto h = (uint32_t) x * 0x8da6b343u ^ (uint32_t) y * 0xd8163841u ^ (uint32_t) seed * 0xcb1ab31fu;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        h *= 0x297a2d39u;
        h ^= h >> 15;
        // 24 bits fit a float exactly, so the largest result stays just below 1 instead of
        // rounding up to it.
        return (float) (h & 0xffffffu) / (float) 0x1000000;
    }

    // Blends the hashes of the four lattice corners around the point. cell must not be zero.
    float valueNoise (float x, float y, float cell, int seed)
    {
        const auto fx = x / cell, fy = y / cell;
        // floor, not a plain cast, keeps the lattice even below zero: -0.5 belongs to cell -1 with
        // a fraction of 0.5.
        const auto ix = (int) std::floor (fx), iy = (int) std::floor (fy);
        auto tx = fx - (float) ix, ty = fy - (float) iy;
        // Eases the fraction so the slope is zero at lattice points and cell borders don't show as
        // creases; 0.25 becomes about 0.156.
        tx = tx * tx * (3.0f - 2.0f * tx);
        ty = ty * ty * (3.0f - 2.0f * ty);

        const auto a = hashNoise (ix, iy, seed), b = hashNoise (ix + 1, iy, seed);
        const auto c = hashNoise (ix, iy + 1, seed), d = hashNoise (ix + 1, iy + 1, seed);
        return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
    }

    float fractalNoise (float x, float y, float cell, int seed, int octaves)
    {
        float sum = 0.0f, weight = 0.5f, total = 0.0f;

        for (int i = 0; i < octaves; ++i)
        {
            // A different seed for each octave keeps their lattices from lining up into a visible
            // pattern.
            sum += valueNoise (x, y, cell, seed + 101 * i) * weight;
            total += weight;
            weight *= 0.5f;
            cell *= 0.5f;
        }

        // Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by that sum restores
        // the full range. octaves must be at least 1, or this divides zero by zero.
        return sum / total;
    }

    // Blurs rows into temp, then columns of temp back into the image, which equals a
    // two-dimensional Gaussian at far less cost: sigma 2 needs 13 + 13 samples per pixel instead
    // of 169.
    void gaussianBlur (juce::Image& img, float sigma)
    {
        jassert (img.getFormat() == juce::Image::SingleChannel);

        // Below this sigma the neighbours' weights are too small to matter, and the exit also
        // keeps a zero sigma out of the division below.
        if (sigma < 0.3f)
            return;

        const auto radius = (int) std::ceil (sigma * 3.0f);
        std::vector<float> kernel ((size_t) (2 * radius + 1));
        float total = 0.0f;

        for (int i = -radius; i <= radius; ++i)
        {
            kernel[(size_t) (i + radius)] = std::exp (-(float) (i * i) / (2.0f * sigma * sigma));
            total += kernel[(size_t) (i + radius)];
        }

        // Weights that add up to 1 leave evenly covered areas at their value.
        for (auto& k : kernel)
            k /= total;

        const auto w = img.getWidth(), h = img.getHeight();
        // Floats between the passes mean that rounding to bytes happens just once, at the end.
        std::vector<float> buffer ((size_t) (w * h)), temp ((size_t) (w * h));

        {
            const juce::Image::BitmapData data (img, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    buffer[(size_t) (y * w + x)] = (float) *data.getPixelPointer (x, y);
        }

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                float sum = 0.0f;

                for (int i = -radius; i <= radius; ++i)
                {
                    // Beyond the border the edge pixel repeats, so the white surround of an
                    // inverse mask doesn't fade towards its outer edge.
                    const auto sx = juce::jlimit (0, w - 1, x + i);
                    sum += buffer[(size_t) (y * w + sx)] * kernel[(size_t) (i + radius)];
                }

                temp[(size_t) (y * w + x)] = sum;
            }
        }

        juce::Image::BitmapData data (img, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                float sum = 0.0f;

                for (int i = -radius; i <= radius; ++i)
                {
                    const auto sy = juce::jlimit (0, h - 1, y + i);
                    sum += temp[(size_t) (sy * w + x)] * kernel[(size_t) (i + radius)];
                }

                *data.getPixelPointer (x, y) = (uint8_t) juce::jlimit (0, 255, (int) std::lround (sum));
            }
        }
    }

    //==============================================================================
    juce::ColourGradient litGradient (juce::Rectangle<float> area, juce::Colour light, juce::Colour dark)
    {
        return juce::ColourGradient (light, area.getTopLeft(), dark, area.getBottomRight(), false);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // A JUCE FileOutputStream starts at the end of an existing file, so without this the new
        // PNG would be appended to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    // The first frame sets the size for all; each frame must be ARGB and at least that large,
    // since whole rows of four-byte pixels are copied. Frame i starts at row i * h, the layout
    // renderPreview cuts from.
    juce::Image stackFrames (const juce::Array<juce::Image>& frames)
    {
        const auto w = frames.getFirst().getWidth(), h = frames.getFirst().getHeight();
        juce::Image strip (juce::Image::ARGB, w, h * frames.size(), true, juce::SoftwareImageType());
        juce::Image::BitmapData dst (strip, juce::Image::BitmapData::writeOnly);

        // Copied byte for byte: blending onto the empty strip could round the premultiplied values.
        for (int i = 0; i < frames.size(); ++i)
        {
            const juce::Image::BitmapData src (frames.getReference (i), juce::Image::BitmapData::readOnly);

            // Goes row by row because the line stride of a frame need not equal that of the strip.
            for (int y = 0; y < h; ++y)
                std::memcpy (dst.getLinePointer (i * h + y), src.getLinePointer (y), (size_t) (w * 4));
        }

        return strip;
    }
}
