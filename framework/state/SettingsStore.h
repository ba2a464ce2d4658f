#pragma once

#include <juce_core/juce_core.h>

/** A small settings file: one XML element whose attributes are the settings. The parsed
    element is kept in memory and the whole file is rewritten after every change.

    A file that cannot be read as settings when the store is created (unparseable, cut
    short, too large, declaring a document type), or anything in its place that is no regular
    file (a named pipe, a folder, a link that leads nowhere), is kept beside it under a name
    ending in ".bad" (StateFiles::setAsideWhateverIsAt), and the store starts from its
    defaults, written into a fresh file. Only when it cannot be moved away (the folder refuses
    the change) does the store go into its error state: reads give their defaults and changes
    are not written, so what is there is left exactly as it is.

    Used on the message thread only. */
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    bool settingExists (const juce::String& key) const;

    juce::String getStringSettingFor (const juce::String& key) const;
    int getIntSettingFor (const juce::String& key) const;
    double getDoubleSettingFor (const juce::String& key) const;
    bool getBoolSettingFor (const juce::String& key) const;

    void setStringSetting (const juce::String& key, const juce::String& value);
    void setIntSetting (const juce::String& key, int value);
    void setDoubleSetting (const juce::String& key, double value);
    void setBoolSetting (const juce::String& key, bool value);

    /** Removes the setting and rewrites the file; a missing key writes nothing. */
    void removeSetting (const juce::String& key);

    const juce::File& getSettingsFile() const noexcept { return settingsFile; }
    bool hasError() const noexcept { return settingsError; }

    /** The largest settings file read, 64 KB. Settings files hold a handful of short
        attributes (the longest a folder's path); a larger file is treated as one that does not
        read. The bound also keeps the parse short: JUCE's parser files every new attribute
        name into a sorted pool, which takes time that grows faster than the number of names. */
    static constexpr size_t maxFileBytes = 64 << 10;

protected:
    /** Creates the folder and the file (an empty element named rootName) when missing,
        then reads the file; one that does not read is set aside as described above. */
    SettingsStore (juce::File file, const juce::String& rootName);

private:
    const juce::XmlElement* readableRoot() const;
    juce::XmlElement* writableRoot (const juce::String& key);
    template <typename Value>
    void setAttributeAndSave (const juce::String& key, const Value& value);
    void save();

    juce::File settingsFile;
    std::unique_ptr<juce::XmlElement> settingsRoot;
    bool settingsError = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};
