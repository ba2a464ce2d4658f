#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Reading every attribute of an element in time that grows with their number.

    juce::XmlElement keeps its attributes in a singly linked list and finds each one, by index
    (getAttributeName (i)) or by name (getStringAttribute), by walking the list from its start:
    a loop over all of them that way takes time that grows with the square of their number,
    minutes for a file of a few hundred thousand. */
namespace XmlAttributes
{
    /** Name and value. */
    using Attribute = std::pair<juce::String, juce::String>;

    /** Every attribute of element, in document order (a name the document repeats is listed
        each time). */
    std::vector<Attribute> inOrder (const juce::XmlElement& element);
}
