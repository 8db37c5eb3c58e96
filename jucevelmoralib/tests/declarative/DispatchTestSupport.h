#pragma once

// A component whose slots of every common signature note each call as "name:slot(args)", the
// builder over fake parameters that the dispatch tests build actions with, and slot calls by name.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Velmora::Testing {

inline std::string Joined()
{
    return {};
}
template <class First, class... Rest> std::string Joined(const First& inFirst, const Rest&... inRest)
{
    std::ostringstream text;
    text << inFirst;
    ((text << "," << inRest), ...);
    return text.str();
}

class SlotRecorder : public DeclarativeUI::SmartComponent
{
public:
    SlotRecorder(std::vector<std::string>& ioLog, const std::string& inName) : SmartComponent(inName), mLog(ioLog)
    {
        using namespace DeclarativeUI;
        Add<>("V");
        Add<int>("I");
        Add<int, int>("II");
        Add<int, int, int>("III");
        Add<const std::string&>("S");
        Add<const std::string&, int>("SI");
        Add<double>("D");
        Add<double, double>("DD");
        Add<double, int>("DI");
        RegisterSignal<void(int)>("Changed", e_void_int, &changed);
        RegisterSignal<void()>("Pressed", e_void_void, &pressed);
    }

    boost::signals2::signal<void(int)> changed;
    boost::signals2::signal<void()> pressed;

private:
    template <class... Args> void Add(const std::string& inSlot)
    {
        RegisterSlot<void(Args...)>(
            inSlot, DeclarativeUI::SignalTypeOf<void(Args...)>,
            [this, inSlot](Args... inArgs)
            { mLog.push_back(getName().toStdString() + ":" + inSlot + "(" + Joined(inArgs...) + ")"); });
    }

    std::vector<std::string>& mLog;
};

// Calls a registered slot with the signature it was registered with.
template <class Signature, class... Args>
void CallSlot(DeclarativeUI::Slots& ioSlots, const std::string& inSlot, Args&&... inArgs)
{
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(ioSlots.GetSlot(inSlot, info)) << inSlot;
    boost::any_cast<std::function<Signature>>(info.value)(std::forward<Args>(inArgs)...);
}

// The emitter of a registered signal, null when the registry has none of that signature.
template <class Signature>
boost::signals2::signal<Signature>* SignalOf(DeclarativeUI::Signals& ioSignals, const std::string& inName)
{
    DeclarativeUI::SignalInfo info;
    if (!ioSignals.GetSignal(inName, info))
        return nullptr;
    return boost::any_cast<boost::signals2::signal<Signature>*>(info.value);
}

class DispatchFixture : public ActionFixture
{
protected:
    SlotRecorder& AddRecorder(const std::string& inName)
    {
        auto& recorder = *recorders.emplace_back(std::make_unique<SlotRecorder>(log, inName));
        builder.GetShared().GetComponents()[inName] = &recorder;
        return recorder;
    }

    void Build(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString("<actions>" + inXml + "</actions>"));
        builder.BuildActionsNode(*documents.back().GetFirstElement());
    }

    template <class T> T* Find(const std::string& inTitle)
    {
        const auto found = builder.GetShared().GetActions().find(inTitle);
        return found == builder.GetShared().GetActions().end() ? nullptr : dynamic_cast<T*>(found->second);
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;
    std::vector<std::unique_ptr<SlotRecorder>> recorders;
};

} // namespace Velmora::Testing
