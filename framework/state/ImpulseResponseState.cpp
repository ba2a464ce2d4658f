/*
 * Stores impulse responses inside a state XML element and reads them back. Each slot's samples
 * become a mono 16-bit WAV in memory, written as JUCE base64 text into one attribute next to the
 * slot's name, folder and sample rate. Attribute names come from getIRAttributeNames: either the
 * ones set through setCustomIRStatePrefixes or the defaults "irNameID<slot>" and so on. The Old
 * pair uses a fixed set of older names and saves at 44100. Loading through the manager passes the
 * result to ExternalIRProcessorManager::setAllIRData and then to its onIRLoaded callback.
 */
#include "framework/state/ImpulseResponseState.h"

#include "framework/state/ExternalIRProcessorManager.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "framework/state/StateAndPresetManager.h"

namespace
{
    struct IRAttributeNames
    {
        juce::String name, directory, sampleRate, samples;
    };

    // The older names have no sample-rate attribute: saveIRToXmlOld always encodes at 44100, and
    // loadIRFromXmlOld uses the caller's rate.
    const IRAttributeNames olderIRAttributeNames { "irNameID", "irDirectoryID", {}, "irBufferID" };

    void setAttributeIfNamed (juce::XmlElement& xml, const juce::String& name, const juce::String& value)
    {
        // An attribute without a valid name would make the whole state unreadable.
        if (juce::XmlElement::isValidXmlName (name))
            xml.setAttribute (name, value);
    }

    /** A WAV holds at least one byte per sample frame, so no real file in size bytes holds
        more frames than that; a header claiming more is not believed. */
    int mostFramesIn (size_t size)
    {
        return (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max());
    }

    // Decodes the stored text and refuses a block with no bytes. It then lets loadDataToBuffer
    // read the WAV at sampleRate, with the frame count capped by mostFramesIn; false when the text
    // cannot be decoded or is empty.
    bool loadStoredSamples (const juce::String& text, VanticBuffer& dest, double sampleRate, juce::WavAudioFormat& wav)
    {
        juce::MemoryBlock bytes;

        if (! decodeStoredBase64 (text, bytes) || bytes.isEmpty())
            return false;

        return loadDataToBuffer (bytes.getData(), bytes.getSize(), dest, sampleRate, wav, mostFramesIn (bytes.getSize()));
    }

    // An empty buffer leaves the block empty, and loadStoredSamples turns such text down later.
    juce::String encodeSamples (juce::AudioBuffer<float>& buffer, double sampleRate, juce::WavAudioFormat& wav)
    {
        juce::MemoryBlock bytes;
        saveBufferToMemoryBlock (buffer, bytes, sampleRate, wav);
        return bytes.toBase64Encoding();
    }
}

void saveBufferToMemoryBlock (juce::AudioBuffer<float>& buffer, juce::MemoryBlock& dest, double sampleRate,
                              juce::WavAudioFormat& wav)
{
    if (buffer.getNumSamples() < 1 || buffer.getNumChannels() < 1)
        return;

    juce::MemoryBlock written;
    // The stream is handed to the writer only once a writer exists; if createWriterFor fails, the
    // unique_ptr still owns the stream and deletes it.
    auto stream = std::make_unique<juce::MemoryOutputStream> (written, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));

    if (writer == nullptr)
        return;

    stream.release(); // now owned by the writer
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer.reset(); // completes the header and trims the block

    // Assigned only after the writer has finished, so on every early return dest keeps what it
    // had.
    dest = std::move (written);
}

bool decodeStoredBase64 (const juce::String& text, juce::MemoryBlock& dest)
{
    const auto dot = text.indexOfChar ('.');

    // A dot at the start means there is no count. At most 12 digits keeps bytesNeeded * 8 below
    // far from int64 overflow.
    if (dot <= 0 || dot > 12)
        return false;

    const auto count = text.substring (0, dot);

    if (! count.containsOnly ("0123456789"))
        return false;

    const auto bytesNeeded = count.getLargeIntValue();
    const auto characters = (juce::int64) (text.length() - dot - 1);

    // Each character carries 6 bits. "3.abcd" has 4 characters, 24 bits, enough for 3 bytes;
    // "4.abcd" would need 32 bits and is refused before fromBase64Encoding allocates anything.
    if (bytesNeeded * 8 > characters * 6)
        return false;

    return dest.fromBase64Encoding (text);
}

//==============================================================================
bool StateAndPresetManager::canSaveIRBuffer (juce::String* name, juce::String* directory, juce::AudioBuffer<float>* buffer)
{
    return canLoadIRBuffer (name, directory) && buffer != nullptr && buffer->getNumChannels() > 0
           && buffer->getNumSamples() > 0;
}

bool StateAndPresetManager::canLoadIRBuffer (juce::String* name, juce::String* directory)
{
    // A null pointer, or an empty name or folder, counts as nothing to load; canSaveIRBuffer also
    // requires a buffer with at least one channel and one sample.
    return name != nullptr && directory != nullptr && name->isNotEmpty() && directory->isNotEmpty();
}

void StateAndPresetManager::setCustomIRStatePrefixes (int slot, juce::String name, juce::String directory,
                                                      juce::String sampleRate, juce::String buffer)
{
    // Slots outside the arrays are ignored. One call for any slot switches getIRAttributeNames to
    // the custom names, for every slot whose name id is non-empty.
    if (! juce::isPositiveAndBelow (slot, (int) customIRNameIds.size()))
        return;

    customIRNameIds[(size_t) slot] = name;
    customIRDirectoryIds[(size_t) slot] = directory;
    customIRSampleRateIds[(size_t) slot] = sampleRate;
    customIRBufferIds[(size_t) slot] = buffer;
    customIRStatePrefixesSet = true;
}

std::array<juce::String, 4> StateAndPresetManager::getIRAttributeNames (int slot) const
{
    // A slot that was never given names of its own keeps the default names, so its data is
    // never written under an empty attribute name.
    if (customIRStatePrefixesSet && juce::isPositiveAndBelow (slot, (int) customIRNameIds.size())
        && customIRNameIds[(size_t) slot].isNotEmpty())
    {
        const auto i = (size_t) slot;
        return { customIRNameIds[i], customIRDirectoryIds[i], customIRSampleRateIds[i], customIRBufferIds[i] };
    }

    // Slot 2, for example, uses "irNameID2", "irDirectoryID2", "irSampleRateID2" and
    // "irBufferID2".
    const auto n = juce::String (slot);
    return { "irNameID" + n, "irDirectoryID" + n, "irSampleRateID" + n, "irBufferID" + n };
}

void StateAndPresetManager::saveIRToXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml,
                                                      ExternalIRProcessorManager* irManager, int slot,
                                                      juce::AudioBuffer<float>* buffer)
{
    const auto ids = getIRAttributeNames (slot);
    saveIRToXmlWithIRManager (xml, irManager, slot, buffer, ids[0], ids[1], ids[2], ids[3]);
}

void StateAndPresetManager::saveIRToXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml,
                                                      ExternalIRProcessorManager* irManager, int slot,
                                                      juce::AudioBuffer<float>* buffer, juce::String nameId,
                                                      juce::String directoryId, juce::String sampleRateId,
                                                      juce::String bufferId)
{
    // An empty buffer is not refused here: the other attributes are still written, and the samples
    // attribute holds the encoding of an empty block.
    if (xml == nullptr || irManager == nullptr || buffer == nullptr)
        return;

    const auto sampleRate = irManager->irSampleRates[slot]; // 0 for a slot without an entry

    setAttributeIfNamed (*xml, nameId, irManager->irNames[slot]);
    // A slot without a folder of its own is saved with the last folder setting, when one exists.
    setAttributeIfNamed (*xml, directoryId, irManager->getIRDirectoryFor (slot));
    setAttributeIfNamed (*xml, sampleRateId, juce::String (sampleRate));
    setAttributeIfNamed (*xml, bufferId, encodeSamples (*buffer, sampleRate, wavFormat));
}

void StateAndPresetManager::loadIRFromXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml,
                                                        ExternalIRProcessorManager* irManager, int slot,
                                                        VanticBuffer* dest)
{
    const auto ids = getIRAttributeNames (slot);
    loadIRFromXmlWithIRManager (xml, irManager, slot, dest, ids[0], ids[1], ids[2], ids[3]);
}

void StateAndPresetManager::loadIRFromXmlWithIRManager (std::unique_ptr<juce::XmlElement>& xml,
                                                        ExternalIRProcessorManager* irManager, int slot,
                                                        VanticBuffer* dest, juce::String nameId,
                                                        juce::String directoryId, juce::String sampleRateId,
                                                        juce::String bufferId)
{
    if (xml == nullptr || irManager == nullptr)
        return;

    // 44100 when the state has no such attribute, as when its sample-rate id was not a valid name
    // at save time.
    const auto sampleRate = xml->getDoubleAttribute (sampleRateId, 44100.0);

    // Samples are read only when there is a buffer to fill; the slot's data and the callback below
    // follow whether or not the samples decoded.
    if (dest != nullptr)
        loadStoredSamples (xml->getStringAttribute (bufferId), *dest, sampleRate, wavFormat);

    // setAllIRData runs before onIRLoaded, so the callback sees the restored name and folder; it
    // also replaces the last-folder setting with the restored folder.
    irManager->setAllIRData (slot, sampleRate, xml->getStringAttribute (nameId), xml->getStringAttribute (directoryId));
    irManager->onIRLoaded (slot);
}

void StateAndPresetManager::saveIRToXmlOld (std::unique_ptr<juce::XmlElement>& xml, juce::String* name, juce::String,
                                            juce::String* directory, juce::String, juce::AudioBuffer<float>* buffer,
                                            juce::String, double)
{
    // Older state is written only with a non-empty name, folder and buffer; the unnamed parameters
    // are not used.
    if (xml == nullptr || ! canSaveIRBuffer (name, directory, buffer))
        return;

    xml->setAttribute (olderIRAttributeNames.name, *name);
    xml->setAttribute (olderIRAttributeNames.directory, *directory);
    xml->setAttribute (olderIRAttributeNames.samples, encodeSamples (*buffer, 44100.0, wavFormat));
}

void StateAndPresetManager::loadIRFromXmlOld (std::unique_ptr<juce::XmlElement>& xml, juce::String* name, juce::String,
                                              juce::String* directory, juce::String, VanticBuffer* dest, juce::String,
                                              double sampleRate)
{
    if (xml == nullptr || name == nullptr || directory == nullptr)
        return;

    *name = xml->getStringAttribute (olderIRAttributeNames.name);
    *directory = xml->getStringAttribute (olderIRAttributeNames.directory);

    // Name and folder are replaced even when missing (they become empty). Samples are read, at the
    // caller's rate, only when both are present.
    if (dest != nullptr && canLoadIRBuffer (name, directory))
        loadStoredSamples (xml->getStringAttribute (olderIRAttributeNames.samples), *dest, sampleRate, wavFormat);
}
