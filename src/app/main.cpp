// Start-up and shutdown.
//
// The application object loads the decimal separator, translations and fonts;
// then the calculator window is created first, so that it is the main window,
// shown in the requested mode, and the event loop runs until it is closed.
// Windows are destroyed in reverse order of creation when main returns.

#include "HaughApplication.h"
#include "ShowMode.h"
#include "Unit1.h"

int main(int argc, char **argv)
{
    HaughApplication application(argc, argv);

    TForm1 form1;
    Form1 = &form1;

    switch (RequestedShowMode(HaughApplication::arguments())) {
    case ShowMode::Minimized:
        form1.showMinimized();
        break;
    case ShowMode::Maximized:
        form1.showMaximized();
        break;
    case ShowMode::Normal:
        form1.show();
        break;
    }

    HaughApplication::exec();
    Form1 = nullptr;
    return 0;
}
