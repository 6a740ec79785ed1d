#include "Instruments.h"

#include "Bar.h"
#include "Excitation.h"
#include "Filters.h"
#include "GrainCloud.h"
#include "Membrane.h"
#include "ModalBody.h"
#include "Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace SampleGen
{
    namespace
    {
        using Signal = std::vector<double>;

        double cents (double amount)
        {
            return std::pow (2.0, amount / 1200.0);
        }

        double peakOf (const Signal& s)
        {
            auto peak = 0.0;

            for (const auto v : s)
                peak = std::max (peak, std::abs (v));

            return peak;
        }

        /** Adds a component scaled so that its own peak becomes 'level': the balance of a mix. */
        void mixAtLevel (Signal& destination, const Signal& source, double level)
        {
            const auto peak = peakOf (source);

            if (peak <= 0.0)
                return;

            for (size_t i = 0; i < destination.size(); ++i)
                destination[i] += source[i] * level / peak;
        }

        /** A harder hit is louder: the softest take peaks 2.5 dB below the hardest, which is at 0 dB
            here and at the instrument's own level once the take is finished.
        */
        double peakForForce (double force)
        {
            return -2.5 * (1.0 - force) / 0.45;
        }

        double peakDbOfRange (const Signal& s, size_t first, size_t last)
        {
            auto peak = 1.0e-12;

            for (auto i = first; i < last; ++i)
                peak = std::max (peak, std::abs (s[i]));

            return 20.0 * std::log10 (peak);
        }

        /** Turns a raw mix into a finished take: no rumble or DC, a short fade so the last frame is
            silent, and the peak at the level the force asks for.
        */
        void finishTake (Take& take, double highPassHz)
        {
            constexpr auto fadeSeconds = 0.02;
            constexpr auto tailFrames = 441; // 10 ms
            auto& s = take.samples;
            const auto length = s.size();

            auto highPass = Biquad::highPass (sampleRate, highPassHz, 0.7071);
            highPass.processInPlace (s);

            const auto peakBefore = peakOf (s);
            take.tailBeforeFadeDb = peakDbOfRange (s, length - tailFrames, length) - 20.0 * std::log10 (peakBefore) + take.peakDb;

            const auto fadeFrames = static_cast<size_t> (fadeSeconds * sampleRate);

            for (size_t i = 0; i < fadeFrames; ++i)
            {
                const auto x = static_cast<double> (i + 1) / fadeFrames; // reaches exactly 0 on the last frame
                s[length - fadeFrames + i] *= 0.5 + 0.5 * std::cos (M_PI * x);
            }

            // what the filter leaves of the mean is taken out with a smooth bump that is zero at both ends
            auto mean = 0.0, bumpSum = 0.0;

            for (const auto v : s)
                mean += v;

            mean /= static_cast<double> (length);
            Signal bump (length);

            for (size_t i = 0; i < length; ++i)
            {
                const auto w = std::sin (M_PI * static_cast<double> (i) / static_cast<double> (length - 1));
                bump[i] = w * w;
                bumpSum += bump[i];
            }

            for (size_t i = 0; i < length; ++i)
                s[i] -= mean * static_cast<double> (length) * bump[i] / bumpSum;

            const auto gain = std::pow (10.0, take.peakDb / 20.0) / peakOf (s);

            for (auto& v : s)
                v *= gain;
        }

        /** Where one take lies, from 0 to 1, on each of three ways a player's hits differ. */
        struct Spread
        {
            double force, place, manner;
        };

        /** Each of the ten takes in its own tenth of every way's range, the tenths in a shuffled order;
            the three ways step through their tenths at different strides (1, 3 and 7 of ten), so that two
            takes close on one way lie at least three tenths apart on another: no two come out alike.
        */
        Spread spreadOfTake (const std::string& stem, int take)
        {
            std::array<int, numTakes> order;
            std::iota (order.begin(), order.end(), 0);
            Random shuffle (Random::seedFor (stem + "/spread", 0));

            for (auto i = numTakes - 1; i > 0; --i)
                std::swap (order[(size_t) i], order[(size_t) (shuffle.nextBits() % (std::uint64_t) (i + 1))]);

            Random jitter (Random::seedFor (stem + "/spread", take + 1));
            const auto rank = order[(size_t) take];
            const auto within = [&jitter] (int tenth) { return (tenth % numTakes + jitter.range (0.15, 0.85)) / numTakes; };
            const auto force = within (rank);
            const auto place = within (3 * rank + 1);
            return { force, place, within (7 * rank + 2) };
        }

        //==============================================================================
        /** A kick drum: a felt beater near the centre of a big, damped head. The hit stretches the
            head, so the boom starts high and sinks to its pitch; the resonant head answers a moment later.
        */
        Take bassDrum (Random& random, int length, double force, double bounce, double place)
        {
            Take take;
            take.force = force;
            take.peakDb = peakForForce (take.force);

            const auto f0 = 51.0 * cents (random.range (-8.0, 8.0));
            const auto onset = random.range (0.0003, 0.001);
            const auto radius = 0.05 + 0.4 * place; // a beater lands within a hand's width of the centre
            const auto angle = random.range (0.0, M_PI);
            // felt on skin: 4 ms hard, 5.3 ms soft, give or take how the foot meets the pedal
            const auto contact = (0.0068 - 0.0028 * take.force) * random.range (0.85, 1.2);
            // a beater buried in the head (bounce 0) shortens the boom; one that bounces off (1) lets it ring
            const auto ring = 0.75 + 0.5 * bounce;

            Excitation beater (sampleRate, length);
            beater.addContact (onset, contact, 1.0);

            // the batter head: a pillow inside leaves the fundamental ringing and stops the upper modes fast
            ModalBody batter (sampleRate);

            for (const auto& mode : membraneModes (6.0))
            {
                const auto f = f0 * mode.ratio();
                batter.addMode ({ f, membraneShape (mode, radius, angle) * membraneRadiation (mode) * std::sqrt (f0 / f), 0.6 * ring * std::pow (f0 / f, 1.7) * random.range (0.95, 1.05) });
            }

            // a harder hit stretches the head further, and it takes longer to relax
            const auto hardness = (take.force - 0.55) / 0.45;
            const auto glideDepth = 0.2 + 0.55 * hardness;
            const auto glideTime = 0.02 + 0.045 * hardness;
            const auto boom = batter.render (beater.getSignal(), makeGlide (length, sampleRate, onset, glideDepth, glideTime));

            // the resonant head, pushed by the air in the shell: tuned a little higher, breathing modes only
            Excitation air (sampleRate, length);
            air.addContact (onset + 0.0012, contact * 1.6, 1.0);
            ModalBody front (sampleRate);

            for (const auto& mode : membraneModes (4.0))
            {
                if (mode.diameters != 0)
                    continue;

                const auto f = f0 * 1.06 * mode.ratio();
                front.addMode ({ f, 1.0 / mode.circles, 0.62 * std::pow (f0 / f, 2.0) });
            }

            const auto resonant = front.render (air.getSignal(), makeGlide (length, sampleRate, onset, 0.4 * glideDepth, 1.25 * glideTime));

            // the beater's click: felt slapping the skin, and the knock of the beater rod
            Excitation click (sampleRate, length);
            const auto clickTone = random.range (0.85, 1.15); // where on the felt the beater lands
            click.addNoise (random, onset, 0.0002, 0.0012 + 0.0008 * (1.0 - take.force), 1.0, { Biquad::bandPass (sampleRate, 3200.0 * clickTone, 0.9), Biquad::lowPass (sampleRate, 7000.0, 0.7) });
            click.addNoise (random, onset, 0.0003, 0.004, 0.5, { Biquad::bandPass (sampleRate, 1100.0 * clickTone, 1.2) });

            take.samples.assign ((size_t) length, 0.0);
            mixAtLevel (take.samples, boom, 1.0);
            mixAtLevel (take.samples, resonant, 0.3 * random.range (0.65, 1.4));
            mixAtLevel (take.samples, click.getSignal(), (0.1 + 0.14 * take.force) * random.range (0.75, 1.25));
            finishTake (take, 20.0);
            return take;
        }

        //==============================================================================
        /** How a hand drum is built and how one stroke plays it; the defaults are an open conga tone. */
        struct HandStroke
        {
            double fundamental = 200.0;                  // (0, 1) mode at rest (Hz)
            double decaySeconds = 0.6;                   // T60 of the fundamental
            double decayTilt = 0.8;                      // how much faster the upper modes die: T60 ~ (f0 / f) ^ tilt
            double radiusLow = 0.7, radiusHigh = 0.84;   // where the hand lands, 0 centre, 1 rim
            double contactSoft = 0.0022, contactHard = 0.0014; // how long the hand stays on the skin (s)
            double slapLow = 0.25, slapHigh = 0.5;       // level of the skin's own slap
            double slapFrequency = 2600.0;               // centre of the slap's noise (Hz)
            double slapDecay = 0.005;                    // how long the slap noise lasts (s)
            double glideSoft = 0.008, glideHard = 0.05;  // tension modulation depth
            double maxRatio = 7.0;                       // highest membrane mode rendered, relative to the fundamental
        };

        /** A hand on a skin head: the fingers' contact pulse and the slap noise both drive the
            membrane's modes, and the slap is also heard directly.
        */
        Take handDrum (Random& random, int length, const HandStroke& stroke, double force, double place, double snap)
        {
            Take take;
            take.force = force;
            take.peakDb = peakForForce (take.force);

            const auto hardness = (take.force - 0.55) / 0.45;
            // a hand landing further in rests more of its weight on the head and flattens it a little
            const auto f0 = stroke.fundamental * cents (random.range (-2.0, 2.0) + 20.0 - 40.0 * place);
            const auto onset = random.range (0.0002, 0.0008);
            const auto radius = stroke.radiusLow + (stroke.radiusHigh - stroke.radiusLow) * place;
            const auto angle = random.range (0.0, 2.0 * M_PI);
            // fingers that snap off the head (snap 1) leave it sooner and crack it more than a flat hand (0)
            const auto contact = (stroke.contactSoft + (stroke.contactHard - stroke.contactSoft) * hardness) * (1.25 - 0.5 * snap);
            const auto slap = (stroke.slapLow + (stroke.slapHigh - stroke.slapLow) * snap) * (0.7 + 0.3 * hardness);

            Excitation hand (sampleRate, length);
            hand.addContact (onset, contact, 1.0);
            hand.addNoise (random, onset, 0.0002, stroke.slapDecay, 0.02 * slap, { Biquad::bandPass (sampleRate, stroke.slapFrequency, 0.7) });

            ModalBody head (sampleRate);

            for (const auto& mode : membraneModes (stroke.maxRatio))
            {
                const auto f = f0 * mode.ratio();
                const auto decay = stroke.decaySeconds * std::pow (f0 / f, stroke.decayTilt) * random.range (0.96, 1.04);
                head.addMode ({ f, membraneShape (mode, radius, angle) * membraneRadiation (mode), decay });
            }

            const auto glideDepth = stroke.glideSoft + (stroke.glideHard - stroke.glideSoft) * hardness;
            const auto glideTime = 0.04 + 0.04 * hardness; // a head stretched further relaxes more slowly
            const auto tone = head.render (hand.getSignal(), makeGlide (length, sampleRate, onset, glideDepth, glideTime));

            // skin against skin: a short crack, brighter for a harder hand
            Excitation skin (sampleRate, length);
            skin.addNoise (random, onset, 0.0003, stroke.slapDecay, 1.0,
                           { Biquad::bandPass (sampleRate, stroke.slapFrequency * (0.9 + 0.2 * hardness), 0.8), Biquad::lowPass (sampleRate, stroke.slapFrequency * 2.2, 0.7) });
            skin.addNoise (random, onset, 0.0005, stroke.slapDecay * 1.5, 0.4, { Biquad::bandPass (sampleRate, stroke.slapFrequency * 0.4, 1.0) });

            take.samples.assign ((size_t) length, 0.0);
            mixAtLevel (take.samples, tone, 1.0);
            mixAtLevel (take.samples, skin.getSignal(), slap);
            finishTake (take, 0.2 * stroke.fundamental);
            return take;
        }

        // an open tone: fingers bounce off near the rim and the head rings freely
        Take congaLow (Random& random, int length, double force, double place, double snap)
        {
            HandStroke open;
            open.decaySeconds = 0.62;
            open.slapLow = 0.4;
            open.slapHigh = 0.75;
            return handDrum (random, length, open, force, place, snap);
        }

        Take congaHigh (Random& random, int length, double force, double place, double snap)
        {
            HandStroke open;
            open.fundamental = 312.0;
            open.decaySeconds = 0.56;
            open.contactSoft = 0.0018;
            open.contactHard = 0.0011;
            open.slapFrequency = 2900.0;
            open.slapLow = 0.4;
            open.slapHigh = 0.75;
            open.slapDecay = 0.0045;
            return handDrum (random, length, open, force, place, snap);
        }

        enum class BongoStroke
        {
            open,
            slap,
            muted
        };

        /** The small, tight bongo head, played three ways: open (rings), slap (cracks, fingers
            close on the head), muted (a fingertip stays on the skin and chokes it).
        */
        Take bongo (Random& random, int length, BongoStroke kind, double force, double place, double snap)
        {
            HandStroke stroke;
            stroke.fundamental = 545.0;

            if (kind == BongoStroke::open)
            {
                stroke.decaySeconds = 0.5;
                stroke.decayTilt = 0.75;
                stroke.radiusLow = 0.74;
                stroke.radiusHigh = 0.86;
                stroke.contactSoft = 0.0012;
                stroke.contactHard = 0.0007;
                stroke.slapLow = 0.2;
                stroke.slapHigh = 0.4;
                stroke.slapFrequency = 3300.0;
                stroke.slapDecay = 0.003;
                stroke.glideSoft = 0.01;
                stroke.glideHard = 0.03;
                stroke.maxRatio = 6.0;
            }
            else if (kind == BongoStroke::slap)
            {
                // cupped fingers crack onto the head and stay there, so the ring is short and bright
                stroke.decaySeconds = 0.22;
                stroke.decayTilt = 0.5;
                stroke.radiusLow = 0.55;
                stroke.radiusHigh = 0.68;
                stroke.contactSoft = 0.0005;
                stroke.contactHard = 0.0003;
                stroke.slapLow = 0.8;
                stroke.slapHigh = 1.1;
                stroke.slapFrequency = 3600.0;
                stroke.glideSoft = 0.02;
                stroke.glideHard = 0.045;
            }
            else
            {
                // a fingertip rests on the skin and damps every mode
                stroke.decaySeconds = 0.13;
                stroke.decayTilt = 0.35;
                stroke.radiusLow = 0.5;
                stroke.radiusHigh = 0.62;
                stroke.contactSoft = 0.0015;
                stroke.contactHard = 0.001;
                stroke.slapLow = 0.15;
                stroke.slapHigh = 0.3;
                stroke.slapFrequency = 2800.0;
                stroke.slapDecay = 0.0025;
                stroke.glideSoft = 0.005;
                stroke.glideHard = 0.012;
                stroke.maxRatio = 6.0;
            }

            auto take = handDrum (random, length, stroke, force, place, snap);
            take.stroke = kind == BongoStroke::open ? "open" : kind == BongoStroke::slap ? "slap" : "muted";
            return take;
        }

        //==============================================================================
        /** Two hardwood sticks: the resting clave rings at its bending modes (struck near its middle,
            which hides the antisymmetric second mode), the gripped striking clave adds a short, higher ring.
        */
        Take claves (Random& random, int length, double force, double place, double grip)
        {
            Take take;
            take.force = force;
            take.peakDb = peakForForce (take.force);

            // how the cupped hand holds the resting clave moves its pitch by a few cents
            const auto f1 = 2460.0 * cents (random.range (-2.0, 2.0) + 25.0 - 50.0 * grip);
            const auto onset = random.range (0.0002, 0.0006);
            const auto position = 0.34 + 0.16 * place; // along the resting clave, 0.5 its middle
            const auto strikingPosition = random.range (0.24, 0.32);
            // the fingers round the striking clave damp it and move its ring, wherever they hold it
            const auto strikingPitch = 1.14 * cents (random.range (-25.0, 25.0));
            const auto contact = 0.00014 - 0.00006 * (take.force - 0.55) / 0.45; // wood on wood: 80 to 140 us

            Excitation stick (sampleRate, length);
            stick.addContact (onset, contact, 1.0);

            static constexpr double restingGain[] = { 1.0, 0.7, 0.5, 0.3 };
            static constexpr double restingDecay[] = { 0.4, 0.1, 0.04, 0.02 };
            static constexpr double strikingDecay[] = { 0.08, 0.03, 0.012, 0.008 };
            ModalBody resting (sampleRate), striking (sampleRate);

            for (int n = 0; n < Bar::numModes; ++n)
            {
                resting.addMode ({ f1 * Bar::modeRatio (n), restingGain[n] * Bar::modeShape (n, position), restingDecay[n] * random.range (0.95, 1.05) });
                striking.addMode ({ f1 * strikingPitch * Bar::modeRatio (n), restingGain[n] * Bar::modeShape (n, strikingPosition), strikingDecay[n] });
            }

            const auto ring = resting.render (stick.getSignal(), {});
            const auto second = striking.render (stick.getSignal(), {});

            // the knock of the contact itself, and a little hollow wood from the cupped hand
            Excitation knock (sampleRate, length);
            knock.addNoise (random, onset, 0.0001, 0.0008, 1.0, { Biquad::highPass (sampleRate, 1500.0, 0.7), Biquad::lowPass (sampleRate, 14000.0, 0.7) });
            knock.addNoise (random, onset, 0.0002, 0.0025, 0.4, { Biquad::bandPass (sampleRate, 700.0, 1.2) });

            take.samples.assign ((size_t) length, 0.0);
            mixAtLevel (take.samples, ring, 1.0);
            mixAtLevel (take.samples, second, 0.3);
            mixAtLevel (take.samples, knock.getSignal(), 0.22 + 0.12 * take.force);
            finishTake (take, 300.0);
            return take;
        }

        //==============================================================================
        /** One shake of a maraca: a few seeds stir as the hand starts, the mass of them hits the far
            wall when the hand stops, then they tumble and settle. The gourd's shell rings at each hit.
        */
        Take maracas (Random& random, int length, std::uint64_t seed, double force)
        {
            Take take;
            take.force = force;
            take.peakDb = peakForForce (take.force);

            const auto stir = random.range (0.006, 0.012); // short, so the shake lands on the beat
            const auto impact = random.range (0.004, 0.006);
            const auto settle = random.range (0.22, 0.25);

            GrainCloud seeds (sampleRate, length, seed);
            seeds.addPhase (0.0005, stir, 300.0, 3000.0, 0.08, 0.3);
            seeds.addPhase (0.0005 + stir, impact, 30000.0 * take.force, 12000.0, 1.0, 0.8);
            seeds.addPhase (0.0005 + stir + impact, settle, 9000.0, 40.0, 0.6, 0.015);

            // the gourd's shell resonances, moved a little by how the seeds lie in it
            struct Resonance
            {
                double frequency, q, gain;
            };

            static constexpr Resonance gourd[] = { { 3300.0, 3.0, 1.0 }, { 4900.0, 3.0, 0.7 }, { 7400.0, 3.0, 0.5 }, { 10500.0, 2.0, 0.3 } };
            Signal body ((size_t) length, 0.0);

            for (const auto& r : gourd)
            {
                auto filter = Biquad::bandPass (sampleRate, r.frequency * random.range (0.98, 1.02), r.q);

                for (size_t i = 0; i < body.size(); ++i)
                    body[i] += r.gain * filter.process (seeds.getSignal()[i]);
            }

            // the seeds' own clicks, heard directly through the shell's opening
            auto clicks = seeds.getSignal();
            auto clickFilter = Biquad::highPass (sampleRate, 2500.0, 0.7);
            clickFilter.processInPlace (clicks);

            take.samples.assign ((size_t) length, 0.0);
            mixAtLevel (take.samples, body, 1.0);
            mixAtLevel (take.samples, clicks, 0.35);
            finishTake (take, 1500.0);
            return take;
        }
    } // namespace

    //==============================================================================
    const std::vector<InstrumentInfo>& getInstruments()
    {
        // stem, name; the lengths of the ten takes and their range; the band searched for the fundamental and
        // where it must land; the pictures' frequency range and window; pitched; pitch track; level in the kit
        static const std::vector<InstrumentInfo> instruments {
            { "bassdrum", "Bass drum",
              { 37567, 37690, 37805, 37623, 37744, 37598, 37781, 37655, 37712, 37634 },
              37567, 37805,
              30.0, 120.0, 45.0, 70.0,
              25.0, 6000.0, 5.0,
              true, true, -1.2 },
            { "congalow", "Conga low",
              { 49729, 49860, 49962, 49781, 49903, 49755, 49931, 49818, 49884, 49797 },
              49729, 49962,
              150.0, 260.0, 180.0, 230.0,
              60.0, 12000.0, 10.0,
              true, false, 0.8 },
            { "congahigh", "Conga high",
              { 45775, 45902, 46023, 45831, 45968, 45799, 45994, 45866, 45937, 45848 },
              45775, 46023,
              240.0, 400.0, 280.0, 350.0,
              80.0, 12000.0, 10.0,
              true, false, 0.4 },
            { "bongo", "Bongo",
              { 30619, 24510, 16988, 29377, 23186, 28842, 18240, 25734, 30035, 17566 },
              16988, 30619,
              350.0, 800.0, 400.0, 700.0,
              150.0, 16000.0, 10.0,
              true, false, 0.0 },
            { "claves", "Claves",
              { 22050, 22489, 23154, 22317, 22871, 22163, 23012, 22598, 22744, 22402 },
              22050, 23154,
              1500.0, 3500.0, 2000.0, 2800.0,
              300.0, 20000.0, 10.0,
              true, false, 0.7 },
            { "maracas", "Maracas",
              { 15569, 16012, 16500, 15790, 16247, 15688, 16391, 15903, 16130, 15842 },
              15569, 16500,
              2000.0, 12000.0, 2000.0, 12000.0,
              300.0, 20000.0, 10.0,
              false, false, -0.2 },
        };

        return instruments;
    }

    namespace
    {
        Take playTake (const InstrumentInfo& info, int instrument, int take)
        {
            const auto length = info.lengths.at ((size_t) take);
            const auto seed = Random::seedFor (info.stem, take + 1);
            const auto spread = spreadOfTake (info.stem, take);
            const auto force = 0.55 + 0.45 * spread.force;
            const auto place = spread.place;
            Random random (seed);

            switch (instrument)
            {
                case 0:
                    return bassDrum (random, length, force, spread.manner, place);
                case 1:
                    return congaLow (random, length, force, place, spread.manner);
                case 2:
                    return congaHigh (random, length, force, place, spread.manner);
                case 3:
                {
                    // open, slap and muted strokes in the order a player might mix them
                    static constexpr BongoStroke strokes[] = { BongoStroke::open, BongoStroke::slap, BongoStroke::muted, BongoStroke::open, BongoStroke::slap,
                                                               BongoStroke::open, BongoStroke::muted, BongoStroke::slap, BongoStroke::open, BongoStroke::muted };
                    return bongo (random, length, strokes[take], force, place, spread.manner);
                }
                case 4:
                    return claves (random, length, force, place, spread.manner);
                case 5:
                    return maracas (random, length, seed ^ 0x5eedull, force);
                default:
                    break;
            }

            throw std::out_of_range ("no such instrument");
        }
    } // namespace

    Take synthesiseTake (int instrument, int take)
    {
        const auto& info = getInstruments().at ((size_t) instrument);
        auto result = playTake (info, instrument, take);

        // the kit's level and the instrument's place in its balance
        const auto levelDb = kitLevelDb + info.levelDb;
        const auto gain = std::pow (10.0, levelDb / 20.0);

        for (auto& v : result.samples)
            v *= gain;

        result.peakDb += levelDb;
        result.tailBeforeFadeDb += levelDb;
        return result;
    }
} // namespace SampleGen
