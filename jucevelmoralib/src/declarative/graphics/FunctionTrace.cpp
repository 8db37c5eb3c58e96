#include "jucevelmoralib/src/declarative/graphics/FunctionTrace.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"

namespace Velmora::JuceVelmoraLib {

int DrawFunctionTrace(VelmoraContext& ioContext, const std::vector<float>& inVertices, int inCount, int inMargin,
                      juce::Rectangle<float> inBounds, const FunctionTraceLook& inLook)
{
    static constexpr const char* kProgram = "common/FunctionTracer";
    LoadOpenGLShaderProgram(ioContext, kProgram);
    const auto& gl = GL();
    const int strips = OpenGLGraphicalUtility::FillPath(
        inVertices, inCount, inMargin, inBounds,
        [&](unsigned int inProgram)
        {
            const auto uniform = [&](const char* inName) { return gl.GetUniformLocation(inProgram, inName); };
            const auto colour4 = [&](const char* inName, juce::Colour inColour)
            {
                gl.Uniform4f(uniform(inName), inColour.getFloatRed(), inColour.getFloatGreen(),
                             inColour.getFloatBlue(), inColour.getFloatAlpha());
            };
            const auto flag = [&](const char* inName, bool inOn) { gl.Uniform1i(uniform(inName), inOn ? 1 : 0); };
            gl.Uniform1f(uniform("time"), inLook.mTime);
            flag("looped", inLook.mLooped);
            gl.Uniform1f(uniform("thickness"), inLook.mThickness);
            gl.Uniform1f(uniform("glow_size"), inLook.mGlowSize);
            flag("fill_under_curve", inLook.mFillUnderCurve);
            flag("alpha_fill", inLook.mAlphaFill);
            flag("bipolar", inLook.mBipolar);
            colour4("color", inLook.mColour);
            flag("curve_feedback", inLook.mCurveFeedback);
            flag("fill_feedback", inLook.mFillFeedback);
            gl.Uniform1f(uniform("feedback_width"), inLook.mFeedbackWidth);
            gl.Uniform1f(uniform("feedback_x0"), inLook.mFeedbackX0);
            gl.Uniform1f(uniform("feedback_x1"), inLook.mFeedbackX1);
            colour4("feedback_color", inLook.mFeedbackColour);
            gl.Uniform1i(uniform("feedback_type"), inLook.mFeedbackType);
            flag("stereo", inLook.mStereo);
            gl.Uniform1f(uniform("margin_bottom"), inLook.mMarginBottom);
        },
        GetShaderProgramId(ioContext, kProgram));
    LoadOpenGLShaderProgram(ioContext, "common/Default");
    return strips;
}

} // namespace Velmora::JuceVelmoraLib
