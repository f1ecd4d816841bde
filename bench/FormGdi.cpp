// The live GDI objects of the main form, counted inside its process (Wine's GetGuiResources
// always answers 0): after start-up, and again after TOGGLES switch toggles with their icon
// rebuilds and as many changes of the icon style.
//   form_gdi.exe [TOGGLES]   prints "gdi_objects_start N", "gdi_objects_after N"
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "MainUnit.h"
#include "TestSupport.h"

int wmain(int Count, wchar_t** Arguments)
{
    const int Toggles = Count > 1 ? _wtoi(Arguments[1]) : 10000;
    const TProgramModules Modules;
    {
        auto Form = NewForm<TSolvaneForm>();
        PumpMessages();
        std::printf("gdi_objects_start %d\n", CountGdiObjects());
        TMenuItem* Styles[] = {&Form->TrayMenuIconStyleOld, &Form->TrayMenuIconStyleWin8, &Form->TrayMenuIconStyleWin10};
        for (int I = 0; I < Toggles; ++I) {
            // The system's broadcast of the change reaches this thread's own window at once.
            SendMessageW(Form->CheckBoxBackground.Handle(), BM_CLICK, 0, 0);
            Styles[I % 3]->Click();
            if (I % 100 == 0) PumpMessages();
        }
        PumpMessages();
        std::printf("gdi_objects_after %d\ngdi_toggles %d\n", CountGdiObjects(), Toggles);
    }
    return 0;
}
