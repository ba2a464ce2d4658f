#include "framework/state/SettingsStore.h"

#include "framework/state/StateFiles.h"

SettingsStore::SettingsStore (juce::File file, const juce::String& rootName)
    : settingsFile (std::move (file))
{
    const auto folder = settingsFile.getParentDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();

    // A link that leads nowhere (or in a loop) is something in the file's place too: writing
    // the first file would remove it, so it is set aside below like anything else unreadable.
    if (! settingsFile.exists() && ! settingsFile.isSymbolicLink())
        juce::XmlElement (rootName).writeTo (settingsFile);

    // The root element's name is not checked: only its attributes are settings.
    settingsRoot = StateFiles::parseUntrustedXmlFile (settingsFile, maxFileBytes);

    // A file that is no settings file (cut short, garbled, hostile), or anything else in its
    // place (a named pipe, a folder), is kept beside the new one for whoever wants it back, and
    // the store starts from its defaults, saved as usual. What cannot be moved away is left as
    // it is, and nothing is ever written over it.
    if (settingsRoot == nullptr && StateFiles::setAsideWhateverIsAt (settingsFile) != juce::File())
    {
        settingsRoot = std::make_unique<juce::XmlElement> (rootName);
        save();
    }

    settingsError = settingsRoot == nullptr;
}

const juce::XmlElement* SettingsStore::readableRoot() const
{
    return settingsError ? nullptr : settingsRoot.get();
}

juce::XmlElement* SettingsStore::writableRoot (const juce::String& key)
{
    // A key that is not an XML name would make the file unreadable for every later run.
    if (settingsError || ! juce::XmlElement::isValidXmlName (key))
        return nullptr;

    return settingsRoot.get();
}

bool SettingsStore::settingExists (const juce::String& key) const
{
    const auto* root = readableRoot();
    return root != nullptr && root->hasAttribute (key);
}

juce::String SettingsStore::getStringSettingFor (const juce::String& key) const
{
    const auto* root = readableRoot();
    return root != nullptr ? root->getStringAttribute (key) : juce::String();
}

int SettingsStore::getIntSettingFor (const juce::String& key) const
{
    const auto* root = readableRoot();
    return root != nullptr ? root->getIntAttribute (key, 0) : 0;
}

double SettingsStore::getDoubleSettingFor (const juce::String& key) const
{
    const auto* root = readableRoot();
    return root != nullptr ? root->getDoubleAttribute (key, 0.0) : 0.0;
}

bool SettingsStore::getBoolSettingFor (const juce::String& key) const
{
    const auto* root = readableRoot();
    return root != nullptr && root->getBoolAttribute (key, false);
}

template <typename Value>
void SettingsStore::setAttributeAndSave (const juce::String& key, const Value& value)
{
    if (auto* root = writableRoot (key))
    {
        root->setAttribute (key, value);
        save();
    }
}

void SettingsStore::setStringSetting (const juce::String& key, const juce::String& value) { setAttributeAndSave (key, value); }
void SettingsStore::setIntSetting (const juce::String& key, int value) { setAttributeAndSave (key, value); }
void SettingsStore::setDoubleSetting (const juce::String& key, double value) { setAttributeAndSave (key, value); }

void SettingsStore::setBoolSetting (const juce::String& key, bool value)
{
    setIntSetting (key, value ? 1 : 0);
}

void SettingsStore::removeSetting (const juce::String& key)
{
    if (auto* root = writableRoot (key); root != nullptr && root->hasAttribute (key))
    {
        root->removeAttribute (key);
        save();
    }
}

void SettingsStore::save()
{
    // Written through a temporary file that replaces the old one, so a failed write leaves
    // the previous content; the in-memory value holds for this run either way.
    settingsRoot->writeTo (settingsFile);
}
