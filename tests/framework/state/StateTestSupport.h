#pragma once

#include <gtest/gtest.h>

#include "product/PluginProcessor.h"
#include "framework/state/PresetBarInterface.h"
#include "framework/state/StateAndPresetManager.h"
#include "tests/support/BinaryXmlBlock.h"
#include "tests/support/TestHelpers.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace juce
{
    /** Lists of names print as their names in test failures. */
    inline void PrintTo (const StringArray& names, std::ostream* out)
    {
        *out << "{ \"" << names.joinIntoString ("\", \"") << "\" }";
    }
}

namespace statetest
{
    /** The private HOME every test program runs in (see support/TestMain.cpp). */
    inline juce::File privateHome()
    {
        const auto* home = std::getenv ("HOME");
        return home != nullptr ? juce::File (juce::CharPointer_UTF8 (home)) : juce::File();
    }

    inline bool isInsidePrivateHome (const juce::File& file)
    {
        const auto home = privateHome();
        return home.getFullPathName().startsWith ("/tmp/morvalden-test-home-") && file.isAChildOf (home);
    }

    inline juce::File presetFolder() { return StateAndPresetManager::getPresetDirectory(); }

    /** A block in the plug-in's state form (JUCE's binary XML, as host states and preset
        files hold it) with these attributes of the root and these parameter values. */
    inline juce::MemoryBlock stateBlock (const std::map<juce::String, juce::String>& attributes,
                                         const std::map<juce::String, float>& values)
    {
        juce::XmlElement root ("PARAMETERS");

        for (const auto& [name, value] : attributes)
            root.setAttribute (name, value);

        for (const auto& [id, value] : values)
        {
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", value);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    /** The bytes of a preset file made by hand: the stored name and the given parameter values. */
    inline juce::MemoryBlock presetFileData (const juce::String& storedName, const std::map<juce::String, float>& values)
    {
        return stateBlock ({ { "PresetName", storedName } }, values);
    }

    /** The path of a file in the presets folder named by these bytes, which need not be UTF-8. */
    inline std::string presetFolderPath (const std::string& fileName)
    {
        return presetFolder().getFullPathName().toStdString() + "/" + fileName;
    }

    /** Makes a file in the presets folder under a name given as bytes, holding data: a name
        that is not UTF-8, which no juce::File can name, included. */
    inline testing::AssertionResult writeFileNamedByBytes (const std::string& fileName, const juce::MemoryBlock& data)
    {
        const auto fd = ::open (presetFolderPath (fileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return testing::AssertionFailure() << "could not make " << testing::PrintToString (fileName);

        const auto written = ::write (fd, data.getData(), data.getSize());
        ::close (fd);

        if (written != (ssize_t) data.getSize())
            return testing::AssertionFailure() << "could not write " << testing::PrintToString (fileName);

        return testing::AssertionSuccess();
    }

    /** True when something of that name (bytes) is in the presets folder. */
    inline bool existsInPresetFolder (const std::string& fileName)
    {
        return ::access (presetFolderPath (fileName).c_str(), F_OK) == 0;
    }

    /** Removes every file (not folders) of the presets folder through the bytes of its name,
        whatever those bytes are. */
    inline void removePresetFilesByTheirBytes()
    {
        const auto folder = presetFolder().getFullPathName().toStdString();

        if (auto* dir = ::opendir (folder.c_str()))
        {
            while (const auto* entry = ::readdir (dir))
                if (entry->d_type != DT_DIR)
                    ::unlink ((folder + "/" + entry->d_name).c_str());

            ::closedir (dir);
        }
    }

    /** Base of tests that create and delete preset files: refuses to run unless the presets
        folder lies inside the private HOME, and starts every test from an empty folder. */
    class PresetFolderTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (isInsidePrivateHome (presetFolder())) << presetFolder().getFullPathName();
            removePresetFilesByTheirBytes();
            presetFolder().deleteRecursively();
            ASSERT_TRUE (presetFolder().createDirectory());
        }

        static juce::StringArray filesInPresetFolder()
        {
            juce::StringArray names;

            for (const auto& f : presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.add (f.getFileName());

            names.sort (false);
            return names;
        }
    };

    inline juce::RangedAudioParameter& parameter (Processor& p, const juce::String& id)
    {
        auto* param = p.apvts.getParameter (id);

        if (param == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());

        return *param;
    }

    inline float plain (Processor& p, const juce::String& id)
    {
        auto& param = parameter (p, id);
        return param.convertFrom0to1 (param.getValue());
    }

    inline void setPlain (Processor& p, const juce::String& id, float value)
    {
        auto& param = parameter (p, id);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    }

    /** Every parameter's plain value, by id. */
    inline std::map<juce::String, float> snapshot (Processor& p)
    {
        std::map<juce::String, float> values;

        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                values[ranged->paramID] = ranged->convertFrom0to1 (ranged->getValue());

        return values;
    }

    /** A value of every parameter that differs from its default, within its range and step. */
    inline std::map<juce::String, float> nonDefaultValues()
    {
        return { { "input-gain", 3.5f }, { "output-gain", -4.2f }, { "gate-threshold", -60.0f }, { "input-transpose", -5.0f }, { "stomp-on", 0.0f }, { "power-amp-on", 0.0f }, { "cab-on", 0.0f }, { "morvalden-boost", 1.0f }, { "morvalden-low", 2.5f }, { "morvalden-mid", 7.5f }, { "morvalden-high", 9.0f }, { "morvalden-volume", 1.5f }, { "morvalden-gain", 8.8f }, { "power-amp-resonance", 3.3f }, { "power-amp-presence", 6.6f }, { "cab-mix", 0.27f }, { "mono-input", 0.0f }, { "tunerPitch", 432.0f } };
    }

    inline void setAll (Processor& p, const std::map<juce::String, float>& values)
    {
        for (const auto& [id, value] : values)
            setPlain (p, id, value);
    }

    inline juce::MemoryBlock hostState (Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** The XML text inside a block in JUCE's binary XML form. */
    inline juce::String textOf (const juce::MemoryBlock& block)
    {
        if (block.getSize() < 9)
            return {};

        const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) length);
    }

    using testsupport::blockOfBytes;

    inline juce::MemoryBlock blockOf (const juce::String& text)
    {
        return blockOfBytes (text.toStdString());
    }

    inline juce::MemoryBlock rawBlock (const std::string& bytes)
    {
        return { bytes.data(), bytes.size() };
    }

    inline bool setHostState (Processor& p, const juce::MemoryBlock& block)
    {
        return p.presetManager.setStateInformation (block.getData(), (int) block.getSize(), true);
    }

    inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::parseXML (textOf (block));
    }

    /** A preset bar stand-in that records what the state manager asks of it. */
    class RecordingPresetBar : public PresetBarInterface
    {
    public:
        explicit RecordingPresetBar (StateAndPresetManager& m) : manager (m) { manager.setPresetManagerComponent (this); }
        ~RecordingPresetBar() override { manager.clearPresetManagerComponent (this); }

        void userPresetsAvailableChanged() override
        {
            // A real bar reads the list back at once; this must not deadlock.
            record ("list:" + manager.getUserPresetList().joinIntoString (","));
        }

        void modifiedCurrentPreset() override { record ("modified:" + manager.getCurrentPresetName()); }
        void enableUndoButton() override { record ("undo"); }
        void presetLoaded (bool canDelete) override { record (canDelete ? "loaded:deletable" : "loaded:stock"); }
        void stateLoadFinished() override { record ("finished"); }
        void setPresetMenuText (const juce::String& name) override { record ("text:" + name); }
        void clearPresetSelection() override { record ("cleared"); }
        void switchPreset (bool next) override { record (next ? "step:next" : "step:previous"); }

        juce::StringArray takeCalls()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return std::exchange (calls, {});
        }

        /** Runs the message loop until at least `count` calls have come since the last take
            (requests made off the message thread arrive with the manager's next timer tick),
            lets everything posted meanwhile arrive too, then takes all of them. */
        juce::StringArray takeCallsOnceThereAre (int count)
        {
            testhelpers::pumpMessagesUntil ([&] {
                std::lock_guard<std::mutex> lock (mutex);
                return calls.size() >= count;
            });

            testhelpers::deliverPostedMessages();
            return takeCalls();
        }

    private:
        void record (const juce::String& call)
        {
            std::lock_guard<std::mutex> lock (mutex);
            calls.add (juce::MessageManager::existsAndIsCurrentThread() ? call : "off message thread: " + call);
        }

        StateAndPresetManager& manager;
        std::mutex mutex;
        juce::StringArray calls;
    };
}
