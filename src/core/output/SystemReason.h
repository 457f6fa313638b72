#pragma once

#include <QString>

// The system's reason for a failure, in German whatever the user's language:
// the interface is German, and a reason in another language inside a German
// message reads as a second, foreign failure. The common reasons are worded
// as the German C library words them, so that they read as the system's
// own tools say them on a German desktop; a rare one is named by its
// symbol ("Systemfehler EPROTO").
QString SystemReason(int error);
