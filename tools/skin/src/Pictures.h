#pragma once

#include "Style.h"

#include <juce_graphics/juce_graphics.h>

/*  Every picture of the skin, one function each. The images are returned at their final size; the
    vector icons as SVG documents.
*/
namespace skin
{
    juce::Image renderBackground();

    juce::Image renderKnobFrame (const KnobPlace& knob, float value);
    juce::Image renderKnobStrip (const KnobPlace& knob);

    juce::Image renderButton (const ButtonPair& pair, bool on);
    juce::Image renderPadlockBadge();

    /** The step grid's cells (set A or B, on or off), the step-count numbers and the step cursor. */
    juce::Image renderStepCell (bool setB, bool on);
    juce::Image renderStepCount (int number, bool on);
    juce::Image renderStepIndicator();

    /** The sixteen top-bar images, drawn at twice the size they are shown at. */
    struct TopBarImage
    {
        int index;
        const char* fileName;
        int width, height;
    };

    const juce::Array<TopBarImage>& topBarImages();
    juce::Image renderTopBarImage (int index);

    /** Draws the product's emblem and wordmark, and the maker's quill mark, into a graphics context. */
    void drawProductLogo (juce::Graphics& g, juce::Rectangle<float> area);
    juce::Path makerQuill (juce::Rectangle<float> area);

    //==============================================================================
    juce::String padlockSvg (bool closed);
    juce::String resizeCornerSvg();
    juce::String notifyDownloadSvg();
    juce::String notifyFaceSvg();
    juce::String notifyNewsSvg();
    juce::String makerLogoSvg();
    juce::String chatSvg();
    juce::String cameraSvg();
    juce::String sunSvg();
    juce::String peopleSvg();
    juce::String screenSvg();

    /** The preset browser's icon buttons, in the order of their icon index, then the sun that
        the dark-mode switch shows while dark mode is on. */
    struct BrowserIcon
    {
        juce::String fileName;
        juce::String svg;
    };

    const juce::Array<BrowserIcon>& browserIcons();

    //==============================================================================
    /** The background with frame 32 of every knob and every button drawn where the window puts them. */
    juce::Image renderPreview (const juce::Array<juce::Image>& skinImages, bool buttonsOn, int zoom);
}
