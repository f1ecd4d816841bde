#pragma once
// The root of everything that can be the sender of an event.
#include <functional>
#include <initializer_list>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The keyboard and mouse buttons held down when an event happened.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle };

class TShiftState {
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShiftStateItem> Items)
    {
        for (TShiftStateItem Item : Items) Include(Item);
    }
    void Include(TShiftStateItem Item) noexcept { FBits |= 1u << Item; }
    bool Contains(TShiftStateItem Item) const noexcept { return (FBits >> Item) & 1u; }
    bool operator==(const TShiftState&) const = default;

private:
    unsigned FBits = 0;
};
