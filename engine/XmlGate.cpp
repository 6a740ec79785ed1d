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

        // The MIDI-learn file keys its values by parameter ID ("4"="74"): XML lets no name start
        // with a digit, JUCE's parser takes one. The checked copy puts two name characters before
        // every digit that follows white space, which changes no nesting and no count.
        std::string withNamesStartingInDigitsPrefixed (const char* bytes, std::size_t numBytes)
        {
            std::string copy;
            copy.reserve (numBytes + numBytes / 8);

            for (std::size_t i = 0; i < numBytes; ++i)
            {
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

        const auto text = withNamesStartingInDigitsPrefixed (bytes, numBytes);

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
