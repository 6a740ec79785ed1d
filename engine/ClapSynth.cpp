/*
 * Plays a MIDI buffer through one or more instruments, cutting the block at each event so that a
 * hit starts on its own sample. The raw bytes of an event become a note start, a release or a
 * sudden stop. A note start picks a sound by rotation and a voice by availability, then sets that
 * voice's bit in maybeSounding. Rendering visits the voices whose bits are set and clears the bit
 * of one that has gone quiet. The unchecked casts need each sound to be a ClapSound and each voice
 * a ClapVoice.
 */
#include "ClapSynth.h"

namespace QuillmereVortel
{
    ClapSynth::ClapSynth()
    {
        for (auto*& voice : ownVoices)
        {
            // addVoice hands ownership to the JUCE synthesiser, which deletes the voice; ownVoices
            // keeps a plain pointer for the renderer.
            voice = new ClapVoice();
            addVoice (voice);
        }
    }

    void ClapSynth::setNote (int note) noexcept
    {
        for (auto* sound : sounds)
            static_cast<ClapSound*> (sound)->setNote (note);
    }

    void ClapSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
    {
        // With no sounds the index below would come out as -1, and getUnchecked does not test it.
        // The rotation stays where it is.
        if (sounds.isEmpty())
            return;

        // The slot is chosen before the note is tested, and the rotation moves on every note-on
        // the synth receives.
        auto* sound = sounds.getUnchecked (sounds.size() == 1 ? 0 : juce::jmin (roundRobin, sounds.size() - 1)).get();

        if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
        {
            // An earlier hit of the same note and channel goes into its release instead of being
            // cut, so it can ring on under the new one.
            for (int i = voices.size(); --i >= 0;)
            {
                auto* voice = voices.getUnchecked (i);

                if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
                    stopVoice (voice, 1.0f, true);
            }

            // If no voice can play the sound this is null: startVoice then does nothing and no bit
            // is set below.
            auto* voice = voiceFor (sound);
            startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);

            for (size_t i = 0; i < ownVoices.size(); ++i)
                if (ownVoices[i] == voice)
                    maybeSounding |= 1u << i;
        }

        // Counts 0 to 9 and wraps. With four sounds loaded, counts 3 to 9 all play the last one.
        if (++roundRobin > numSlots - 1)
            roundRobin = 0;
    }

    juce::SynthesiserVoice* ClapSynth::voiceFor (juce::SynthesiserSound* sound) const noexcept
    {
        for (auto* voice : voices)
            if (! voice->isVoiceActive() && voice->canPlaySound (sound))
                return voice;

        // Every voice busy: take the oldest, preferring one on its way out.
        juce::SynthesiserVoice* oldest = nullptr;
        juce::SynthesiserVoice* oldestReleased = nullptr;

        for (auto* voice : voices)
        {
            if (! voice->canPlaySound (sound))
                continue;

            if (oldest == nullptr || voice->wasStartedBefore (*oldest))
                oldest = voice;

            if (voice->isPlayingButReleased() && (oldestReleased == nullptr || voice->wasStartedBefore (*oldestReleased)))
                oldestReleased = voice;
        }

        // With an older voice still held and a newer one released, the newer one is taken. Null
        // means that no voice can play the sound.
        return oldestReleased != nullptr ? oldestReleased : oldest;
    }

    void ClapSynth::handleMidiEvent (const juce::MidiMessage& m)
    {
        handleEvent (m.getRawData(), m.getRawDataSize());
    }

    // Reads the raw bytes, so that no message object (which may allocate for long system
    // exclusive data) is built on the audio thread.
    void ClapSynth::handleEvent (const juce::uint8* data, int size) noexcept
    {
        // Two-byte messages such as program changes stop here too, because data[2] is read below.
        if (data == nullptr || size < 3)
            return;

        // For example, 0x93 0x3c 0x64 gives status 0x90, channel 4 (counted from 1, as JUCE does),
        // note 60 and value 100, a velocity of about 0.79.
        const auto status = data[0] & 0xf0;
        const auto channel = (data[0] & 0x0f) + 1;
        const auto number = data[1] & 0x7f;
        const auto value = data[2] & 0x7f;

        // A note-on with value 0 is a note-off in MIDI, so it falls through to the release branch.
        if (status == 0x90 && value > 0)
            noteOn (channel, number, (float) value / 127.0f);
        else if (status == 0x80 || status == 0x90)
            releaseNote (channel, number);
        else if (status == 0xb0 && number == 123)
            releaseChannel (channel);
        else if (status == 0xb0 && number == 120)
            silenceChannel (channel); // "all sound off" means silence now, not a five-second release
    }

    void ClapSynth::silenceChannel (int midiChannel) noexcept
    {
        for (auto* voice : voices)
            if (midiChannel <= 0 || voice->isPlayingChannel (midiChannel))
                static_cast<ClapVoice*> (voice)->silence();
    }

    void ClapSynth::releaseNote (int midiChannel, int midiNoteNumber) noexcept
    {
        for (auto* voice : voices)
        {
            if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
            {
                // isPlayingButReleased() depends on this flag; clearing it lets voiceFor prefer
                // this voice when all are busy.
                voice->setKeyDown (false);
                stopVoice (voice, 0.0f, true);
            }
        }
    }

    void ClapSynth::releaseChannel (int midiChannel) noexcept
    {
        for (auto* voice : voices)
            if (midiChannel <= 0 || voice->isPlayingChannel (midiChannel))
                voice->stopNote (1.0f, true);
    }

    void ClapSynth::renderVoiceSpan (ClapSynth* const* synths, int numSynths, juce::AudioBuffer<float>& output,
                                     int startSample, int numSamples) noexcept
    {
        // Two events on one sample, or one at the block's start, give an empty span.
        if (numSamples <= 0)
            return;

        // The active voices in the order the instruments would add them one after another.
        std::array<ClapVoice*, ClapVoice::maxVoicesTogether> active;
        int numActive = 0;

        for (int i = 0; i < numSynths; ++i)
        {
            auto& synth = *synths[i];

            // The shift ends the loop once no higher bit is set: with only bit 0 set, index 1 is
            // not visited.
            for (size_t index = 0; index < (size_t) numVoices && (synth.maybeSounding >> index) != 0; ++index)
            {
                if ((synth.maybeSounding & (1u << index)) == 0)
                    continue;

                auto* voice = synth.ownVoices[index];

                // What isVoiceActive() asks, without a virtual call; a voice found free leaves the set.
                if (! voice->isSounding())
                {
                    synth.maybeSounding &= ~(1u << index);
                    continue;
                }

                // ClapVoice::renderTogether takes at most maxVoicesTogether voices, so a full
                // batch is rendered before another voice is added.
                if (numActive == (int) active.size())
                {
                    ClapVoice::renderTogether (active.data(), numActive, output, startSample, numSamples);
                    numActive = 0;
                }

                active[(size_t) numActive++] = voice;
            }
        }

        if (numActive > 0)
            ClapVoice::renderTogether (active.data(), numActive, output, startSample, numSamples);
    }

    void ClapSynth::renderVoices (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample, int numSamples) noexcept
    {
        auto* self = this;
        renderTogether (&self, 1, output, midi, startSample, numSamples);
    }

    void ClapSynth::renderTogether (ClapSynth* const* synths, int numSynths, juce::AudioBuffer<float>& output,
                                    const juce::MidiBuffer& midi, int startSample, int numSamples) noexcept
    {
        const auto end = startSample + numSamples;
        auto position = startSample;

        for (const auto metadata : midi)
        {
            // In a block of 512 samples from 0, events at 100 and 600 give spans 0 to 100 and 100
            // to 512; the second is handled at 512, after the last sample.
            const auto eventPosition = juce::jlimit (startSample, end, metadata.samplePosition);
            renderVoiceSpan (synths, numSynths, output, position, eventPosition - position);
            position = eventPosition;

            for (int i = 0; i < numSynths; ++i)
                synths[i]->handleEvent (metadata.data, metadata.numBytes);
        }

        // Renders what follows the last event, or the whole block when there is no MIDI.
        renderVoiceSpan (synths, numSynths, output, position, end - position);
    }
}
