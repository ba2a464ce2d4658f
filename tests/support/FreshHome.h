#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>

/** Points HOME at a fresh empty folder while it lives, for a test that checks what lands in a
    user's folders (they follow HOME); the program's own private HOME comes back afterwards. */
struct FreshHome
{
    FreshHome() : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    FreshHome (const FreshHome&) = delete;
    FreshHome& operator= (const FreshHome&) = delete;

    /** Every file and folder in it, hidden ones too, as paths relative to it. */
    juce::StringArray contents() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        return names;
    }

    juce::String previous;
    juce::File folder = juce::File::createTempFile ("home");
};
