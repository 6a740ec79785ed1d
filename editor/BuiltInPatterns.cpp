/*
 * Turns bars written as text into boolean rows and hands out the finished table by reference. Each
 * string passes through steps(), so a rhythm can be read and edited as a picture of its bar. The
 * table is built on the first call of builtInPatterns() and stays unchanged after that.
 */
#include "BuiltInPatterns.h"

namespace tamborell
{
    namespace
    {
        // One row as a string of 16 steps, "x" for a hit.
        constexpr std::array<bool, builtInPatternLength> steps (const char* text)
        {
            std::array<bool, builtInPatternLength> row {};

            // Ends at 16 steps or at the end of the text, whichever comes first: after a shorter
            // text the rest of the bar stays off, and a longer one is cut. Any character but a
            // lower-case x is a rest.
            for (size_t i = 0; i < row.size() && text[i] != 0; ++i)
                row[i] = text[i] == 'x';

            return row;
        }
    }

    // A row's place in the list is its instrument index. Rumba's fifth row is rows[4], with hits
    // on steps 0, 3, 6, 10 and 12, so isOn (4, 19) reads step 19 % 16 = 3 and gives true.
    const std::array<BuiltInPattern, numBuiltInPatterns>& builtInPatterns()
    {
        // Bass drum, conga low, conga high, bongo, claves; the maracas play every step.
        static const std::array<BuiltInPattern, numBuiltInPatterns> patterns { {
            { "Rumba", { steps ("x.x.x.x.x.x.x.x."), steps ("......xx......xx"), steps ("x..x....x..x...."),
                  steps ("................"), steps ("x..x..x...x.x..."), steps ("xxxxxxxxxxxxxxxx") } },
            { "Beguine", { steps ("x...x.x.x...x.x."), steps ("x...x.x.x...x.x."), steps (".x.x.x.x.x.x.x.x"),
                  steps ("................"), steps ("x..x..x...x.x..."), steps ("xxxxxxxxxxxxxxxx") } },
            { "Samba", { steps ("x.x.x.x.x.x.x.x."), steps ("....x.......x..."), steps ("x.x....x.x.x...."),
                  steps ("................"), steps ("x...x.x.x...x.x."), steps ("xxxxxxxxxxxxxxxx") } },
            { "Mambo", { steps ("x...x...x...x..."), steps ("......xx......xx"), steps ("..x.......x....."),
                  steps ("x.x.x.x.x.x.x.x."), steps ("x...x.x.x...x.x."), steps ("xxxxxxxxxxxxxxxx") } },
            { "Chacha", { steps ("x.x.x.x.x.x.x.x."), steps ("x...x.x.x...x.x."), steps ("..xx......xx...."),
                  steps ("x.x.xxx.x.x.xxx."), steps ("x..x..x...x.x..."), steps ("xxxxxxxxxxxxxxxx") } },
            { "Guaracha", { steps ("x...x.x.x...x.x."), steps ("......xx......xx"), steps ("..x.......x....."),
                  steps ("x.x.xx.xx.x.xx.x"), steps ("x...x.x.x...x.x."), steps ("xxxxxxxxxxxxxxxx") } },
            { "Afro Cuban", { steps ("x..xx..xx..xx..x"), steps ("......xx......xx"), steps ("..x.......x....."),
                  steps ("x.x.x.xxx.x.x.xx"), steps ("x...x.x.x...x.x."), steps ("xxxxxxxxxxxxxxxx") } },
            { "Melenge", { steps ("x.x.x.x.x.x.x.x."), steps (".....x.x.....x.x"), steps ("x..x....x..x...."),
                  steps ("................"), steps ("................"), steps ("xxxxxxxxxxxxxxxx") } },
            { "Samba Cansion", { steps ("x.x.x.x.x.x.x.x."), steps (".....x.x.....x.x"), steps ("..xx......xx...."),
                  steps ("................"), steps ("................"), steps ("xxxxxxxxxxxxxxxx") } },
        } };

        return patterns;
    }
}
