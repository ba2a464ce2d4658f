#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

/** Audio devices that exist only in a test: a device type with named devices of chosen
    channels, rates and sizes, with or without a control panel, one that refuses to open, and
    a device manager that offers only these types. Opening and starting do no audio work;
    nothing runs on another thread. */
namespace fakeaudio
{
    struct DeviceSpec
    {
        juce::String name;
        juce::StringArray inputs { "In 1", "In 2" };
        juce::StringArray outputs { "Out 1", "Out 2" };
        juce::Array<double> rates { 44100.0, 48000.0 };
        juce::Array<int> bufferSizes { 128, 256, 512 };
        bool hasControlPanel = false;
        /** Not empty: open() fails with this text. */
        juce::String openError;
        /** The device reports a current rate of 0 once open. */
        bool reportsZeroRate = false;
    };

    /** What the devices of a type were asked to do. */
    struct DeviceLog
    {
        int opens = 0;
        int controlPanelsShown = 0;
    };

    class Device : public juce::AudioIODevice
    {
    public:
        Device (const DeviceSpec& s, const juce::String& deviceTypeName, DeviceLog& l)
            : juce::AudioIODevice (s.name, deviceTypeName), spec (s), log (l) {}

        ~Device() override { close(); }

        juce::StringArray getOutputChannelNames() override { return spec.outputs; }
        juce::StringArray getInputChannelNames() override { return spec.inputs; }
        juce::Array<double> getAvailableSampleRates() override { return spec.rates; }
        juce::Array<int> getAvailableBufferSizes() override { return spec.bufferSizes; }
        int getDefaultBufferSize() override { return spec.bufferSizes[0]; }

        juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
        {
            if (spec.openError.isNotEmpty())
                return spec.openError;

            activeInputs = inputs;
            activeOutputs = outputs;
            activeInputs.setRange (spec.inputs.size(), 256, false);
            activeOutputs.setRange (spec.outputs.size(), 256, false);
            sampleRate = rate;
            bufferSize = size;
            opened = true;
            ++log.opens;
            return {};
        }

        void close() override
        {
            stop();
            opened = false;
        }

        bool isOpen() override { return opened; }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            if (newCallback != nullptr && callback == nullptr)
            {
                callback = newCallback;
                callback->audioDeviceAboutToStart (this);
            }
        }

        void stop() override
        {
            if (auto* previous = std::exchange (callback, nullptr))
                previous->audioDeviceStopped();
        }

        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return bufferSize; }
        double getCurrentSampleRate() override { return spec.reportsZeroRate ? 0.0 : sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }
        bool hasControlPanel() const override { return spec.hasControlPanel; }

        bool showControlPanel() override
        {
            ++log.controlPanelsShown;
            return true;
        }

    private:
        DeviceSpec spec;
        DeviceLog& log;
        juce::AudioIODeviceCallback* callback = nullptr;
        juce::BigInteger activeInputs, activeOutputs;
        double sampleRate = 0.0;
        int bufferSize = 0;
        bool opened = false;
    };

    class DeviceType : public juce::AudioIODeviceType
    {
    public:
        DeviceType (const juce::String& name, std::vector<DeviceSpec> deviceSpecs, DeviceLog& l)
            : juce::AudioIODeviceType (name), specs (std::move (deviceSpecs)), log (l) {}

        void scanForDevices() override {}

        juce::StringArray getDeviceNames (bool) const override
        {
            juce::StringArray names;

            for (const auto& spec : specs)
                names.add (spec.name);

            return names;
        }

        int getDefaultDeviceIndex (bool) const override { return 0; }

        int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
        {
            return device == nullptr ? -1 : getDeviceNames (false).indexOf (device->getName());
        }

        bool hasSeparateInputsAndOutputs() const override { return true; }

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
        {
            const auto name = outputName.isNotEmpty() ? outputName : inputName;

            for (const auto& spec : specs)
                if (spec.name == name)
                    return new Device (spec, getTypeName(), log);

            return nullptr;
        }

    private:
        std::vector<DeviceSpec> specs;
        DeviceLog& log;
    };

    /** The devices the tests choose from. */
    inline std::vector<DeviceSpec> standardDevices()
    {
        DeviceSpec studio;
        studio.name = "Studio Interface";
        studio.inputs = { "In 1", "In 2", "In 3", "In 4" };
        studio.hasControlPanel = true;

        DeviceSpec plain;
        plain.name = "Plain Card";
        plain.inputs = { "Mic" };
        plain.outputs = { "Left", "Right" };

        DeviceSpec busy;
        busy.name = "Busy Card";
        busy.openError = "The device is in use by another program";

        DeviceSpec zeroRate;
        zeroRate.name = "Odd Clock";
        zeroRate.reportsZeroRate = true;

        return { studio, plain, busy, zeroRate };
    }

    /** A device manager that offers the fake type "Fake Audio" (and, when asked, a second
        one, "Other Audio") instead of the machine's audio systems. */
    class DeviceManager : public juce::AudioDeviceManager
    {
    public:
        explicit DeviceManager (bool withSecondType = false) : secondType (withSecondType) {}

        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
        {
            types.add (new DeviceType ("Fake Audio", standardDevices(), log));

            if (secondType)
            {
                DeviceSpec other;
                other.name = "Other Card";
                types.add (new DeviceType ("Other Audio", { other }, log));
            }
        }

        /** Opens a device by name, for input and output, at 44100 Hz with 256 samples. */
        juce::String open (const juce::String& deviceName)
        {
            auto setup = getAudioDeviceSetup();
            setup.outputDeviceName = deviceName;
            setup.inputDeviceName = deviceName;
            setup.sampleRate = 44100.0;
            setup.bufferSize = 256;
            setup.useDefaultInputChannels = true;
            setup.useDefaultOutputChannels = true;
            return setAudioDeviceSetup (setup, true);
        }

        DeviceLog log;

    private:
        bool secondType;
    };

    /** A manager of the fake type that asks for two inputs and two outputs and has the named
        device open. */
    inline std::unique_ptr<DeviceManager> makeManager (const juce::String& deviceName, bool withSecondType = false)
    {
        auto manager = std::make_unique<DeviceManager> (withSecondType);
        manager->initialiseWithDefaultDevices (2, 2);
        manager->open (deviceName);
        return manager;
    }

    /** Gives a device manager (the app shell's, say) one fake card of two channels each way
        and opens it at its first rate, 256 samples a block; the manager's error, if any. */
    inline juce::String openCard (juce::AudioDeviceManager& manager, DeviceLog& log, const DeviceSpec& card)
    {
        manager.addAudioDeviceType (std::make_unique<DeviceType> ("Fake Audio", std::vector { card }, log));
        manager.setCurrentAudioDeviceType ("Fake Audio", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = card.name;
        setup.inputDeviceName = card.name;
        setup.sampleRate = card.rates[0];
        setup.bufferSize = 256;
        return manager.setAudioDeviceSetup (setup, true);
    }
}
