#include "framework/state/XmlAttributes.h"

namespace XmlAttributes
{
    std::vector<Attribute> inOrder (const juce::XmlElement& element)
    {
        // A copy, taken apart from the front: the first attribute is read and removed without
        // a walk along the list (the removal finds its name at the head).
        juce::XmlElement rest (element);
        rest.deleteAllChildElements();

        const auto count = rest.getNumAttributes();
        std::vector<Attribute> result;
        result.reserve ((size_t) count);

        for (int i = 0; i < count; ++i)
        {
            auto name = rest.getAttributeName (0);
            result.emplace_back (name, rest.getAttributeValue (0));
            rest.removeAttribute (juce::Identifier (name));
        }

        return result;
    }
}
