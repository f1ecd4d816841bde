#pragma once
// The application object: a COM apartment for the user-interface thread, the main form and the
// message loop.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>

class TForm;

// Every report of an error goes through this call (default: MessageBoxW), so tests can read them.
using TApplicationMessageBox = int(WINAPI*)(HWND Owner, LPCWSTR Text, LPCWSTR Caption, UINT Type);
inline TApplicationMessageBox ApplicationMessageBoxCall = &MessageBoxW;

class TApplication {
public:
    TApplication() = delete;

    // Module initialisation and finalisation; finalisation destroys the main form.
    static void InitializeModule() noexcept;
    static void FinalizeModule() noexcept;

    static void SetTitle(const std::wstring& Value);
    static void SetShowMainForm(bool Value) noexcept;
    static bool MainFormOnTaskBar() noexcept;
    static void SetMainFormOnTaskBar(bool Value) noexcept;

    // The first form created becomes the main form and is owned by the application.
    template <class TFormClass>
    static TFormClass& CreateForm()
    {
        auto Form = std::make_unique<TFormClass>();
        TFormClass& Result = *Form;
        AdoptForm(std::move(Form));
        Result.AfterConstruction();
        return Result;
    }
    static TForm* MainForm() noexcept;
    // Destroys every form while the modules they use still live; finalisation does it otherwise.
    static void DestroyForms() noexcept;

    // Runs the message loop until Terminate; returns the code given to the quit message.
    static int Run() noexcept;
    // Waits for the object while this thread's messages keep flowing, as the loop would handle
    // them; true when it was signalled. A quit message that arrives meanwhile is kept for the loop.
    static bool WaitProcessingMessages(HANDLE Object) noexcept;
    // Ends the message loop, also from inside an open menu, which it closes.
    static void Terminate() noexcept;
    static bool Terminated() noexcept;
    // Takes every Msg posted to Wnd out of this thread's queue, and nothing else: whatever else
    // Windows hands out on the way (a quit request, whatever the filter says) goes where the loop
    // would have sent it.
    static void DiscardPosted(HWND Wnd, UINT Msg) noexcept;

    // The report of an error that nothing else caught: a message box titled with the application title.
    static void ShowException(const std::exception& Error) noexcept;
    // The same report of a failure the program noticed itself, in the user's language.
    static void ShowError(const std::wstring& Text) noexcept;
    // Called inside a catch block where a message from Windows entered the program: reports the
    // error being handled and lets the program go on. A storm of failing messages gives one
    // report: none while a report is open, and the same text not again within RepeatQuietMs of
    // the last one's closing.
    static void HandleException() noexcept;
    static constexpr DWORD RepeatQuietMs = 10000;

private:
    static void AdoptForm(std::unique_ptr<TForm> Form);
    static void DispatchOne(MSG& Msg) noexcept;
};
