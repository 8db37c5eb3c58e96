#pragma once

// Compositions whose features meet in one chain, built over the bar and knob views from the
// matrix element (every title a feature looks for) or from small elements of their own.

#include "jucevelmoralib/tests/widgets/SliderMatrixElements.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/src/declarative/ModulationManagerDest.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::Testing {

class SliderInterplay : public SliderFixture
{
protected:
    SliderInterplay() : mElements(Root(), generator) {}

    // The matrix element of a (view, type) pair with extra attributes and children.
    std::unique_ptr<DeclarativeUI::ISlider> Matrix(const std::string& inView, const std::string& inType,
                                                   const std::string& inAttributes = {},
                                                   const std::string& inChildren = {})
    {
        std::string element = MatrixElement(inView, inType, inAttributes);
        element.insert(element.rfind("</slider>"), inChildren);
        return Build(element);
    }

    // The matrix element's text with extra attributes.
    std::string MatrixElement(const std::string& inView, const std::string& inType,
                              const std::string& inAttributes = {}) const
    {
        std::string element = mElements.Element(inView, inType);
        element.insert(element.find(' '), " " + inAttributes + " ");
        return element;
    }

    // A small element of one view: "<view param="1" type=... attributes>children</view>", with a
    // handle size for the fader tags.
    std::unique_ptr<DeclarativeUI::ISlider> Small(const std::string& inView, const std::string& inType,
                                                  const std::string& inAttributes = {},
                                                  const std::string& inChildren = {})
    {
        return Build("<" + inView + " param=\"1\" type=\"" + inType + "\" fader-size=\"10\" " + inAttributes + ">" +
                     inChildren + "</" + inView + ">");
    }

    static void SetAssigning(DeclarativeUI::ISlider& ioSlider, bool inOn)
    {
        auto* destination = dynamic_cast<DeclarativeUI::ModulationManagerDest*>(&ioSlider);
        ASSERT_NE(destination, nullptr);
        destination->SetAssigning(inOn);
    }

    // A knob with a visible centre and the pointer over it (the view's gate closes there).
    static void PointAtCentre(DeclarativeUI::ISlider& ioKnob)
    {
        auto& knob = dynamic_cast<DeclarativeUI::SoftKnob&>(ioKnob);
        ASSERT_TRUE(knob.mCenterColoursSet);
        knob.mPointerZone = DeclarativeUI::SoftKnob::PointerZone::Center;
    }

    // The parameters whose gesture began, in order ("begin N" entries).
    std::vector<std::string> Begun() const
    {
        std::vector<std::string> begun;
        for (const auto& gesture : generator.mGestures)
            if (gesture.rfind("begin ", 0) == 0)
                begun.push_back(gesture.substr(6));
        return begun;
    }

    std::filesystem::path mRoot;

private:
    std::filesystem::path Root()
    {
        mRoot = std::filesystem::canonical(mTemp.Path());
        Resources::GetInstance().AddNewResourcesPath(mRoot.string());
        return mRoot;
    }

    TempFolder mTemp;
    SliderMatrixElements mElements;
};

// The release order of a composition's parts, as test builds of its features and its view write it
// when they go.
inline std::vector<std::string>& ReleaseLog()
{
    static std::vector<std::string> log;
    return log;
}

template <class Feature> class Released : public Feature
{
protected:
    ~Released() { ReleaseLog().emplace_back(DeclarativeUI::kSliderFeatureName<Feature>); }
};

template <class View> class ReleasedView : public View
{
public:
    using View::View;
    ~ReleasedView() override { ReleaseLog().emplace_back(View::kViewName); }
};

} // namespace Velmora::Testing
