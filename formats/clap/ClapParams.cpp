// The params extension: the processor's parameters as CLAP parameters, id = index, plain value =
// JUCE's normalised value, texts from the parameters' own formatting.
#include "ClapExtensions.h"
#include "ClapGuard.h"
#include "ClapPluginInstance.h"
#include "engine/VortelParameterBase.h"

#include <cstring>

namespace tamborell::clap
{
    namespace
    {
        // Longer host texts are refused rather than read without end.
        constexpr size_t maxTextBytes = 1024;

        // The processor's own parameter groups, as a path; empty when it has none.
        juce::String moduleFor (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter)
        {
            // getGroupsForParameter lists the groups from the outermost inwards, so a parameter in
            // "Filter" inside "Synth" gives "Synth/Filter".
            juce::StringArray names;

            for (const auto* group : processor.getParameterTree().getGroupsForParameter (&parameter))
                names.add (group->getName());

            return names.joinIntoString ("/");
        }

        uint32_t CLAP_ABI paramsCount (const clap_plugin* plugin)
        {
            // A null result covers an instance that isn't ready as well as a call on the wrong
            // thread, and the host then sees no parameters at all.
            auto* self = ClapPluginInstance::forMainThreadCall (plugin);
            return self != nullptr ? (uint32_t) self->getParamChanges().getNumParameters() : 0;
        }

        bool CLAP_ABI paramsGetInfo (const clap_plugin* plugin, uint32_t index, clap_param_info* info)
        {
            return guarded (false, [&]
            {
                auto* self = ClapPluginInstance::forMainThreadCall (plugin);
                // The index is looked up as an id because the two are the same number here. An
                // index past the end must come back as null for the check below to refuse it.
                auto* parameter = self != nullptr ? self->getParamChanges().getParameter (index) : nullptr;

                if (parameter == nullptr || info == nullptr)
                    return false;

                auto& processor = self->getProcessor();

                *info = {};
                info->id = index;
                info->flags = parameter->isAutomatable() ? CLAP_PARAM_IS_AUTOMATABLE : 0;

                // The parameter is known to be non-null here, so a processor without a bypass
                // parameter, which returns null, never matches.
                if (parameter == processor.getBypassParameter())
                    info->flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;

                info->cookie = nullptr;
                // The first limit counts characters and leaves room for the terminator. The second
                // counts bytes, so a name with multi-byte characters still fits the array.
                parameter->getName (CLAP_NAME_SIZE - 1).copyToUTF8 (info->name, CLAP_NAME_SIZE);
                moduleFor (processor, *parameter).copyToUTF8 (info->module, CLAP_PATH_SIZE);
                info->min_value = 0.0;
                info->max_value = 1.0;
                // The default is clamped because it has to lie inside the 0 to 1 range announced
                // just above.
                info->default_value = juce::jlimit (0.0, 1.0, (double) parameter->getDefaultValue());
                return true;
            });
        }

        bool CLAP_ABI paramsGetValue (const clap_plugin* plugin, clap_id id, double* value)
        {
            return guarded (false, [&]
            {
                auto* self = ClapPluginInstance::forMainThreadCall (plugin);
                auto* parameter = self != nullptr ? self->getParamChanges().getParameter (id) : nullptr;

                if (parameter == nullptr || value == nullptr)
                    return false;

                *value = (double) parameter->getValue();
                return true;
            });
        }

        bool CLAP_ABI paramsValueToText (const clap_plugin* plugin, clap_id id, double value, char* display, uint32_t size)
        {
            return guarded (false, [&]
            {
                auto* self = ClapPluginInstance::forMainThreadCall (plugin);
                auto* parameter = self != nullptr ? self->getParamChanges().getParameter (id) : nullptr;

                // NaN has to be refused here, since it would pass through jlimit unchanged. The
                // size check also keeps size - 1 below from wrapping round.
                if (parameter == nullptr || display == nullptr || size == 0 || ! std::isfinite (value))
                    return false;

                // The minimum is taken while still unsigned, so a huge size can't turn negative in
                // the cast: 256 gives 255 characters, 4294967295 gives 1024.
                const auto maxChars = (int) juce::jmin (size - 1, (uint32_t) maxTextBytes);
                parameter->getText ((float) juce::jlimit (0.0, 1.0, value), maxChars).copyToUTF8 (display, size);
                return true;
            });
        }

        bool CLAP_ABI paramsTextToValue (const clap_plugin* plugin, clap_id id, const char* display, double* value)
        {
            return guarded (false, [&]
            {
                auto* self = ClapPluginInstance::forMainThreadCall (plugin);
                auto* parameter = self != nullptr ? self->getParamChanges().getParameter (id) : nullptr;

                if (parameter == nullptr || display == nullptr || value == nullptr)
                    return false;

                // Looking one byte past the limit tells a text that just fits from one that is too
                // long: 1024 bytes return 1024 and pass, anything longer returns 1025 and is
                // refused.
                const auto length = strnlen (display, maxTextBytes + 1);

                if (length > maxTextBytes || ! juce::CharPointer_UTF8::isValidString (display, (int) length))
                    return false;

                const auto text = juce::String::fromUTF8 (display, (int) length);

                // Our parameters can say that a text is not a value; others can only guess one.
                if (auto* ours = dynamic_cast<QuillmereVortel::VortelParameterBase*> (parameter))
                {
                    // An empty result leaves the host's value untouched and reports failure, so a
                    // mistyped text doesn't move the parameter.
                    const auto parsed = ours->parseValueText (text);

                    if (! parsed.has_value())
                        return false;

                    *value = (double) *parsed;
                    return true;
                }

                *value = juce::jlimit (0.0, 1.0, (double) parameter->getValueForText (text));
                return true;
            });
        }

        void CLAP_ABI paramsFlush (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out)
        {
            guarded ([&]
            {
                // fromPlugin is used instead of forMainThreadCall because a flush arrives on the
                // audio thread while the plug-in is active. flushParams picks the right thread
                // check itself.
                if (auto* self = ClapPluginInstance::fromPlugin (plugin))
                    self->flushParams (in, out);
            });
        }
    }

    // These fill the struct by position, so their order must stay that of clap_plugin_params.
    const clap_plugin_params extensions::params {
        paramsCount,
        paramsGetInfo,
        paramsGetValue,
        paramsValueToText,
        paramsTextToValue,
        paramsFlush
    };
}
