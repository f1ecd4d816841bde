/*
 * Serves assistive technology on two separate paths. For WM_GETOBJECT, AnswerLinkObject wraps the
 * window's standard client object in a TLinkObject and hands it to oleacc; from then on the
 * wrapper lives by its reference count, answering as a link itself and forwarding position and
 * surroundings. For annotations, TAnnotations creates the service on first use and records the
 * windows that took a text. Forget clears by that record, and the destructor empties it through
 * Forget.
 */
#include "Core.Accessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <utility>

#include "Core.Handles.h"
#include "Core.Libraries.h"

namespace Accessibility {

const IID AccessibleInterface{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

namespace {

using TCreateStdAccessibleObject = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using TLresultFromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);

// The buffer has room for the terminator and is then cut to the count actually copied: "Open"
// gives a length of 4, a buffer of 5 and a result of 4 characters. No text or a failed read gives
// an empty string.
std::wstring WindowText(HWND Window)
{
    std::wstring Text(static_cast<size_t>(std::max(GetWindowTextLengthW(Window), 0)) + 1, L'\0');
    Text.resize(static_cast<size_t>(std::max(GetWindowTextW(Window, Text.data(), static_cast<int>(Text.size())), 0)));
    return Text;
}

// The caller owns the BSTR and frees it. An empty text still gives an allocated, empty string and
// S_OK.
HRESULT ReturnString(const std::wstring& Text, BSTR* Result)
{
    if (!Result) return E_POINTER;
    *Result = SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
    return *Result ? S_OK : E_OUTOFMEMORY;
}

bool IsSelf(const VARIANT& Child) { return Child.vt == VT_I4 && Child.lVal == CHILDID_SELF; }

// The link's client object: the standard object of its window answers where and what it is;
// the role, name, state and default action are a link's.
class TLinkObject final : public IAccessible {
public:
    TLinkObject(HWND Window, IAccessible* Standard, std::wstring DefaultAction, std::function<void()> Open)
        : FWindow(Window), FStandard(Standard), FDefaultAction(std::move(DefaultAction)), FOpen(std::move(Open))
    {
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override
    {
        if (!Object) return E_POINTER;
        if (Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == AccessibleInterface) {
            *Object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FReferences)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local, because after the delete the member may not be read for
        // the return value.
        const LONG Left = InterlockedDecrement(&FReferences);
        if (Left == 0) delete this;
        return static_cast<ULONG>(Left);
    }

    // IDispatch: the object is used through its interface only, as oleacc's own are.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override
    {
        if (!Count) return E_POINTER;
        *Count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // IAccessible: the link's own answers.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override
    {
        if (!IsSelf(Child)) return E_INVALIDARG;
        return ReturnString(NameFromText(WindowText(FWindow)), Name);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override
    {
        if (!IsSelf(Child)) return E_INVALIDARG;
        if (!Role) return E_POINTER;
        Role->vt = VT_I4;
        Role->lVal = ROLE_SYSTEM_LINK;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override
    {
        if (!IsSelf(Child)) return E_INVALIDARG;
        if (!State) return E_POINTER;
        // The standard object supplies the base state and the link's bits are added to it. An
        // enabled link with a base of 0 ends as 0x500000: linked 0x400000 plus focusable 0x100000.
        const HRESULT Result = FStandard.Get()->get_accState(Child, State);
        if (FAILED(Result) || State->vt != VT_I4) return Result;
        State->lVal |= STATE_SYSTEM_LINKED;
        if (IsWindowEnabled(FWindow)) State->lVal |= STATE_SYSTEM_FOCUSABLE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override
    {
        if (!IsSelf(Child)) return E_INVALIDARG;
        return ReturnString(FDefaultAction, Action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override
    {
        if (!IsSelf(Child)) return E_INVALIDARG;
        if (!IsWindowEnabled(FWindow)) return DISP_E_MEMBERNOTFOUND;
        // Open runs inside this call, so the answer waits until it returns; an empty function is
        // skipped, as calling it would throw.
        if (FOpen) FOpen();
        return S_OK;
    }

    // IAccessible: where the link is and what surrounds it, as its window says.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override { return FStandard.Get()->get_accParent(Parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override { return FStandard.Get()->get_accChildCount(Count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override { return FStandard.Get()->get_accChild(Child, Object); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override { return FStandard.Get()->get_accValue(Child, Value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Text) override { return FStandard.Get()->get_accDescription(Child, Text); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override { return FStandard.Get()->get_accHelp(Child, Help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override
    {
        return FStandard.Get()->get_accHelpTopic(File, Child, Topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Keys) override
    {
        return FStandard.Get()->get_accKeyboardShortcut(Child, Keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focused) override { return FStandard.Get()->get_accFocus(Focused); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selected) override { return FStandard.Get()->get_accSelection(Selected); }
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override { return FStandard.Get()->accSelect(Flags, Child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height, VARIANT Child) override
    {
        return FStandard.Get()->accLocation(Left, Top, Width, Height, Child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override
    {
        return FStandard.Get()->accNavigate(Direction, Start, End);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override { return FStandard.Get()->accHitTest(X, Y, Child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~TLinkObject() = default;

    // Starts at one for the creator, which takes the pointer over without another AddRef.
    LONG FReferences = 1;
    HWND FWindow;
    // Takes over the reference that came with the pointer: whoever passes it to the constructor
    // must not release it.
    TComPtr<IAccessible> FStandard;
    std::wstring FDefaultAction;
    std::function<void()> FOpen;
};

} // namespace

std::wstring NameFromText(const std::wstring& Text)
{
    std::wstring Name;
    Name.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        // An ampersand is skipped and the character after it taken as it stands, so a second
        // ampersand survives: "&Save && Exit" becomes "Save & Exit". One at the very end has
        // nothing to mark and is dropped.
        if (Text[I] == L'&' && I + 1 < Text.size()) ++I;
        else if (Text[I] == L'&') break;
        Name += Text[I];
    }
    return Name;
}

LRESULT AnswerLinkObject(HWND Window, WPARAM wParam, LPARAM lParam, const std::wstring& DefaultAction, std::function<void()> Open)
{
    // The object id is in the low 32 bits: cast to LONG, 0xFFFFFFFC equals OBJID_CLIENT, -4,
    // whether or not the upper half of a 64-bit lParam is sign-extended.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
    const auto CreateStandard = SystemProc<TCreateStdAccessibleObject>(L"oleacc.dll", "CreateStdAccessibleObject");
    const auto Answer = SystemProc<TLresultFromObject>(L"oleacc.dll", "LresultFromObject");
    if (!CreateStandard || !Answer) return 0;
    IAccessible* Standard = nullptr;
    if (FAILED(CreateStandard(Window, OBJID_CLIENT, AccessibleInterface, reinterpret_cast<void**>(&Standard))) || !Standard) return 0;
    // LresultFromObject takes its own reference for the caller; ours goes at the end of the scope.
    const TComPtr<IAccessible> Link(new TLinkObject(Window, Standard, DefaultAction, std::move(Open)));
    const LRESULT Result = Answer(AccessibleInterface, wParam, Link.Get());
    // LresultFromObject reports failure as a negative error code, which must not reach the client
    // as an object reference; it becomes 0.
    return Result > 0 ? Result : 0;
}

// Defined here rather than in the header, where IAccPropServices is only declared: releasing the
// FServices member needs the full type.
TAnnotations::TAnnotations() = default;

// Forget removes one entry per pass, so the loop ends. The body runs before the members are
// destroyed, so the service is still there to clear with.
TAnnotations::~TAnnotations()
{
    while (!FAnnotated.empty()) Forget(FAnnotated.back());
}

// Creation is tried once: a failure sets FUnavailable and later calls return null without asking
// COM again. COM must therefore be initialized on the thread before the first annotation.
IAccPropServices* TAnnotations::Services()
{
    if (FServices || FUnavailable) return FServices.Get();
    void* Created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &Created)) || !Created)
        FUnavailable = true;
    else
        FServices.Reset(static_cast<IAccPropServices*>(Created));
    return FServices.Get();
}

bool TAnnotations::SetText(HWND Window, const GUID& Property, const std::wstring& Text)
{
    IAccPropServices* Annotator = Services();
    if (!Window || !Annotator) return false;
    if (FAILED(Annotator->SetHwndPropStr(Window, OBJID_CLIENT, CHILDID_SELF, Property, Text.c_str()))) return false;
    // A window is listed once, however many properties it gets, since Forget removes a single
    // entry.
    if (std::find(FAnnotated.begin(), FAnnotated.end(), Window) == FAnnotated.end()) FAnnotated.push_back(Window);
    return true;
}

bool TAnnotations::SetName(HWND Window, const std::wstring& Name) { return SetText(Window, PROPID_ACC_NAME, Name); }

bool TAnnotations::SetDescription(HWND Window, const std::wstring& Description)
{
    return SetText(Window, PROPID_ACC_DESCRIPTION, Description);
}

bool TAnnotations::SetPicture(HWND Window, const std::wstring& Name)
{
    if (!SetName(Window, Name)) return false;
    VARIANT Role{};
    Role.vt = VT_I4;
    Role.lVal = ROLE_SYSTEM_GRAPHIC;
    // FServices is set here, as SetName succeeded only through it. If the role fails the answer is
    // false, yet the name stays until Forget.
    return SUCCEEDED(FServices.Get()->SetHwndProp(Window, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_ROLE, Role));
}

void TAnnotations::Forget(HWND Window)
{
    const auto Found = std::find(FAnnotated.begin(), FAnnotated.end(), Window);
    // A listed window proves that the service exists; leaving here for others keeps a null
    // FServices from being used.
    if (Found == FAnnotated.end()) return;
    // Covers each property the setters can store, whether or not this window got it; a new kind of
    // annotation must be added here, or it would outlive Forget.
    const MSAAPROPID Properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION, PROPID_ACC_ROLE};
    FServices.Get()->ClearHwndProps(Window, OBJID_CLIENT, CHILDID_SELF, Properties, static_cast<int>(std::size(Properties)));
    FAnnotated.erase(Found);
}

} // namespace Accessibility
