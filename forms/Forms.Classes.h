#pragma once
// The root of everything that can be the sender of an event.
#include <functional>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
