/*
 * Tests the processor's host state block. They cover its layout: a four-byte magic, a
 * little-endian length, the XML text and a trailing zero byte. They cover the round trip of
 * parameters, preset name, modified mark and editor size, and the defaults for missing attributes.
 * They cover the clamping of sizes, names and values, and the refusal of malformed or hostile
 * blocks without any change. Last, they cover the reset of the undo history after a load on any
 * thread. Helpers from StateTestSupport build blocks (blockOf), apply them (setHostState), save
 * them (hostState) and read plain parameter values (plain).
 */
#include "tests/framework/state/StateTestSupport.h"

#include <thread>

using namespace statetest;

namespace
{
    // Values go in unescaped, so tests can store malformed text as a parameter's value.
    juce::String paramElement (const juce::String& id, const juce::String& value)
    {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    // Builds the whole state text in the same one-line form hostState writes: declaration, one
    // space, then the PARAMETERS root.
    juce::String stateText (const juce::String& rootAttributes, const juce::String& children)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS " + rootAttributes + ">" + children
               + "</PARAMETERS>";
    }

    /** A processor in a state far from a fresh one: every parameter moved, a saved preset
        "Lead" marked modified, a non-default editor size. */
    void moveAwayFromDefaults (Processor& p)
    {
        // setAll moves every parameter first; the block then names no parameter, so those values
        // stay while name, mark and size come from its attributes, giving the shown name "Lead*".
        setAll (p, nonDefaultValues());
        ASSERT_TRUE (setHostState (p, blockOf (stateText ("PresetName=\"Lead\" presetWasModified=\"1\" lastUIWidth=\"1600\" lastUIHeight=\"906\"", {}))));
    }
}

class HostState : public PresetFolderTest
{};

TEST_F (HostState, BlockIsTheWrappedParameterTreeWithTheHostAttributes)
{
    Processor p;
    const auto block = hostState (p);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // More than nine bytes: four magic, four length, at least one text byte and the final zero.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + 4), (std::vector<unsigned char> { 0x56, 0x43, 0x32, 0x21 }));
    // The length field counts the text alone: the total size less the magic, the length field and
    // the trailing zero byte.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS PresetName=\"Default\" "
                                  "lastUIWidth=\"1250\" lastUIHeight=\"1000\" presetWasModified=\"0\" "
                                  "first-load-pro-tools=\"1\">"))
        << text;

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);

    juce::StringArray ids;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        ids.add (child->getStringAttribute ("id"));

    // One element per parameter, in the order the parameter tree keeps its children.
    juce::StringArray treeOrder, parameterIds;

    for (const auto& child : p.apvts.copyState())
        treeOrder.add (child["id"].toString());

    for (auto* param : p.getParameters())
        parameterIds.add (dynamic_cast<juce::RangedAudioParameter*> (param)->paramID);

    // Compared in the tree's order first; after sorting both lists, the second check shows the ids
    // are exactly the processor's parameters, none missing and none extra.
    EXPECT_EQ (ids.joinIntoString (","), treeOrder.joinIntoString (","));
    ids.sort (false);
    parameterIds.sort (false);
    EXPECT_EQ (ids.joinIntoString (","), parameterIds.joinIntoString (","));
    // Values are stored in plain units, not normalised, as the defaults of -100 and 440 show.
    EXPECT_EQ (xml->getChildByAttribute ("id", "gate-threshold")->getDoubleAttribute ("value"), -100.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "tunerPitch")->getDoubleAttribute ("value"), 440.0);
}

TEST_F (HostState, RoundTripRestoresEveryParameterThePresetNameItsMarkAndTheEditorSize)
{
    for (const bool modified : { true, false })
    {
        SCOPED_TRACE (modified ? "modified" : "unmodified");

        Processor original;
        moveAwayFromDefaults (original);
        // Set after moveAwayFromDefaults, so the same "Lead" state is saved once with each mark.
        original.presetManager.presetWasModified = modified;

        const auto saved = hostState (original);

        Processor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());

        for (const auto& [id, value] : nonDefaultValues())
            EXPECT_NEAR (plain (restored, id), value, 1e-4f) << id;

        // The shown name carries a trailing '*' only when the restored mark is set.
        EXPECT_EQ (restored.presetManager.getCurrentPresetName(), modified ? "Lead*" : "Lead");
        EXPECT_EQ (restored.presetManager.presetWasModified.load(), modified);
        EXPECT_EQ (restored.presetManager.lastUIWidth.load(), 1600);
        EXPECT_EQ (restored.presetManager.lastUIHeight.load(), 906);

        // The restored instance saves exactly what it was given.
        EXPECT_EQ (hostState (restored), saved);
    }
}

TEST_F (HostState, MissingAttributesTakeTheirDefaults)
{
    Processor p;
    // Non-default values first, so the test shows missing attributes reset them rather than
    // leaving them as they were.
    p.presetManager.lastUIWidth = 2000;
    p.presetManager.lastUIHeight = 1130;
    p.presetManager.firstLoadProTools = false;

    ASSERT_TRUE (setHostState (p, blockOf (stateText ({}, paramElement ("output-gain", "2")))));

    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default*"); // a missing mark counts as modified
    EXPECT_TRUE (p.presetManager.presetWasModified.load());
    EXPECT_EQ (p.presetManager.lastUIWidth.load(), 1250);
    EXPECT_EQ (p.presetManager.lastUIHeight.load(), 1000);
    EXPECT_TRUE (p.presetManager.firstLoadProTools.load());
    EXPECT_FLOAT_EQ (plain (p, "output-gain"), 2.0f);
}

TEST_F (HostState, StoredEditorSizeIsKeptWithinTheEditorLimits)
{
    struct Case
    {
        const char* width;
        const char* height;
        int expectedWidth, expectedHeight;
    };
    // Out-of-range sizes clamp to 1000..4000 wide and 565..2260 high (99999 gives 4000 x 2260, -5
    // x 0 gives 1000 x 565). Text that yields no number, or a non-finite one, falls back to 1250 x
    // 1000, as does "12abc". Spaces are trimmed, and 700.6 rounds to 701.
    const Case cases[] = {
        { "1600", "906", 1600, 906 },
        { "99999", "99999", 4000, 2260 },
        { "-5", "0", 1000, 565 },
        { "abc", "", 1250, 1000 },
        { "nan", "inf", 1250, 1000 },
        { "1e308", "-1e308", 4000, 565 },
        { "2147483648", "12abc", 4000, 1000 },
        { " 1300 ", "700.6", 1300, 701 },
    };

    // One processor for all cases, so each case must overwrite the size the previous one left.
    Processor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + c.height);
        const auto attributes = juce::String ("lastUIWidth=\"") + c.width + "\" lastUIHeight=\"" + c.height + "\"";
        ASSERT_TRUE (setHostState (p, blockOf (stateText (attributes, {}))));
        EXPECT_EQ (p.presetManager.lastUIWidth.load(), c.expectedWidth);
        EXPECT_EQ (p.presetManager.lastUIHeight.load(), c.expectedHeight);
    }
}

TEST_F (HostState, AStoredNameLongerThanTheSavePopupTakesIsCut)
{
    // The save popup takes 35 characters; a longer name comes only from a damaged or hostile
    // state, and the preset bar measures the name it shows on every repaint.
    const auto name35 = juce::String::repeatedString (juce::CharPointer_UTF8 ("Lead \xc3\xa4"), 6).substring (0, 35);
    // Six copies of a six-character phrase holding one two-byte UTF-8 character give 36
    // characters, cut to 35, so the limit is counted in characters, not bytes.
    ASSERT_EQ (name35.length(), 35);

    struct Case
    {
        juce::String stored;
        juce::String expected;
    };
    const Case cases[] = {
        { "Lead", "Lead" },
        { name35, name35 },
        { name35 + "x", name35 },
        { name35 + juce::String::repeatedString ("y", 20000), name35 },
    };

    Processor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.length());

        for (const auto* mark : { "0", "1" })
        {
            // Made with copyXmlToBinary rather than stateText, so a name of 20000 characters is
            // escaped and framed as JUCE writes it.
            juce::XmlElement root ("PARAMETERS");
            root.setAttribute ("PresetName", c.stored);
            root.setAttribute ("presetWasModified", mark);
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (root, block);

            ASSERT_TRUE (setHostState (p, block));
            const auto shown = p.presetManager.getCurrentPresetName();
            const auto saved = xmlOf (hostState (p))->getStringAttribute ("PresetName");
            // With either mark the name is cut to the same 35 characters; only the shown name
            // gains '*', and only for mark "1".
            EXPECT_TRUE (shown == c.expected + (juce::String (mark) == "1" ? "*" : "")) << shown.length() << " characters";
            EXPECT_TRUE (saved == c.expected) << saved.length() << " characters";
        }
    }
}

TEST_F (HostState, ParameterValuesAreClampedAndUnreadableValuesIgnored)
{
    struct Case
    {
        const char* id;
        const char* stored;
        float expected;
    };
    // Finite values clamp to the range (50 gives 12, -1e9 gives -12) and snap to the parameter's
    // steps (3.26 gives 3.3, 2.6 gives 3). Text that yields no number, or overflows a double
    // (empty, "abc", "0x10", "1e400"), keeps the value setAll gave, -4.2. Mantissa and exponent
    // combine before range checks, so 1e-80 times 1e80 reads as 1.
    const Case cases[] = {
        { "output-gain", "50", 12.0f },
        { "output-gain", "-1e9", -12.0f },
        { "output-gain", "1e400", -4.2f },
        // A value that is not finite stands for no value: the parameter's default.
        { "output-gain", "nan", 0.0f },
        { "output-gain", "inf", 0.0f },
        { "output-gain", "-inf", 0.0f },
        { "cab-mix", "nan", 0.5f },
        { "output-gain", "", -4.2f },
        { "output-gain", "abc", -4.2f },
        { "output-gain", "0x10", -4.2f },
        { "output-gain", "3.26", 3.3f },
        { "output-gain", " 1.5 ", 1.5f },
        { "cab-mix", "0.254", 0.25f },
        { "cab-mix", "7", 1.0f },
        { "input-transpose", "-40", -12.0f },
        { "input-transpose", "2.6", 3.0f },
        { "stomp-on", "0", 0.0f },
        { "tunerPitch", "0", 370.0f },
        { "gate-threshold", "1", 0.0f },
        // Absurdly long digit runs, as a damaged or hostile file holds them, read like any number.
        { "output-gain", "1e99999999999", -4.2f },
        { "output-gain", "+1.5", 1.5f },
        { "output-gain", "-.5", -0.5f },
        { "output-gain", "99999999999999999999999999999999999999999999999999999999999999999999999999999999", 12.0f },
        { "output-gain", "0.00000000000000000000000000000000000000000000000000000000000000000000000000000001e80", 1.0f },
    };

    Processor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = \"" + c.stored + "\"");
        // Reset before every case, so an unreadable value, which keeps the earlier value, can be
        // told apart from one that falls back to the default.
        setAll (p, nonDefaultValues());

        ASSERT_TRUE (setHostState (p, blockOf (stateText ({}, paramElement (c.id, c.stored)))));
        EXPECT_NEAR (plain (p, c.id), c.expected, 1e-4f);

        // Every parameter the block does not name keeps its value.
        for (const auto& [id, value] : nonDefaultValues())
        {
            if (id != c.id)
            {
                EXPECT_NEAR (plain (p, id), value, 1e-4f) << id;
            }
        }
    }
}

TEST_F (HostState, UnknownIdsAndExtraContentAreIgnored)
{
    Processor p;
    setAll (p, nonDefaultValues());

    // Holds an unknown id, a PARAM nested inside another element, and cab-mix twice at the top
    // level. Only the root's direct children count (0.9 is ignored), and the first of two
    // duplicates wins (0.1, not 0.8).
    const auto children = paramElement ("no-such-parameter", "3") + "<EXTRA a=\"b\"><PARAM id=\"cab-mix\" value=\"0.9\"/></EXTRA>"
                          + paramElement ("cab-mix", "0.1") + paramElement ("cab-mix", "0.8");
    ASSERT_TRUE (setHostState (p, blockOf (stateText ("unknown=\"1\" PresetName=\"X\"", children))));

    EXPECT_NEAR (plain (p, "cab-mix"), 0.1f, 1e-4f); // the first element with the id counts
    // The root names no mark, so the loaded preset counts as modified, as a missing mark does
    // elsewhere.
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "X*");
}

TEST_F (HostState, UnreadableBlocksChangeNothing)
{
    const auto validText = stateText ("PresetName=\"Evil\" presetWasModified=\"0\" lastUIWidth=\"3000\"",
                                      paramElement ("output-gain", "11"));
    const auto valid = blockOf (validText);

    // Copies the valid block and overwrites only the little-endian length at offset 4, so the text
    // stays whole while the length disagrees with it.
    auto withDeclaredLength = [&] (juce::uint32 length) {
        auto block = valid;
        auto* field = static_cast<char*> (block.getData()) + 4;
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (field, &le, 4);
        return block;
    };

    // 200000 unclosed opening tags, a nesting depth far beyond any real state.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "other magic", rawBlock ("VC2\x22" + std::string (static_cast<const char*> (valid.getData()) + 4, valid.getSize() - 4)) },
        { "zero length", withDeclaredLength (0) },
        { "length above int range", withDeclaredLength (0x80000000u) },
        { "text cut inside the root's start tag", juce::MemoryBlock (valid.getData(), 8 + 80) },
        { "text cut before the end", juce::MemoryBlock (valid.getData(), valid.getSize() - 10) },
        { "declared length cuts the text", withDeclaredLength ((juce::uint32) validText.getNumBytesAsUTF8() - 20) },
        { "another root", blockOf ("<?xml version=\"1.0\"?><FOO PresetName=\"Evil\"><PARAM id=\"output-gain\" value=\"11\"/></FOO>") },
        { "internal entities",
          blockOf ("<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                   "<PARAMETERS PresetName=\"&b;\"><PARAM id=\"output-gain\" value=\"11\"/></PARAMETERS>") },
        { "external entity",
          blockOf ("<?xml version=\"1.0\"?><!doctype PARAMETERS SYSTEM \"file:///etc/passwd\">"
                   "<PARAMETERS PresetName=\"Evil\"><PARAM id=\"output-gain\" value=\"11\"/></PARAMETERS>") },
        { "entity declaration without a doctype", blockOf ("<!ENTITY x \"y\">" + validText) },
        { "invalid UTF-8", blockOfBytes ("<PARAMETERS PresetName=\"\xff\xfe\xc3\"/>") },
        { "UTF-8 cut inside a character", blockOfBytes ("<PARAMETERS PresetName=\"a\"/>\xf0") },
        { "deep nesting", blockOfBytes ("<PARAMETERS>" + deep) },
        { "not XML", blockOf ("PresetName=Evil output-gain=11") },
    };

    Processor p;
    moveAwayFromDefaults (p);
    // Saved once, so after each refused block the whole state can be compared byte for byte.
    const auto before = hostState (p);

    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE (what);
        // Every refusal returns false and leaves the parameters, name, mark and size exactly as
        // they were.
        EXPECT_FALSE (setHostState (p, block));
        EXPECT_EQ (hostState (p), before);
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead*");
    }

    // The processor is still usable: a good block loads.
    EXPECT_TRUE (setHostState (p, valid));
    // The valid block stores mark 0, so the name shows without '*'.
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Evil");
    EXPECT_FLOAT_EQ (plain (p, "output-gain"), 11.0f);
}

TEST_F (HostState, LoadingDoesNotMarkAndAStoredZeroClearsTheMark)
{
    Processor p;
    setPlain (p, "output-gain", 5.0f);
    // An edit after construction marks the default preset as modified.
    ASSERT_EQ (p.presetManager.getCurrentPresetName(), "Default*");

    // Loading the parameters does not set the mark; the stored 0 clears the one the edit set.
    ASSERT_TRUE (setHostState (p, blockOf (stateText ("PresetName=\"Lead\" presetWasModified=\"0\"",
                                                      paramElement ("output-gain", "-3") + paramElement ("cab-mix", "0.1")))));

    EXPECT_FALSE (p.presetManager.presetWasModified.load());
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead");
    EXPECT_FLOAT_EQ (plain (p, "output-gain"), -3.0f);
    // The flag that is raised during a load is down again once setHostState returns.
    EXPECT_FALSE (p.presetManager.loadingHostState.load());
}

TEST_F (HostState, ANewProcessorStartsFromTheDefaults)
{
    Processor p;

    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default");
    EXPECT_FALSE (p.presetManager.presetWasModified.load());
    EXPECT_EQ (p.presetManager.lastUIWidth.load(), 1250);
    EXPECT_EQ (p.presetManager.defaultUIWidth, 1250);
    EXPECT_EQ (p.presetManager.lastUIHeight.load(), 1000);
    EXPECT_TRUE (p.presetManager.firstLoadProTools.load());
    EXPECT_TRUE (p.presetManager.getUserPresetList().isEmpty());
    EXPECT_TRUE (presetFolder().isDirectory());
}

TEST_F (HostState, ALoadStartsAFreshUndoHistoryWhicheverThreadTheHostLoadsOn)
{
    // A loaded state is a boundary: an undo afterwards must never bring back an edit made
    // before it, mixed into the loaded sound.
    Processor p;
    // A fresh processor's state, so after each load output-gain is back at its default of 0.
    const auto session = hostState (p);

    for (const auto onAnotherThread : { false, true })
    {
        SCOPED_TRACE (onAnotherThread ? "another thread" : "the message thread");

        // Starts a transaction so the edit below becomes one undoable step.
        p.undoManager.beginNewTransaction();
        setPlain (p, "output-gain", 3.0f);
        p.apvts.copyState(); // the tree records the edit, as its timer does
        ASSERT_TRUE (p.undoManager.canUndo());

        if (onAnotherThread)
            std::thread ([&] { EXPECT_TRUE (setHostState (p, session)); }).join();
        else
            EXPECT_TRUE (setHostState (p, session));

        // The history is the message thread's: a load elsewhere resets it there.
        EXPECT_TRUE (testhelpers::pumpMessagesUntil ([&] { return ! p.undoManager.canUndo(); }));
        // Lets the tree record any change still pending, so a late edit would show up as undoable
        // here.
        p.apvts.copyState();
        EXPECT_FALSE (p.undoManager.canUndo());
        EXPECT_FALSE (p.undoManager.undo());
        EXPECT_FLOAT_EQ (plain (p, "output-gain"), 0.0f);
    }
}
