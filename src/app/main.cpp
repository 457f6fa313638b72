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
#include "ErrorHandler.h"
#include "HaughError.h"
#include "SeriesWindow.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// While the windows' platform starts, a display that is named but does not
// answer ends the program with one line of ours instead of Qt's abort, and
// Qt's own notes about it stay out.
void tell(const QString &text)
{
    const QByteArray line = (text + u'\n').toUtf8();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
}

void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        tell(NoDisplayText());
        std::_Exit(1);
    }
    if (!QByteArrayView(context.category ? context.category : "").startsWith("qt.qpa"))
        tell(qFormatLogMessage(type, context, message));
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> done = RunCommandLine(argc, argv))
        return *done;

    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    HaughApplication application(argc, argv);
    qInstallMessageHandler(previous);

    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    QObject::connect(&form1, &TForm1::tableRequested, &form2, &TForm2::showOverOthers);

    // "--series": the series window first, which can open the other two.
    const QStringList arguments = HaughApplication::arguments();
    std::unique_ptr<SeriesWindow> series;
    if (arguments.contains(QStringLiteral("--series")) || arguments.contains(QStringLiteral("-series"))) {
        try {
            series = std::make_unique<SeriesWindow>(std::make_unique<SeriesStore>(DatabaseArgument(arguments)));
        } catch (const EHaughError &failure) {
            HandleException(failure.message());
            return 1;
        }
        QObject::connect(series.get(), &SeriesWindow::calculatorRequested, &form1, [&form1] {
            form1.show();
            form1.raise();
            form1.activateWindow();
        });
        QObject::connect(series.get(), &SeriesWindow::tableRequested, &form2, &TForm2::showOverOthers);
        series->show();
        HaughApplication::exec();
        series.reset();
        Form2 = nullptr;
        Form1 = nullptr;
        return 0;
    }

    switch (RequestedShowMode(arguments)) {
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
