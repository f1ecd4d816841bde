#pragma once
// A stand-in for oleacc's annotation service (CLSID_AccPropServices), registered in this process
// for as long as it lives: Wine's own stores nothing, so the tests read here what the program
// told assistive technology, window by window.
#include <windows.h>
#include <oleacc.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

class TRecordedAnnotations {
public:
    TRecordedAnnotations();
    ~TRecordedAnnotations();
    TRecordedAnnotations(const TRecordedAnnotations&) = delete;
    TRecordedAnnotations& operator=(const TRecordedAnnotations&) = delete;

    // The text last stored for the window's client object, or nothing when none is (any more).
    static std::optional<std::wstring> Text(HWND Window, const GUID& Property);
    static std::optional<long> Role(HWND Window);
    // Windows that still have something stored.
    static size_t AnnotatedWindows();

private:
    bool FComStarted = false;
    DWORD FCookie = 0;
};
