#pragma once

// The program itself, run by a test as a lab's script would: no display,
// the German locale, and as another user where a uid is given (through
// setpriv, so only as root). The test target defines HAUGH_PROGRAM.

#include <QProcess>
#include <QStringList>

#include <sys/types.h>

struct ProgramRun {
    int exitCode = -1; // -1: crashed or did not finish
    QString out;
    QString err;
};

inline ProgramRun RunHaugh(QStringList arguments, const QString &home, uid_t user = 0)
{
    QString program = QStringLiteral(HAUGH_PROGRAM);
    if (user != 0) {
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return ProgramRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                      QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
}
