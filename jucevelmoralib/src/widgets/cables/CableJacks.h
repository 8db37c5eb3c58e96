#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {

class IParameterControllerGenerator;
class SShared;

// An input jack of a patch bay: the parameter whose item chooses the output plugged in, the item
// that means "nothing" and the one that restores the default connection (-1 when absent). The
// cable manager owns all behaviour.
class CableInput : public SmartComponent
{
public:
    CableInput(const std::string& inName, uint32_t inParamId, int inNoneIndex, int inBypassIndex);
    ~CableInput() override = default;

    uint32_t mParamId;
    int mNoneIndex;
    int mBypassIndex;
};

// An output jack: the item of the manager's first parameter it stands for, and its cables' colour.
class CableOutput : public SmartComponent
{
public:
    CableOutput(const std::string& inName, std::string inTarget, juce::Colour inCableColour);
    ~CableOutput() override = default;

    std::string mTarget;
    juce::Colour mCableColour;
};

// A jack that counts its cables, limits them and draws a highlight ring.
class IStackableCableIO
{
public:
    virtual int AddCable() = 0;
    virtual void RemoveCable() = 0;
    virtual bool CanAcceptCable() const = 0;
    virtual int GetNbCables() const = 0;

    bool mHighlighted = false;
    bool mHovered = false;

protected:
    ~IStackableCableIO() = default;
    // The ring: two thirds of the smaller side, centred; thicker and lighter when hovered.
    void PaintRing(juce::Graphics& ioGraphics, const juce::Component& inJack, juce::Colour inColour) const;
};

class StackableCableInput : public CableInput, public IStackableCableIO
{
public:
    StackableCableInput(const std::string& inName, uint32_t inParamId, uint32_t inSecondParamId, int inNoneIndex,
                        int inBypassIndex);

    int AddCable() override;
    bool CanAcceptCable() const override { return mFree; }
    void RemoveCable() override { mFree = true; }
    int GetNbCables() const override { return mFree ? 0 : 1; }
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    bool mFree = true;
    uint32_t mSecondParamId;
    juce::Colour mHighlightColour = juce::Colour::fromHSV(0.0f, 1.0f, 1.0f, 153.0f / 255.0f);
};

class StackableCableOutput : public CableOutput, public IStackableCableIO
{
public:
    StackableCableOutput(const std::string& inName, std::string inTarget, int inStackMax);

    int AddCable() override { return mNbCables++; }
    bool CanAcceptCable() const override { return mNbCables < mStackMax; }
    int GetNbCables() const override { return mNbCables; }
    // Never below no cable: a stray removal must not make room for more than the maximum.
    void RemoveCable() override { mNbCables = std::max(mNbCables - 1, 0); }
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    int mNbCables = 0;
    int mStackMax;
    juce::Colour mHighlightColour = juce::Colour::fromHSV(0.36f, 1.0f, 1.0f, 153.0f / 255.0f);
};

// The builder's creators for "cableinput", "stackable_cableinput", "cableoutput" and
// "stackable_cableoutput"; null for any other tag.
std::unique_ptr<SmartComponent> CreateCableJack(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
