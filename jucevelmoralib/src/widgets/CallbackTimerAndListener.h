#pragma once

// A timer and a mouse listener that run callbacks, for widgets that animate or follow the pointer
// without deriving from the toolkit's classes themselves.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Velmora::JuceVelmoraLib {

// Calls its callback on every tick, when one is set; destroying it stops the timer.
class Timer : public juce::Timer
{
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() override { stopTimer(); }

    void timerCallback() override
    {
        if (mCallback)
            mCallback();
    }

    std::function<void()> mCallback;
};

// Forwards enter, exit, down, drag and up to the callbacks that are set; the others do nothing.
class MouseListener : public juce::MouseListener
{
public:
    using Callback = std::function<void(const juce::MouseEvent&)>;

    MouseListener() = default;
    MouseListener(const MouseListener&) = delete;
    MouseListener& operator=(const MouseListener&) = delete;

    void mouseEnter(const juce::MouseEvent& inEvent) override { Call(mEnter, inEvent); }
    void mouseExit(const juce::MouseEvent& inEvent) override { Call(mExit, inEvent); }
    void mouseDown(const juce::MouseEvent& inEvent) override { Call(mDown, inEvent); }
    void mouseDrag(const juce::MouseEvent& inEvent) override { Call(mDrag, inEvent); }
    void mouseUp(const juce::MouseEvent& inEvent) override { Call(mUp, inEvent); }

    Callback mEnter;
    Callback mExit;
    Callback mDown;
    Callback mDrag;
    Callback mUp;

private:
    static void Call(const Callback& inCallback, const juce::MouseEvent& inEvent)
    {
        if (inCallback)
            inCallback(inEvent);
    }
};

} // namespace Velmora::JuceVelmoraLib
