// The part that serves the windows: their start-up and shutdown. Loaded by
// the front (main.cpp) with the call's arguments, which are meant for them.
//
// The application object loads the decimal separator, translations and fonts;
// then the calculator window is created first, so that it is the main window,
// and the table window second, hidden. The calculator window is shown in the
// requested mode and the event loop runs until it is closed. The windows are
// destroyed in reverse order of creation, the table window first.
//
// With --series the series window opens alone; the calculator and table
// windows are made only when it first asks for one of them.

#include "CommandLine.h"
#include "HaughApplication.h"
#include "program/ShowMode.h"
#include "Unit1.h"
#include "Unit2.h"
#include "ErrorHandler.h"
#include "HaughError.h"
#include "ProgramParts.h"
#include "SeriesWindow.h"
#include "ServerAddress.h"

#include <QFileInfo>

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

// The calculator and the table window, made together on first use.
class OtherWindows {
public:
    OtherWindows() = default;
    OtherWindows(const OtherWindows &) = delete;
    OtherWindows &operator=(const OtherWindows &) = delete;
    ~OtherWindows()
    {
        Form2 = nullptr;
        Form1 = nullptr;
        m_form2.reset();
        m_form1.reset();
    }

    TForm1 &calculator()
    {
        made();
        return *m_form1;
    }
    TForm2 &table()
    {
        made();
        return *m_form2;
    }

private:
    void made()
    {
        if (m_form1)
            return;
        m_form1 = std::make_unique<TForm1>();
        Form1 = m_form1.get();
        m_form2 = std::make_unique<TForm2>();
        Form2 = m_form2.get();
        QObject::connect(m_form1.get(), &TForm1::tableRequested, m_form2.get(), &TForm2::showOverOthers);
    }

    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
};

int runSeriesWindow(const QStringList &arguments)
{
    OtherWindows others;
    std::unique_ptr<SeriesWindow> series;
    const std::optional<QString> database = DatabaseArgument(arguments);
    // Without --database, the one open last, as long as it is still there;
    // one that cannot be opened any more says why, and the default opens.
    if (!database) {
        for (const QString &last : SeriesWindow::recentDatabases().mid(0, 1)) {
            if (!IsServerAddress(last) && !QFileInfo::exists(last))
                continue;
            try {
                series = std::make_unique<SeriesWindow>(
                    std::make_unique<SeriesStore>(last, SeriesStore::Missing::Refuse, SeriesStore::Check::Meanwhile));
            } catch (const EHaughError &failure) {
                HandleException(failure.message());
            }
        }
    }
    try {
        if (!series)
            series = std::make_unique<SeriesWindow>(std::make_unique<SeriesStore>(
                database ? *database : SeriesStore::defaultPathWithFolder(), SeriesStore::Missing::Create,
                SeriesStore::Check::Meanwhile));
    } catch (const EHaughError &failure) {
        HandleException(failure.message());
        return 1;
    }
    QObject::connect(series.get(), &SeriesWindow::calculatorRequested, series.get(), [&others] {
        TForm1 &calculator = others.calculator();
        calculator.show();
        calculator.raise();
        calculator.activateWindow();
    });
    QObject::connect(series.get(), &SeriesWindow::tableRequested, series.get(),
                     [&others] { others.table().showOverOthers(); });
    series->show();
    HaughApplication::exec();
    series.reset();
    return 0;
}

} // namespace

int HaughWindowsPart(int argc, char **argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    HaughApplication application(argc, argv);
    qInstallMessageHandler(previous);

    const QStringList arguments = HaughApplication::arguments();
    if (arguments.contains(QStringLiteral("--series")) || arguments.contains(QStringLiteral("-series")))
        return runSeriesWindow(arguments);

    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    QObject::connect(&form1, &TForm1::tableRequested, &form2, &TForm2::showOverOthers);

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
