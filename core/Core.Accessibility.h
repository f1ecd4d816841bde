#pragma once
// What a screen reader hears. Windows' own controls say their role and state themselves; this
// adds what they cannot know: names that tie a control to its row or to the product, and the
// accessible object of a static text that works as a link. Names and descriptions go through
// oleacc's dynamic annotation, which changes nothing on screen. oleacc is loaded only when
// assistive technology or an annotation first needs it, so a start-up without either pays nothing.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Core.Handles.h"

struct IAccPropServices;

namespace Accessibility {

// IAccessible's identifier. oleacc is loaded when first asked for, never linked, and its import
// library and the uuid library would both define it.
extern const IID AccessibleInterface;

// Annotations of window elements (their client object), cleared when the owner goes or a window
// is forgotten, so that oleacc keeps nothing of windows that no longer exist. Every call is a
// no-op where Windows has no annotation service; the answer says whether it was stored.
class TAnnotations {
public:
    TAnnotations();
    ~TAnnotations();
    TAnnotations(const TAnnotations&) = delete;
    TAnnotations& operator=(const TAnnotations&) = delete;

    bool SetName(HWND Window, const std::wstring& Name);
    bool SetDescription(HWND Window, const std::wstring& Description);
    // A picture: named, with the graphic role, so that it is no unnamed element.
    bool SetPicture(HWND Window, const std::wstring& Name);
    void Forget(HWND Window);

private:
    bool SetText(HWND Window, const GUID& Property, const std::wstring& Text);
    IAccPropServices* Services();

    TComPtr<IAccPropServices> FServices;
    bool FUnavailable = false;
    std::vector<HWND> FAnnotated;
};

// A control's text as a name: without the access-key ampersands, "&&" read as one.
std::wstring NameFromText(const std::wstring& Text);

// The answer to WM_GETOBJECT for a link: for its client object, an accessible object with the
// link role, the text as name and Open as default action, which calls Open; 0 for any other
// object, which the window's default handling answers then.
LRESULT AnswerLinkObject(HWND Window, WPARAM wParam, LPARAM lParam, const std::wstring& DefaultAction, std::function<void()> Open);

} // namespace Accessibility
