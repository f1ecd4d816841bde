/*
 * Keeps accessibility annotations in two maps, one for texts and one for numbers, and serves them
 * through a static COM object that is also its own class factory. Building a recorder empties the
 * maps and registers that object for CLSID_AccPropServices; the setters it answers then fill the
 * maps, and the static readers look values up there. The maps belong to the process, not to a
 * recorder, so what was stored stays readable until the next one is built. They have no lock.
 */
#include "TestAnnotations.h"

#include <cstring>
#include <set>

namespace {

struct TKey {
    HWND Window;
    GUID Property;
    bool operator<(const TKey& Other) const
    {
        if (Window != Other.Window) return Window < Other.Window;
        // The byte order of two GUIDs means nothing in itself, but it is consistent, which is all
        // a map needs. A GUID has no padding that could make equal values differ.
        return memcmp(&Property, &Other.Property, sizeof(GUID)) < 0;
    }
};

std::map<TKey, std::wstring> Texts;
std::map<TKey, long> Numbers;

// Only the client object of a window, as the program annotates it.
bool IsClient(DWORD Object, DWORD Child) { return Object == static_cast<DWORD>(OBJID_CLIENT) && Child == CHILDID_SELF; }

class TService final : public IAccPropServices, public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override
    {
        // IUnknown is inherited twice, so the cast must name one branch. Using the same branch
        // each time keeps COM's rule that an object has a single identity pointer.
        if (Iid == IID_IUnknown || Iid == IID_IAccPropServices) *Object = static_cast<IAccPropServices*>(this);
        else if (Iid == IID_IClassFactory) *Object = static_cast<IClassFactory*>(this);
        else return *Object = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    // One object for the life of the process: counting is left to COM's own bookkeeping.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* Outer, REFIID Iid, void** Object) override
    {
        // Hands out this same object instead of a new one, so whatever clients store ends up in
        // the same two maps.
        return Outer ? CLASS_E_NOAGGREGATION : QueryInterface(Iid, Object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND Window, DWORD Object, DWORD Child, MSAAPROPID Property, LPCWSTR Text) override
    {
        // A null text is refused because a std::wstring cannot be assigned from it. An empty text
        // is stored and still counts as an annotation.
        if (!IsClient(Object, Child) || !Text) return E_INVALIDARG;
        Texts[{Window, Property}] = Text;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHwndProp(HWND Window, DWORD Object, DWORD Child, MSAAPROPID Property, VARIANT Value) override
    {
        if (!IsClient(Object, Child) || Value.vt != VT_I4) return E_INVALIDARG;
        Numbers[{Window, Property}] = Value.lVal;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND Window, DWORD Object, DWORD Child, const MSAAPROPID* Properties, int Count) override
    {
        if (!IsClient(Object, Child)) return E_INVALIDARG;
        for (int I = 0; I < Count; ++I) {
            // A property may sit in either map, so both are tried; erasing a key that is not there
            // does nothing.
            Texts.erase({Window, Properties[I]});
            Numbers.erase({Window, Properties[I]});
        }
        return S_OK;
    }

    // What the program never asks for.
    HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_NOTIMPL; }
};

TService Service;

} // namespace

TRecordedAnnotations::TRecordedAnnotations()
{
    Texts.clear();
    Numbers.clear();
    // S_FALSE, for a thread that already has COM started, also counts as success and also needs
    // its CoUninitialize. A failed call must not be balanced by one.
    FComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    CoRegisterClassObject(CLSID_AccPropServices, static_cast<IClassFactory*>(&Service), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &FCookie);
}

TRecordedAnnotations::~TRecordedAnnotations()
{
    // Revoking needs COM, so it comes before CoUninitialize.
    if (FCookie) CoRevokeClassObject(FCookie);
    if (FComStarted) CoUninitialize();
}

std::optional<std::wstring> TRecordedAnnotations::Text(HWND Window, const GUID& Property)
{
    const auto Found = Texts.find({Window, Property});
    return Found == Texts.end() ? std::nullopt : std::optional<std::wstring>(Found->second);
}

std::optional<long> TRecordedAnnotations::Role(HWND Window)
{
    const auto Found = Numbers.find({Window, PROPID_ACC_ROLE});
    return Found == Numbers.end() ? std::nullopt : std::optional<long>(Found->second);
}

size_t TRecordedAnnotations::AnnotatedWindows()
{
    // A set, because a window has one entry per property and can be in both maps: one with two
    // texts and a role counts once.
    std::set<HWND> Windows;
    for (const auto& [Key, Text] : Texts) Windows.insert(Key.Window);
    for (const auto& [Key, Number] : Numbers) Windows.insert(Key.Window);
    return Windows.size();
}
