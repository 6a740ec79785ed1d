// How the CLAP wrapper cuts a block at the host's events: transport and parameter changes end a
// render chunk so that they apply from their own sample, changes close behind the one opening a
// chunk join it, and notes keep their exact sample whatever the cut.
#include "ClapEventTranslator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tamborell::clap
{
    namespace
    {
        // A processor with two parameters, enough to receive the host's changes.
        class TwoParameterProcessor final : public juce::AudioProcessor
        {
        public:
            // The order matters: the first test sends its changes to id 0 and reads
            // getParameters()[0]. With a range of 0 to 1, the plain value sent equals the
            // normalised one that getValue returns.
            TwoParameterProcessor()
            {
                addParameter (new juce::AudioParameterFloat ({ "a", 1 }, "A", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
                addParameter (new juce::AudioParameterFloat ({ "b", 1 }, "B", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
            }

            const juce::String getName() const override                       { return "Two parameters"; }
            void prepareToPlay (double, int) override                         {}
            void releaseResources() override                                  {}
            using juce::AudioProcessor::processBlock;
            // The callback in the fixture's cut stands where rendering would be, so no audio has
            // to come out of this.
            void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
            double getTailLengthSeconds() const override                      { return 0.0; }
            bool acceptsMidi() const override                                 { return true; }
            bool producesMidi() const override                                { return false; }
            juce::AudioProcessorEditor* createEditor() override               { return nullptr; }
            bool hasEditor() const override                                   { return false; }
            int getNumPrograms() override                                     { return 1; }
            int getCurrentProgram() override                                  { return 0; }
            void setCurrentProgram (int) override                             {}
            const juce::String getProgramName (int) override                  { return "Default"; }
            void changeProgramName (int, const juce::String&) override        {}
            void getStateInformation (juce::MemoryBlock&) override            {}
            void setStateInformation (const void*, int) override              {}
        };

        // The events of one process call, in time order, as a host hands them over.
        class EventList
        {
        public:
            void addChange (uint32_t time, clap_id id, double value)
            {
                Event e {};
                e.param.header = header (sizeof (clap_event_param_value), CLAP_EVENT_PARAM_VALUE, time);
                e.param.param_id = id;
                // In CLAP, -1 stands for any note, port, channel or key, which makes this a change
                // of the whole parameter, not of a single voice.
                e.param.note_id = -1;
                e.param.port_index = -1;
                e.param.channel = -1;
                e.param.key = -1;
                e.param.value = value;
                add (e);
            }

            void addNoteOn (uint32_t time, int key)
            {
                Event e {};
                e.note.header = header (sizeof (clap_event_note), CLAP_EVENT_NOTE_ON, time);
                e.note.note_id = -1;
                e.note.port_index = 0;
                e.note.channel = 0;
                e.note.key = (int16_t) key;
                // Must not be 0: JUCE's isNoteOn answers false for a note-on of velocity 0, and
                // the fixture would not record it.
                e.note.velocity = 1.0;
                add (e);
            }

            void addTransport (uint32_t time)
            {
                Event e {};
                e.transport.header = header (sizeof (clap_event_transport), CLAP_EVENT_TRANSPORT, time);
                // Marks only the tempo as valid; position, time signature and play state are not
                // claimed.
                e.transport.flags = CLAP_TRANSPORT_HAS_TEMPO;
                e.transport.tempo = 120.0;
                add (e);
            }

            // Add all events before using this: the headers handed out point into the vector, and
            // a later add may move them. The list must also outlive the block being cut.
            const clap_input_events* input()
            {
                list.ctx = this;
                // CLAP takes plain function pointers, so these lambdas can't capture and find
                // their list through ctx.
                list.size = [] (const clap_input_events* l) { return (uint32_t) static_cast<EventList*> (l->ctx)->events.size(); };
                list.get = [] (const clap_input_events* l, uint32_t index) -> const clap_event_header*
                {
                    auto& all = static_cast<EventList*> (l->ctx)->events;
                    return index < all.size() ? &all[index].header : nullptr;
                };
                return &list;
            }

        private:
            // One element type for all kinds, so they can share a time-ordered vector. Each CLAP
            // event struct begins with its header, so a reader can check the type there and then
            // cast to the full event.
            union Event
            {
                clap_event_header header;
                clap_event_param_value param;
                clap_event_note note;
                clap_event_transport transport;
            };

            static clap_event_header header (size_t size, uint16_t type, uint32_t time)
            {
                return { (uint32_t) size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
            }

            void add (const Event& e)
            {
                // CLAP wants events sorted by time. upper_bound places a new one behind those of
                // equal time, so ties keep the order of adding: in the first test the change at
                // sample 7 comes before the note at 7.
                const auto later = std::upper_bound (events.begin(), events.end(), e.header.time,
                                                     [] (uint32_t time, const Event& other) { return time < other.header.time; });
                events.insert (later, e);
            }

            std::vector<Event> events;
            clap_input_events list {};
        };

        // One call of the chunk callback: start counts from the block's first sample, and valueOfA
        // is the first parameter's value during that call.
        struct Chunk
        {
            uint32_t start, numFrames;
            float valueOfA;
        };

        // Joins a real translator to the small processor and an almost empty host. GoogleTest
        // builds a new fixture for each test, so noteSamples starts empty, but within one test it
        // grows over all calls of cut.
        class ClapEventTranslatorTest : public testing::Test
        {
        protected:
            ClapEventTranslatorTest()
            {
                // The host is otherwise zeroed; this gives a request for a callback something to
                // call that does nothing.
                host.request_callback = [] (const clap_host*) {};
                translator.prepare();
            }

            /** Cuts one block as the plug-in's process call does, noting each chunk, the first
                parameter's value when it renders, and where each note-on lands in the block. */
            std::vector<Chunk> cut (EventList& events, uint32_t numFrames, uint32_t maxChunkFrames = 8192)
            {
                std::vector<Chunk> chunks;
                // The list has to be set before the chunks are asked for.
                translator.begin (events.input());
                translator.forEachChunk (numFrames, maxChunkFrames, [&] (uint32_t start, uint32_t frames, juce::MidiBuffer& midi)
                {
                    // Read inside the callback, because events of later chunks will change the
                    // value again.
                    chunks.push_back ({ start, frames, processor.getParameters()[0]->getValue() });

                    // Positions in the MIDI buffer count from the chunk's start. A note at 13 in
                    // the chunk starting at 288 is therefore noted as 301.
                    for (const auto metadata : midi)
                        if (metadata.getMessage().isNoteOn())
                            noteSamples.push_back ((int) start + metadata.samplePosition);
                });
                return chunks;
            }

            // Keep this order: members are constructed as declared, changes is built from the
            // processor, host and flag above it, and the translator from changes and playHead.
            TwoParameterProcessor processor;
            clap_host host {};
            std::atomic<bool> hostGone { false };
            ClapParamChanges changes { processor, host, nullptr, hostGone };
            ClapPlayHead playHead;
            ClapEventTranslator translator { changes, playHead };
            std::vector<int> noteSamples;
        };
    }

    TEST_F (ClapEventTranslatorTest, AChangeOnEverySampleCutsABlockIntoSpansNotSamples)
    {
        constexpr uint32_t blockFrames = 512;
        EventList events;

        // The value rises by 1/512 per sample, so the value a chunk renders with tells which
        // change was the last to reach it.
        for (uint32_t i = 0; i < blockFrames; ++i)
            events.addChange (i, 0, (double) i / blockFrames);

        // The block's first and last samples and three that lie inside chunks. With a span of 32,
        // sample 100 is the fifth of the chunk starting at 96, and 511 the last of the one
        // starting at 480.
        const std::vector<int> notes { 0, 7, 100, 301, 511 };

        for (const auto n : notes)
            events.addNoteOn ((uint32_t) n, 60);

        const auto chunks = cut (events, blockFrames);

        // With a span of 32 this is 512 / 32 = 16 chunks, where a cut at each change would give
        // 512.
        EXPECT_EQ (chunks.size(), blockFrames / ClapEventTranslator::parameterMergeFrames);
        // Compares order as well as position, so a lost, doubled or shifted note fails.
        EXPECT_EQ (noteSamples, notes);

        for (const auto& chunk : chunks)
        {
            // No change applies before its own sample by a span or more: a chunk renders with the
            // last change inside it, which came at most a span after the chunk's start.
            EXPECT_LE (chunk.numFrames, ClapEventTranslator::parameterMergeFrames);
            // For the chunk of samples 32 to 63 the value is 63 / 512, about 0.123.
            EXPECT_FLOAT_EQ (chunk.valueOfA, (float) (chunk.start + chunk.numFrames - 1) / blockFrames) << "chunk at " << chunk.start;
        }
    }

    TEST_F (ClapEventTranslatorTest, TransportAndChangesBeyondTheSpanStillCutWhereTheyFall)
    {
        struct Case
        {
            const char* what;
            std::vector<uint32_t> changes, transports;
            uint32_t maxChunkFrames;
            std::vector<uint32_t> expectedStarts;
        };

        // The span counts from the change that opened a chunk, not from the chunk's start. So a
        // lone change at 1 cuts although the block began one sample before, and of 5, 20 and 37
        // the second joins, being 15 behind, while the third cuts, being 32 behind. In the last
        // case the limit of 100 cuts at 100, the change at 150, and the limit again at 250,
        // leaving 6 of the 256 frames.
        const Case cases[] {
            { "a change a span after the first cuts",       { 0, 10, 31, 32 }, {},     8192, { 0, 32 } },
            { "sparse changes each cut",                    { 0, 40, 200 },    {},     8192, { 0, 40, 200 } },
            { "the first change of a chunk cuts at its own sample", { 1 },     {},     8192, { 0, 1 } },
            { "changes behind a cut join it",               { 5, 20, 37 },     {},     8192, { 0, 5, 37 } },
            { "transport cuts even within the span",        { 0 },             { 10 }, 8192, { 0, 10 } },
            { "the block's limit cuts too",                 { 0, 150 },        {},     100,  { 0, 100, 150, 250 } },
        };

        for (const auto& c : cases)
        {
            EventList events;

            // All changes set the same value, yet cuts are expected at 40 and 200: the event's
            // place decides, not whether the value differs.
            for (const auto time : c.changes)
                events.addChange (time, 1, 0.5);

            // Added after the changes, but sorted in among them by time.
            for (const auto time : c.transports)
                events.addTransport (time);

            std::vector<uint32_t> starts;

            // All cases pass through the same translator, so anything left over from the case
            // before would show up as wrong starts.
            for (const auto& chunk : cut (events, 256, c.maxChunkFrames))
                starts.push_back (chunk.start);

            EXPECT_EQ (starts, c.expectedStarts) << c.what;
        }
    }
}
