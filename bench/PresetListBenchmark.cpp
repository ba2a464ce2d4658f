// Times the preset list with 10,000 presets in the folder: reading the folder into the list in
// name order, an instance's scan as a new plug-in instance makes it, the preset bar's list
// filled from it, a step to the next preset, and, on a display, opening the list's menu.
// Figures only.

#include "product/PluginProcessor.h"

#include "framework/gui/presets/PresetManagerComponent.h"
#include "framework/state/PresetFileList.h"
#include "tests/support/BinaryXmlBlock.h"
#include "tests/support/PrivateHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr int presetCount = 10000;

    /** Median and slowest of runs, in milliseconds. */
    std::pair<double, double> time (int runs, const std::function<void()>& work)
    {
        std::vector<double> ms;

        for (int i = 0; i < runs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            work();
            ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }

        std::sort (ms.begin(), ms.end());
        return { ms[ms.size() / 2], ms.back() };
    }

    void print (const char* what, std::pair<double, double> figures)
    {
        std::printf ("%-62s %9.2f %9.2f\n", what, figures.first, figures.second);
    }

    /** 10,000 presets of a real preset's size, under names of mixed case with numbers, made in
        a shuffled order. */
    void makePresets (const juce::File& folder, const juce::MemoryBlock& preset)
    {
        const char* words[] = { "Lead", "crunch", "Clean", "ambient", "Rhythm" };
        std::vector<juce::String> names;

        for (int i = 0; i < presetCount; ++i)
            names.push_back (juce::String (words[i % 5]) + " " + juce::String (i / 5 + 1));

        std::shuffle (names.begin(), names.end(), std::mt19937 (1));

        for (const auto& name : names)
            folder.getChildFile (name + ".xml").replaceWithData (preset.getData(), preset.getSize());
    }
}

int main()
{
    PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;

    auto processor = std::make_unique<Processor>();
    auto& manager = processor->presetManager;

    juce::MemoryBlock preset;
    manager.getStateInformation (preset, false);

    const auto folder = StateAndPresetManager::getPresetDirectory();
    makePresets (folder, preset);

    std::printf ("The preset list with %d presets of %zu bytes in the folder; milliseconds, median and slowest\n\n",
                 presetCount, preset.getSize());
    std::printf ("%-62s %9s %9s\n", "", "median", "slowest");

    print ("the folder read into the list in name order (PresetFileList)", time (11, [&] {
               const auto list = PresetFileList::scan (folder);

               if (list.size() != presetCount)
                   std::printf ("listed %d\n", list.size());
           }));

    print ("for comparison, JUCE's walk of the folder alone", time (11, [&] {
               folder.findChildFiles (juce::File::findFiles, false, "*.xml");
           }));

    // A new instance scans the folder and shares the list with every instance.
    print ("a new instance's scan, shared with every instance", time (5, [&] { manager.addAllPresets(); }));

    const auto first = manager.getUserPresetList()[0];

    // The preset bar fills its list with every name as an editor opens; the list's menu opens
    // inside the editor.
    struct BenchEditor : juce::AudioProcessorEditor
    {
        explicit BenchEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    } editor (*processor);
    editor.setSize (1250, 706);
    editor.setVisible (true);
    std::unique_ptr<PluginPresetManagerComponent> bar;

    print ("the preset bar built, its list filled", time (5, [&] {
               bar.reset();
               bar = std::make_unique<PluginPresetManagerComponent> (editor, &manager, true);
           }));

    editor.addAndMakeVisible (*bar);
    bar->setBounds (437, 12, 375, 20);

    print ("a step to the next preset (the load included)", time (21, [&] { bar->switchPreset (true); }));
    const auto afterSteps = manager.getCurrentPresetName();

    const auto unmarked = manager.getCurrentPresetName();
    manager.presetWasModified = true;
    bar->presetList.setText (unmarked + "*", juce::dontSendNotification);
    print ("a step from a modified preset, found by its name", time (5, [&] {
               bar->presetList.setText (manager.getCurrentPresetName() + "*", juce::dontSendNotification);
               bar->switchPreset (true);
           }));

    std::printf ("\nfirst listed: %s; 21 steps from \"Default\" led to %s\n", first.toRawUTF8(), afterSteps.toRawUTF8());

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        // The menu window and an item component for every preset are made when it opens.
        std::vector<double> ms;

        for (int i = 0; i < 3; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            bar->presetList.showPopup();
            ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());

            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            bar->presetList.hidePopup();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        std::sort (ms.begin(), ms.end());
        print ("the list's menu opened", { ms[1], ms[2] });

        // Its user submenu, with all the presets, opened as it opens beside the menu.
        auto submenu = bar->presetList.userPresetsMenu;
        submenu.setLookAndFeel (&bar->presetListLookAndFeel);
        ms.clear();

        for (int i = 0; i < 3; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            submenu.showMenuAsync (juce::PopupMenu::Options()
                                       .withTargetComponent (&bar->presetList)
                                       .withParentComponent (&editor)
                                       .withStandardItemHeight (30)
                                       .withMinimumWidth (bar->presetList.getWidth())
                                       .withMaximumNumColumns (3));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());

            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        std::sort (ms.begin(), ms.end());
        print ("its submenu of every preset opened", { ms[1], ms[2] });
    }
    else
    {
        std::printf ("no display: the menu's opening is not measured (run under tests/support/with-xvfb.sh)\n");
    }

    bar.reset();
    processor.reset();
    return 0;
}
