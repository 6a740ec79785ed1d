/*  tamborell-skin: draws the plug-in window's pictures and writes them into the resources folders.

        tamborell-skin --root <repository> [--fonts <folder>] [--preview <folder>]

    --root      the repository; writes resources/skin/ and resources/icons/
    --fonts     where the Open Sans faces are (Regular, Semibold, Bold, ExtraBold)
    --preview   also writes composite pictures of the whole window there, to look at
*/

#include "Pictures.h"
#include "Raster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <future>
#include <iostream>

namespace
{
    // Returns the word that follows the first exact match of the option's name. The fallback is
    // used when the option is absent or is the last word, with nothing after it.
    juce::String argument (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
    {
        const auto i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    }

    // The result is false in every case, so a caller can report and give up in one expression, as
    // in "return fail (...)" or "write (...) || fail (...)".
    bool fail (const juce::String& message)
    {
        std::cerr << "tamborell-skin: " << message << std::endl;
        return false;
    }

    bool writeImage (const juce::Image& image, const juce::File& file)
    {
        // The || runs fail only when the write did not succeed, so the message appears once and
        // the result tells the caller whether to go on.
        return skin::writePng (image, file) || fail ("cannot write " + file.getFullPathName());
    }

    bool writeText (const juce::String& text, const juce::File& file)
    {
        // The two false flags ask for UTF-8 rather than UTF-16 and for no byte order mark, and the
        // fixed line ending gives the same bytes on every platform.
        return file.replaceWithText (text, false, false, "\n") || fail ("cannot write " + file.getFullPathName());
    }

    // Turns 3 into "03" and leaves 12 as it is, so that file names sort in numeric order.
    juce::String twoDigits (int n)
    {
        return juce::String (n).paddedLeft ('0', 2);
    }

    /** The 36 images of the skin, in the order in which the plug-in embeds them. */
    struct SkinImage
    {
        juce::String fileName;
        juce::Image image;
    };

    // Positions in the array follow the order of the tables: background, knob strips, then on and
    // off for each button pair. The numbers in the file names come from the tables' index fields
    // instead, so a change to a table must keep the two in step.
    juce::Array<SkinImage> renderSkin()
    {
        juce::Array<SkinImage> out;
        out.add ({ "00-background.png", skin::renderBackground() });

        // The filmstrips are independent of each other: draw them side by side.
        std::vector<std::future<juce::Image>> strips;

        for (const auto& knob : skin::knobPlaces())
            strips.push_back (std::async (std::launch::async, [&knob] { return skin::renderKnobStrip (knob); }));

        for (size_t i = 0; i < strips.size(); ++i)
        {
            const auto& knob = skin::knobPlaces()[i];
            // get() waits for its strip, so the results are added in table order whichever thread
            // finishes first. It also rethrows an exception from the drawing thread, and can be
            // called only once per future.
            out.add ({ twoDigits (knob.index) + "-" + knob.fileName + ".png", strips[i].get() });
        }

        for (const auto& pair : skin::buttonPairs())
        {
            out.add ({ twoDigits (pair.onIndex) + "-" + pair.role + "-on.png", skin::renderButton (pair, true) });
            out.add ({ twoDigits (pair.offIndex) + "-" + pair.role + "-off.png", skin::renderButton (pair, false) });
        }

        return out;
    }

    /** A sheet of every vector icon, drawn with JUCE's own SVG reader as the plug-in will. */
    juce::Image renderIconSheet (const juce::StringArray& documents, int cell, juce::Colour ink, juce::Colour paper)
    {
        // One row with a square cell per document: three documents at a cell size of 96 make a
        // sheet of 288 by 96.
        juce::Image sheet (juce::Image::ARGB, cell * documents.size(), cell, true);
        juce::Graphics g (sheet);
        g.fillAll (paper);

        for (int i = 0; i < documents.size(); ++i)
        {
            const auto& text = documents[i];

            // A document that JUCE cannot read gives a null pointer; its cell stays blank and the
            // others keep their places.
            if (auto drawable = juce::Drawable::createFromImageData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            {
                // Only pure black is swapped for the ink, which is why the icons are written with
                // a #000000 fill.
                drawable->replaceColour (juce::Colours::black, ink);
                // The margin is 12 percent of the cell on each side, so a 96 pixel cell leaves
                // about 73 pixels for the icon.
                drawable->drawWithin (g, juce::Rectangle<float> ((float) (i * cell), 0.0f, (float) cell, (float) cell).reduced ((float) cell * 0.12f),
                                      juce::RectanglePlacement::centred, 1.0f);
            }
        }

        return sheet;
    }

    // Writes the resources in a fixed order and stops at the first failure, leaving the files
    // already written in place. Previews come last and reuse the images drawn for the skin.
    bool run (const juce::StringArray& args)
    {
        const auto rootPath = argument (args, "--root");

        if (rootPath.isEmpty())
            return fail ("usage: tamborell-skin --root <repository> [--fonts <folder>] [--preview <folder>]");

        // A relative path is taken from the current directory, while getChildFile returns an
        // absolute one unchanged.
        const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (rootPath));
        const juce::File fonts (argument (args, "--fonts", "/usr/share/fonts/truetype/open-sans"));

        // The fonts are loaded before any folder is made or picture drawn, so a wrong font path
        // ends the run with the repository untouched.
        if (! skin::loadFonts (fonts))
            return fail ("the Open Sans faces are missing from " + fonts.getFullPathName());

        const auto skinDir = root.getChildFile ("resources/skin");
        const auto iconDir = root.getChildFile ("resources/icons");

        // A folder that already exists counts as success, so the tool can be run repeatedly over
        // the same tree.
        if (! skinDir.createDirectory() || ! iconDir.createDirectory())
            return fail ("cannot create the resources folders");

        const auto images = renderSkin();

        for (const auto& entry : images)
            if (! writeImage (entry.image, skinDir.getChildFile (entry.fileName)))
                return false;

        if (! writeImage (skin::renderPadlockBadge(), skinDir.getChildFile ("padlock-badge.png")))
            return false;

        // Gives four files: step-a-on, step-a-off, step-b-on and step-b-off.
        for (auto setB : { false, true })
            for (auto on : { true, false })
                if (! writeImage (skin::renderStepCell (setB, on),
                                  skinDir.getChildFile (juce::String ("step-") + (setB ? "b" : "a") + (on ? "-on" : "-off") + ".png")))
                    return false;

        // Two pictures for each number, 64 files from count-01-on.png to count-32-off.png.
        for (int n = 1; n <= 32; ++n)
            for (auto on : { true, false })
                if (! writeImage (skin::renderStepCount (n, on),
                                  skinDir.getChildFile ("count-" + twoDigits (n) + (on ? "-on" : "-off") + ".png")))
                    return false;

        if (! writeImage (skin::renderStepIndicator(), skinDir.getChildFile ("step-indicator.png")))
            return false;

        for (const auto& top : skin::topBarImages())
            if (! writeImage (skin::renderTopBarImage (top.index),
                              skinDir.getChildFile ("top-" + twoDigits (top.index) + "-" + top.fileName + ".png")))
                return false;

        // Names and documents are matched by position alone, so a new icon must be added at the
        // same place in both lists.
        const juce::StringArray svgNames { "padlock-closed.svg", "padlock-open.svg", "resize-corner.svg",
                                           "notify-download.svg", "notify-face.svg", "notify-news.svg",
                                           "maker-logo.svg", "link-chat.svg", "link-camera.svg", "link-sun.svg",
                                           "link-people.svg", "link-screen.svg" };
        const juce::StringArray svgs { skin::padlockSvg (true), skin::padlockSvg (false), skin::resizeCornerSvg(),
                                       skin::notifyDownloadSvg(), skin::notifyFaceSvg(), skin::notifyNewsSvg(),
                                       skin::makerLogoSvg(), skin::chatSvg(), skin::cameraSvg(), skin::sunSvg(),
                                       skin::peopleSvg(), skin::screenSvg() };

        for (int i = 0; i < svgs.size(); ++i)
            if (! writeText (svgs[i], iconDir.getChildFile (svgNames[i])))
                return false;

        for (const auto& icon : skin::browserIcons())
            if (! writeText (icon.svg, iconDir.getChildFile (icon.fileName)))
                return false;

        const auto previewPath = argument (args, "--preview");

        // Results of the preview writes are not checked: a failure prints its message, but the run
        // still succeeds because the resources are already complete.
        if (previewPath.isNotEmpty())
        {
            const juce::File previews (juce::File::getCurrentWorkingDirectory().getChildFile (previewPath));
            previews.createDirectory();

            juce::Array<juce::Image> skinImages;

            // renderPreview takes bare images without names, so they must stay in the order
            // renderSkin produced.
            for (const auto& entry : images)
                skinImages.add (entry.image);

            // Writes the window in both states at scales 1 and 2, for example preview-100.png and
            // preview-on-200.png.
            for (auto on : { false, true })
            {
                const auto name = juce::String ("preview") + (on ? "-on" : "");
                writeImage (skin::renderPreview (skinImages, on, 1), previews.getChildFile (name + "-100.png"));
                writeImage (skin::renderPreview (skinImages, on, 2), previews.getChildFile (name + "-200.png"));
            }

            writeImage (renderIconSheet (svgs, 96, juce::Colour (0xff202020), juce::Colour (0xffd2d2d2)),
                        previews.getChildFile ("icons.png"));
            writeImage (renderIconSheet (svgs, 24, juce::Colour (0xff202020), juce::Colour (0xffd2d2d2)),
                        previews.getChildFile ("icons-small.png"));

            juce::StringArray browserSvgs;

            for (const auto& icon : skin::browserIcons())
                browserSvgs.add (icon.svg);

            writeImage (renderIconSheet (browserSvgs, 96, juce::Colour (0xff74746f), juce::Colour (0xfff7f7f4)),
                        previews.getChildFile ("browser-icons.png"));
            writeImage (renderIconSheet (browserSvgs, 20, juce::Colour (0xff74746f), juce::Colour (0xfff7f7f4)),
                        previews.getChildFile ("browser-icons-small.png"));
        }

        return true;
    }
}

int main (int argc, char* argv[])
{
    // Must exist before any drawing and last until run returns, as it starts JUCE and shuts it
    // down again. It can share the namespace's name because a lookup before :: ignores variables.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args) ? 0 : 1;
}
