// Start-up and shutdown.
//
// Arguments that ask for work from the command line (CommandLine.h) are
// served without any window; all others start the windows.
//
// The application object loads the decimal separator, translations and fonts;
// then the calculator window is created first, so that it is the main window,
// and the table window second, hidden. The calculator window is shown in the
// requested mode and the event loop runs until it is closed. The windows are
// destroyed in reverse order of creation, the table window first.

#include "CommandLine.h"
#include "HaughApplication.h"
#include "ShowMode.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char **argv)
{
    if (const std::optional<int> done = RunCommandLine(argc, argv))
        return *done;

    HaughApplication application(argc, argv);

    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;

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
    Form2 = nullptr;
    Form1 = nullptr;
    return 0;
}
