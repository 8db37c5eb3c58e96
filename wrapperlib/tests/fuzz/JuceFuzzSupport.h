#pragma once

#include "FuzzCheck.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace Velmora::Fuzz {

// JUCE's GUI for the whole run, with the fuzzing thread as the message thread that components expect,
// and a failed JUCE assertion a finding (AbortOnJuceAssertions), also one in JUCE's shutdown.
// libFuzzer ends a run with exit(): JUCE is shut down among the exit handlers, else every singleton
// still alive asserts as its holder goes. The handler runs before the statics made before it are
// destroyed, so JUCE's list of objects deleted at shutdown is made first: made later (by the first
// widget of an input), it would go before the shutdown that empties it.
// A run given no display gets none (the harnesses paint into images): JUCE would open ":0.0", which on
// a shared machine may be another session's virtual server, and Xlib ends the process when that server
// goes, in the middle of a run or in the shutdown at exit.
inline void StartJuceForTheRun()
{
    static juce::ScopedJuceInitialiser_GUI* sJuce = nullptr;
    if (sJuce != nullptr)
        return;
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0')
        Check(::setenv("DISPLAY", "none", 1) == 0);
    AbortOnJuceAssertions();
    struct First : juce::DeletedAtShutdown
    {
    };
    delete new First;
    sJuce = new juce::ScopedJuceInitialiser_GUI;
    Check(std::atexit(
              []
              {
                  delete sJuce;
                  sJuce = nullptr;
              }) == 0);
}

} // namespace Velmora::Fuzz
