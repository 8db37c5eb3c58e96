#pragma once

#include "Midi/Controllers/Sorvik3/SV3Message.h"
#include "Midi/Controllers/SysexScreen.h"

#include "basictools/CLog.h"

#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Velmora::WrapperLib {

// One line of an SV3 list page.
template <class T> struct SV3ListItem
{
    std::string mLabel;
    T mData{};
    std::optional<uint16_t> mIcon;
};

// A list page's state: a title and its lines, the cursor, and where the messages go.
template <class T> struct SV3ListState
{
    static constexpr size_t kPageLines = 7;

    std::string mTitle;
    std::optional<uint8_t> mTitleIcon;
    std::optional<uint16_t> mSideIcon;
    std::vector<SV3ListItem<T>> mItems;
    bool mRefreshEnabled = true;
    bool mAnyItemHasIcon = false;
    std::optional<size_t> mMarkedIndex;
    size_t mCursor = 0;
    std::function<void(const std::vector<uint8_t>&)> mSend;
    boost::signals2::signal<void(size_t, size_t)> mCursorMoved;

    // The end of the page for a cursor, before it is held to the list.
    static size_t WindowEnd(size_t inCursor) noexcept { return inCursor < 4 ? kPageLines : inCursor + 4; }
    // [begin, end) of the lines shown.
    static std::pair<size_t, size_t> VisibleWindow(size_t inCount, size_t inCursor) noexcept
    {
        const size_t end = std::min(WindowEnd(inCursor), inCount);
        return {end < kPageLines + 1 ? 0 : end - kPageLines, end};
    }

    // Each message is logged at debug level under its own name as it is made.
    std::vector<uint8_t> TitleMsg() const
    {
        VLOG_AT("controllers", CLog::kDebug, mTitle, "has side icon: ", mSideIcon ? 1 : 0);
        SV3::SV3Message message{static_cast<uint8_t>(mAnyItemHasIcon || mSideIcon ? 40 : 20), {}, {}};
        message.Set(0, SV3::Text{mTitle});
        if (mTitleIcon)
            message.Set(1, SV3::Byte{*mTitleIcon});
        message.Set(2, SV3::Value14{static_cast<uint16_t>(mItems.size())});
        return message.Encode();
    }
    // Line inLine added at the bottom of the page, and at its top.
    std::vector<uint8_t> AppendMsg(size_t inLine, std::optional<size_t> inCursor) const
    {
        VLOG_AT("controllers", CLog::kDebug, mItems[inLine].mLabel);
        return LineMsg(21, inLine, inCursor);
    }
    std::vector<uint8_t> PrependMsg(size_t inLine, std::optional<size_t> inCursor) const
    {
        VLOG_AT("controllers", CLog::kDebug, mItems[inLine].mLabel);
        return LineMsg(22, inLine, inCursor);
    }
    // 21 added at the bottom, 22 at the top.
    std::vector<uint8_t> LineMsg(uint8_t inType, size_t inLine, std::optional<size_t> inCursor) const
    {
        const SV3ListItem<T>& item = mItems[inLine];
        SV3::SV3Message message{inType, {}, {}};
        message.Set(0, SV3::Text{item.mLabel});
        if (const std::optional<uint16_t> icon = item.mIcon ? item.mIcon : mSideIcon)
            message.Set(1, SV3::Byte{static_cast<uint8_t>(*icon & 0xFF)});
        message.Set(2, SV3::Byte{static_cast<uint8_t>(mMarkedIndex && *mMarkedIndex == inLine ? 1 : 0)});
        if (inCursor)
            message.Set(3, SV3::Value14{static_cast<uint16_t>(*inCursor)});
        return message.Encode();
    }
    std::vector<uint8_t> ScrollMsg(size_t inCursor) const
    {
        VLOG_AT("controllers", CLog::kDebug, "");
        SV3::SV3Message message{21, {}, {}};
        return message.Set(3, SV3::Value14{static_cast<uint16_t>(inCursor)}).Encode();
    }

    void FullRefresh()
    {
        if (!mRefreshEnabled)
            return;
        const auto [begin, end] = VisibleWindow(mItems.size(), mCursor);
        VLOG_AT("controllers", CLog::kDebug, "Visible range [", begin, ", ", end, "[");
        mSend(TitleMsg());
        for (size_t i = begin; i < end; ++i)
            mSend(AppendMsg(i, mCursor));
    }

    void ScrollTo(size_t inOld, size_t inNew)
    {
        if (inOld == inNew)
            return;
        if ((inOld > inNew ? inOld - inNew : inNew - inOld) >= kPageLines)
        {
            FullRefresh();
            return;
        }
        // The page's ends held to the list: near its end, or in a list of one page, the page does
        // not move and only the cursor does.
        const size_t count = mItems.size();
        if (inNew > inOld)
        {
            const size_t oldEnd = std::min(WindowEnd(inOld), count);
            const size_t newEnd = std::min(WindowEnd(inNew), count);
            if (oldEnd >= newEnd)
            {
                mSend(ScrollMsg(inNew));
                return;
            }
            for (size_t line = oldEnd; line < newEnd; ++line)
                mSend(AppendMsg(line, line == oldEnd ? std::optional<size_t>(inNew) : std::nullopt));
            return;
        }
        // Raised to a page: the first page begins at line 0 however short the list is.
        const size_t oldE = std::max(std::min(WindowEnd(inOld), count), kPageLines);
        const size_t newE = std::max(std::min(WindowEnd(inNew), count), kPageLines);
        const size_t oldBegin = oldE - kPageLines;
        const size_t newBegin = newE - kPageLines;
        if (oldBegin <= newBegin || oldE == newE || oldBegin == 0)
        {
            mSend(ScrollMsg(inNew));
            return;
        }
        for (size_t line = oldBegin; line-- > newBegin;)
            mSend(PrependMsg(line, line == oldBegin - 1 ? std::optional<size_t>(inNew) : std::nullopt));
    }

    void AddItem(SV3ListItem<T> inItem)
    {
        if (inItem.mIcon)
            mAnyItemHasIcon = true;
        mItems.push_back(std::move(inItem));
        const auto [begin, end] = VisibleWindow(mItems.size(), mCursor);
        const size_t line = mItems.size() - 1;
        if (line >= begin && line < end && mRefreshEnabled)
            FullRefresh();
    }

    // Moves the cursor, scrolls and reports it.
    void MoveCursor(size_t inNew)
    {
        const size_t old = mCursor;
        mCursor = inNew;
        ScrollTo(old, inNew);
        mCursorMoved(old, inNew);
    }
};

// The SV3 list page: a title line and at most seven lines with a cursor the encoder moves; the
// release of the encoder selects the line. It keeps the display in step with as few messages as it
// can. Message thread.
template <class T> class SV3ListView : public SysexScreen
{
public:
    SV3ListView(const std::string& inName, std::string_view inTitle, const OutputHWManager& inManager)
        : SysexScreen(inName, inManager)
    {
        mList.mTitle = std::string(inTitle);
        mList.mSend = [this](const std::vector<uint8_t>& inBytes)
        {
            const std::vector<uint8_t> copy = inBytes;
            SendMessage(copy);
        };
        RegisterSignal("CloseRequested", DeclarativeUI::e_void_void, &CloseRequested);
        RegisterSlot<void(const std::string&)>("SetScreenTitle", DeclarativeUI::e_void_string,
                                               [this](const std::string& inText) { SetScreenTitle(inText); });
    }
    ~SV3ListView() override = default;

    // The slot "SetScreenTitle": the title line becomes the text.
    void SetScreenTitle(const std::string& inText)
    {
        mList.mTitle = inText;
        Display(false);
    }

    void DisplayImpl() override { mList.FullRefresh(); }
    void UpdateContent(bool /*inDisplay*/) override {}
    virtual bool SelectElement(size_t /*inIndex*/) { return false; }

    bool HandleControllerEvent(const ControllerEvent& inEvent) override
    {
        if (inEvent.kind == ControllerEvent::kEncoderTurn)
        {
            const size_t cursor = mList.mCursor;
            const int64_t steps = inEvent.steps;
            const size_t count = mList.mItems.size();
            size_t next = 0;
            if (steps < 0 && static_cast<int64_t>(cursor) < -steps)
            {
                if (cursor == 0)
                    return true;
                next = 0;
            }
            else if (count == 0)
                return true;
            else if (static_cast<int64_t>(cursor) + steps < static_cast<int64_t>(count))
            {
                if (steps == 0)
                    return true;
                next = static_cast<size_t>(static_cast<int64_t>(cursor) + steps);
            }
            else
            {
                if (cursor == count - 1)
                    return true;
                next = count - 1;
            }
            mList.MoveCursor(next);
            return true;
        }
        if (inEvent.kind == ControllerEvent::kEncoderPress)
        {
            if (!inEvent.pressed)
                SelectElement(mList.mCursor);
            return true;
        }
        return false;
    }

    SV3ListState<T>& GetList() noexcept { return mList; }
    const SV3ListState<T>& GetList() const noexcept { return mList; }

protected:
    SV3ListState<T> mList;
    // Registered for the description to connect; the view itself never emits it.
    boost::signals2::signal<void()> CloseRequested;
};

extern template class SV3ListView<std::monostate>;
extern template class SV3ListView<std::function<bool()>>;

} // namespace Velmora::WrapperLib
