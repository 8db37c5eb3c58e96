#pragma once

// The function curve drawn by the "common/FunctionTracer" program: a line with an optional glow, the
// area under it and the playback scanner. Render thread, inside the walk's scissor and viewport.

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Velmora::JuceVelmoraLib {

// What the program is told besides the points of each strip.
struct FunctionTraceLook
{
    float mTime = 0.0f; // seconds of the widget's own clock
    bool mLooped = false;
    float mThickness = 1.0f;
    float mGlowSize = 0.0f;
    bool mFillUnderCurve = true;
    bool mAlphaFill = true;
    bool mBipolar = false;
    juce::Colour mColour;
    bool mCurveFeedback = false;
    bool mFillFeedback = false;
    float mFeedbackWidth = 0.0f;
    float mFeedbackX0 = 0.0f;
    float mFeedbackX1 = 0.0f;
    juce::Colour mFeedbackColour;
    int mFeedbackType = 0; // 0 soft scanner, 1 hard scanner, 2 vertical bar
    bool mStereo = false;
    float mMarginBottom = 0.0f;
};

// Draws the curve from x, y pairs followed by 128 spare floats (see OpenGLGraphicalUtility::FillPath)
// in strips overlapping by the margin, then makes "common/Default" current again. Answers the strips
// drawn.
int DrawFunctionTrace(VelmoraContext& ioContext, const std::vector<float>& inVertices, int inCount, int inMargin,
                      juce::Rectangle<float> inBounds, const FunctionTraceLook& inLook);

} // namespace Velmora::JuceVelmoraLib
