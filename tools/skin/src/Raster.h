#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

/*  Drawing helpers shared by every picture: a supersampled canvas that is averaged down to the final
    pixels (so fine lines and meeting edges stay clean), soft shadows and glows made by blurring a
    mask, and value noise for the panel, wood and metal textures. Nothing here depends on time or on
    a random seed that changes between runs.
*/
namespace skin
{
    /** A picture of width x height final pixels drawn at `scale` times that size. The graphics
        context works in final-pixel coordinates. */
    class Canvas
    {
    public:
        Canvas (int width, int height, int scale = 4);

        juce::Graphics& g() { return *graphics; }
        int getWidth() const { return width; }
        int getHeight() const { return height; }

        /** A soft shadow of a shape, offset and blurred by sigma (final pixels). */
        void shadow (const juce::Path& shape, juce::Point<float> offset, float sigma, juce::Colour colour);

        /** The same for a stroked outline: a glow around lines and arcs. */
        void glow (const juce::Path& line, float thickness, float sigma, juce::Colour colour);

        /** A shadow cast inside a shape by its own rim: the shape's inverse, offset and blurred, kept
            inside the shape. */
        void innerShadow (const juce::Path& shape, juce::Point<float> offset, float sigma, juce::Colour colour);

        /** Fills a shape pixel by pixel; `shade` gets final-pixel coordinates and returns a colour. */
        void fillShaded (const juce::Path& shape, const std::function<juce::Colour (float x, float y)>& shade);

        /** The final picture, averaged down from the supersampled one. */
        juce::Image render (bool withAlpha = true) const;

    private:
        juce::Image blurredMask (const juce::Path& shape, const juce::PathStrokeType* stroke,
                                 float sigma, juce::Rectangle<int>& maskArea, bool inverse = false) const;
        void drawMask (const juce::Image& mask, juce::Rectangle<int> area, float sigma, juce::Colour colour,
                       const juce::Path* clip = nullptr);
        int maskScale (float sigma) const;

        int width, height, scale;
        juce::Image image;
        std::unique_ptr<juce::Graphics> graphics;
    };

    //==============================================================================
    /** A hash of integer coordinates, uniform in 0..1. */
    float hashNoise (int x, int y, int seed);

    /** Smooth value noise, about one feature per `cell` units, in 0..1. */
    float valueNoise (float x, float y, float cell, int seed);

    /** Several octaves of value noise, in 0..1. */
    float fractalNoise (float x, float y, float cell, int seed, int octaves = 4);

    /** Blurs a single-channel image in place with a Gaussian of the given sigma in pixels. */
    void gaussianBlur (juce::Image& singleChannel, float sigma);

    //==============================================================================
    /** A linear gradient from the top-left light to the bottom-right shade over an area. */
    juce::ColourGradient litGradient (juce::Rectangle<float> area, juce::Colour light, juce::Colour dark);

    /** Writes a PNG; returns false with a message on failure. */
    bool writePng (const juce::Image& image, const juce::File& file);

    /** Stacks frames vertically into one filmstrip image. */
    juce::Image stackFrames (const juce::Array<juce::Image>& frames);
}
