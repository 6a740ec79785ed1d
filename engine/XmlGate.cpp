#include "XmlGate.h"
#include <expat.h>
#include <memory>
#include <string>

namespace tamborell
{
    namespace
    {
        struct Gate
        {
            XML_Parser parser;
            int depth = 0;
            int attributes = 0;
            bool refused = false;

            void refuse()
            {
                refused = true;
                XML_StopParser (parser, XML_FALSE);
            }
        };

        void XMLCALL startElement (void* userData, const XML_Char*, const XML_Char** attributePairs)
        {
            auto& gate = *static_cast<Gate*> (userData);
            int count = 0;

            while (attributePairs[2 * count] != nullptr)
                ++count;

            gate.attributes += count;

            if (++gate.depth > maxXmlDepth || count > maxAttributes || gate.attributes > maxXmlAttributes)
                gate.refuse();
        }

        void XMLCALL endElement (void* userData, const XML_Char*)
        {
            --static_cast<Gate*> (userData)->depth;
        }

        // A document type may declare entities (expanding ones, or ones naming local files):
        // none of the product's documents has one.
        void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            static_cast<Gate*> (userData)->refuse();
        }

        // A character reference to a control character: JUCE writes one for a control character
        // in a name or path ("&#1;") and reads it back, XML forbids it. Returns the reference's
        // length, or 0 when the bytes at i are no such reference.
        std::size_t controlCharacterReferenceAt (const char* bytes, std::size_t numBytes, std::size_t i)
        {
            if (i + 3 >= numBytes || bytes[i] != '&' || bytes[i + 1] != '#')
                return 0;

            const auto hex = bytes[i + 2] == 'x';
            unsigned value = 0;
            auto end = i + (hex ? 3 : 2);
            const auto firstDigit = end;

            for (; end < numBytes && end - firstDigit < 8; ++end)
            {
                const auto c = bytes[end];
                const auto digit = (c >= '0' && c <= '9') ? c - '0'
                                 : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                 : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                 : -1;
                if (digit < 0)
                    break;

                value = value * (hex ? 16u : 10u) + (unsigned) digit;
            }

            const auto isControl = value > 0 && value < 32 && value != '\t' && value != '\n' && value != '\r';
            return (end > firstDigit && end < numBytes && bytes[end] == ';' && isControl) ? end + 1 - i : 0;
        }

        // The copy the check reads, made XML where JUCE's own writing is not, with no nesting or
        // count changed. The MIDI-learn file keys its values by parameter ID ("4"="74"): XML lets
        // no name start with a digit, JUCE's parser takes one, so two name characters go before
        // every digit that follows white space. A reference to a control character becomes one to
        // a space.
        std::string checkedCopy (const char* bytes, std::size_t numBytes)
        {
            std::string copy;
            copy.reserve (numBytes + numBytes / 8);

            for (std::size_t i = 0; i < numBytes; ++i)
            {
                if (const auto length = controlCharacterReferenceAt (bytes, numBytes, i))
                {
                    copy += "&#32;";
                    i += length - 1;
                    continue;
                }

                const auto c = bytes[i];

                if (c >= '0' && c <= '9' && i > 0)
                {
                    const auto before = bytes[i - 1];

                    if (before == ' ' || before == '\t' || before == '\n' || before == '\r')
                        copy += "_.";
                }

                copy += c;
            }

            return copy;
        }
    }

    bool isAdmissibleXml (const char* bytes, std::size_t numBytes)
    {
        if (bytes == nullptr || numBytes == 0 || numBytes > maxXmlBytes)
            return false;

        const auto text = checkedCopy (bytes, numBytes);

        // UTF-8 whatever the declaration says: the bytes checked are the bytes JUCE parses.
        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);

        if (parser == nullptr)
            return false;

        Gate gate { parser.get() };
        XML_SetUserData (parser.get(), &gate);
        XML_SetElementHandler (parser.get(), startElement, endElement);
        XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);

        const auto status = XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE);
        return status == XML_STATUS_OK && ! gate.refused;
    }
}
