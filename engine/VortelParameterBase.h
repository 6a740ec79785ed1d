// The in-house parameter base: a plain normalised value from 0 to 1 that answers the host's
// questions. Products derive from it to format their value texts and route new values.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

namespace QuillmereVortel
{
    class VortelParameterBase : public juce::AudioProcessorParameterWithID
    {
    public:
        VortelParameterBase (int index, const juce::String& name, float defaultValue);

        float getValue() const override { return value.load (std::memory_order_relaxed); }
        void setValue (float newValue) override;
        float getDefaultValue() const override { return defaultValue.load (std::memory_order_relaxed); }
        void setDefaultValue (float newDefault) noexcept { defaultValue.store (newDefault, std::memory_order_relaxed); }

        juce::String getText (float normalisedValue, int maximumLength) const override;
        float getValueForText (const juce::String& text) const override;

        /** Reads a typed value text back into a normalised value, or nothing when the text is
            not a value of this parameter. The host's text entry and the knob's value entry use it. */
        virtual std::optional<float> parseValueText (const juce::String& text) const;

        /** The value that a stored text (an attribute of a state or a preset) stands for,
            limited to 0..1: the default when the text is missing or not a finite number. */
        float valueFromStoredText (const juce::String& text) const;

        bool isAutomatable() const override { return true; }
        bool isMetaParameter() const override { return false; }
        bool isDiscrete() const override { return false; }
        bool isBoolean() const override { return false; }
        bool isOrientationInverted() const override { return false; }

        int getIndex() const noexcept { return index; }

    protected:
        /** Stores a value already limited to 0..1, flushing values too small to matter to 0. */
        void storeValue (float v) noexcept;

        std::atomic<float> value;

    private:
        const int index;
        std::atomic<float> defaultValue;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelParameterBase)
    };
}
