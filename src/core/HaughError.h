#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one exception type of the program. Every failure the user can meet
// travels as an EHaughError up to the boundary of the event handler it
// happened in, where the general error handler shows its message. All the
// program's failure messages are made here, in German, without the full
// stop that showing them adds (ErrorBoxText).
class EHaughError : public std::exception {
public:
    explicit EHaughError(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The failures the program raises itself, with their German messages.
    static EHaughError invalidOperation(); // a number beyond what the operation takes
    static EHaughError overflow();         // a number too large for Extended
    static EHaughError divByZero();        // integer division by zero
    static EHaughError tableTooLarge();    // a table range with too many columns or rows
    static EHaughError unknown();          // a failure of no known kind

    // Printing.
    static EHaughError printerBusy();          // a job is open already
    static EHaughError noDefaultPrinter();     // the system has no default printer
    static EHaughError printerCannotTurn();    // the printer offers no device settings
    static EHaughError invalidPrinter();       // the printer cannot be opened for drawing
    static EHaughError pageNotFinished();      // a page the printer or a file did not take

    // The command line.
    // An input or output file, with the system's reason.
    static EHaughError cannotRead(const QString &path, const QString &reason);
    static EHaughError cannotWrite(const QString &path, const QString &reason);

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text a failure is shown with: the message with "." appended when its
// last character comes after "." in the character table.
QString ErrorBoxText(const QString &message);
