// The hostile shapes an XML document from outside can take, each built around a root element
// of the caller's choosing: shared by the entry-point tests and the refusal benchmark.
#pragma once

#include <functional>
#include <string>

namespace hostileXml
{
    /** The root element a shape is built around: its tag and one attribute (name="value"). */
    struct Root
    {
        std::string tag, attribute;
    };

    inline std::string repeated (const std::string& piece, int times)
    {
        std::string result;
        result.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += piece;

        return result;
    }

    inline std::string opening (const Root& r) { return "<" + r.tag + " " + r.attribute; }
    inline std::string closing (const Root& r) { return "</" + r.tag + ">"; }
    inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

    // JUCE's recursive parser was seen to overflow the stack from about 40,000 levels.
    inline constexpr int deep = 60000;

    inline std::string deepBehind (const Root& r, const std::string& hiderStart, const std::string& hiderEnd)
    {
        return opening (r) + ">" + hiderStart + repeated ("</a>", deep) + hiderEnd
             + repeated ("<a>", deep) + repeated ("</a>", deep) + closing (r);
    }

    // Three-character names, all distinct, as many as fit in a file the product reads.
    inline constexpr int floodedNames = 140000;

    inline std::string floodedName (int i)
    {
        static const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        static const std::string rest = first + "0123456789_";
        const auto n = rest.size();
        return { first[(size_t) i / (n * n)], rest[(size_t) i / n % n], rest[(size_t) i % n] };
    }

    /** A document as the product writes them: a declaration, one element of a few hundred
        attributes (some named by parameter IDs, as in the MIDI-learn file), escapes. */
    inline std::string realDocument (const Root& r)
    {
        std::string attributes;
        for (int i = 0; i < 200; ++i)
            attributes += " Filler" + std::to_string (i) + "=\"0.5\"";

        return declaration + opening (r) + attributes
             + " 4=\"20\" 14=\"21\" 24=\"22\" Note=\"F\xc3\xaate &amp; &lt;drums&gt;&#10;\"/>\r\n";
    }

    struct Shape
    {
        const char* name;
        std::function<std::string (const Root&)> make;
        bool loads;               // well-formed and small enough: read, as quickly as any document
        bool floodsNames = false; // holds floodedNames distinct attribute names
    };

    inline const Shape shapes[] = {
        { "RealDocument", realDocument, true },
        { "DeepBehindSlashInQuotes", [] (const Root& r)
          { return opening (r) + ">" + repeated ("<a b=\"/>\">", deep) + repeated ("</a>", deep) + closing (r); }, false },
        { "DeepBehindComment", [] (const Root& r) { return deepBehind (r, "<!--", "-->"); }, false },
        { "DeepBehindCdata", [] (const Root& r) { return deepBehind (r, "<![CDATA[", "]]>"); }, false },
        { "DeepBehindInstruction", [] (const Root& r) { return deepBehind (r, "<?skip ", "?>"); }, false },
        { "MegabyteComment", [] (const Root& r)
          { return declaration + opening (r) + "><!--" + repeated ("<a</", 250000) + "-->" + closing (r); }, true },
        { "DistinctAttributeNames", [] (const Root& r)
          {
              std::string text = opening (r);
              for (int i = 0; i < floodedNames; ++i)
                  text += " " + floodedName (i) + "=\"\"";
              return text + "/>";
          }, false, true },
        { "DoctypeWithEntities", [] (const Root& r)
          {
              return declaration + "<!DOCTYPE " + r.tag + " [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   + "<!ENTITY f SYSTEM \"/dev/zero\">]>" + opening (r) + " X=\"&b;&b;&b;\"/>";
          }, false },
        { "HalfCharacterAtTheEnd", [] (const Root& r) { return realDocument (r) + "\xe2\x82"; }, false },
        { "Oversize", [] (const Root& r)
          { return opening (r) + "><!--" + repeated ("\xe2\x82\xac", 400000) + "-->" + closing (r); }, false },
    };
}
