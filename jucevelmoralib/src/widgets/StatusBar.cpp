#include "jucevelmoralib/src/widgets/StatusBar.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"
#include "jucevelmoralib/src/widgets/status/PollingStatusBars.h"

#include "basictools/CException.h"

#include <cstring>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/StatusBar.cpp"

namespace Velmora::JuceVelmoraLib {

IStatusBar::IStatusBar(const std::string& inName) : SmartComponent(inName)
{
    RegisterSlot("SetProgress", DeclarativeUI::e_void_double,
                 std::function<void(double)>(
                     [this](double inValue)
                     {
                         mProgress = inValue;
                         Start(&mProgress, true, "");
                     }));
}

IStatusBar::~IStatusBar()
{
    stopTimer(kHideTimer);
    stopTimer(kPollingTimer);
}

void IStatusBar::Stop()
{
    stopTimer(kHideTimer);
}

void IStatusBar::timerCallback(int inTimerId)
{
    if (inTimerId == kHideTimer)
        Stop();
}

void IStatusBar::PaintBackground(juce::Graphics& ioGraphics)
{
    // The fill of the drawable in use (hover and disabled forms included), gradients as they are.
    const ADrawable& drawable = *GetCurrentDrawable();
    drawable.GetBackground().Fill(ioGraphics, drawable.CreateShapePath());
}

// ---- StatusBar ----

StatusBar::~StatusBar() = default;

void StatusBar::Start(double* inProgress, bool inShowPercentage, const std::string& inStatus)
{
    stopTimer(kHideTimer);
    if (mBar != nullptr)
    {
        removeChildComponent(mBar.get());
        mBar.reset();
    }
    mBar = std::make_unique<juce::ProgressBar>(*inProgress);
    const juce::Colour foreground = GetForeground().GetColour();
    if (foreground != juce::Colour(0x00FFFFFFu))
        mBar->setColour(juce::ProgressBar::foregroundColourId, foreground);
    mShowsPercentage = inShowPercentage;
    mShownStatus = inShowPercentage ? std::string() : inStatus;
    if (!inShowPercentage)
        mBar->setTextToDisplay(ToJuceText(inStatus));
    mBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    addAndMakeVisible(*mBar);
}

void StatusBar::Stop()
{
    IStatusBar::Stop();
    if (mBar != nullptr)
    {
        removeChildComponent(mBar.get());
        mBar.reset();
    }
    if (mCloseOnHide)
        setVisible(false);
}

std::unique_ptr<IStatusBar> StatusBar::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared)
{
    return CreateAs<StatusBar>(inNode, inName, ioShared);
}

template <class T>
std::unique_ptr<IStatusBar> StatusBar::CreateAs(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    // "param" alone binds one parameter; "multiple_params" children give the list.
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty() && params.mParamId != DeclarativeUI::IViewControlled::kNoParamId)
        ids.push_back(params.mParamId);
    if (ids.empty())
        return std::make_unique<T>(inName);
    const WidgetAttributeReader reader(inNode, ioShared);
    const int32_t timeToHide = reader.Integer("time-to-hide", 1000);
    auto bar = std::make_unique<StatusBarControlled<T>>(inName, ioShared.GetParameterControllerGenerator(),
                                                                ids, timeToHide);
    bar->CheckParameters();
    bar->mCloseOnHide = reader.Flag("close-on-hide", false);
    bar->IViewControlled::InitFromXML(inNode, inName, ioShared, params, false);
    DeclarativeUI::RegisterParamTooltip(bar.get(), bar.get(), ioShared.mParamTooltipListener, params);
    return bar;
}

// ---- StatusBarControlled ----

template <class T>
StatusBarControlled<T>::StatusBarControlled(const std::string& inName,
                                            DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                            const std::vector<uint32_t>& inParamIds, int32_t inTimeToHide)
    : T(inName), IViewControlled(inGenerator, inParamIds, this), mTimeToHide(inTimeToHide)
{
}

template <class T>
void StatusBarControlled<T>::CheckParameters()
{
    // Thrown as the system's own exception, so that the builder keeps the text.
    mProgressParamId = GetParamIdFromIdx(0);
    if (GetParamController(mProgressParamId).IsDataParam())
        VELMORA_THROW_FILE("StatusBar first param should be a float (Progress)");
    if (GetParamSlots().size() == 2)
    {
        mStatusParamId = GetParamIdFromIdx(1);
        if (!GetParamController(mStatusParamId).IsDataParam())
            VELMORA_THROW_FILE("StatusBar first param should be data (Status)");
    }
}

template <class T>
void StatusBarControlled<T>::UpdateViewFromModel(uint32_t inParamId)
{
    // The "no parameter" id matches neither id (an unbound status id holds it too), but the bar
    // still shows what it holds.
    if (inParamId == mProgressParamId)
        this->mProgress = static_cast<double>(GetParamController(mProgressParamId).GetValue());
    else if (inParamId == mStatusParamId && mStatusParamId != kNoParamId)
        this->mStatus = DataParamText(GetParamController(mStatusParamId));
    if (!this->isVisible())
        return;
    const double v = this->mProgress;
    const bool inside = v > 0.0 && v < 1.0;
    const auto armHideTimer = [this]
    {
        if (!this->isTimerRunning(IStatusBar::kHideTimer))
        {
            this->repaint();
            this->startTimer(IStatusBar::kHideTimer, mTimeToHide);
        }
    };
    if (!this->mStatus.empty() && !inside)
    {
        this->Start(&this->mProgress, false, this->mStatus);
        if (v >= 1.0)
            armHideTimer();
    }
    else if (inside)
        this->Start(&this->mProgress, true, this->mStatus);
    else
        armHideTimer();
    this->repaint();
}

template class StatusBarControlled<StatusBar>;
template class StatusBarControlled<ProgressBar>;
template class StatusBarControlled<CircularStatusBar>;
template std::unique_ptr<IStatusBar> StatusBar::CreateAs<ProgressBar>(const rapidxml::xml_node<>&, const std::string&,
                                                                      DeclarativeUI::SShared&);
template std::unique_ptr<IStatusBar> StatusBar::CreateAs<CircularStatusBar>(const rapidxml::xml_node<>&,
                                                                            const std::string&, DeclarativeUI::SShared&);

} // namespace Velmora::JuceVelmoraLib
