#pragma once

#include "HaughError.h"

#include <QString>

#include <exception>

// The general error handler: every failure that escapes an event handler
// ends up here and is shown in a modal critical message box captioned with
// the application title; then the program goes on with the next event.

void HandleException(const QString &message);
void HandleException(const std::exception &failure);

// Wraps an event handler so that no exception crosses Qt's code: a failure
// ends the handler where it happened and is shown by HandleException.
template <typename Handler>
auto Guarded(Handler handler)
{
    return [handler]() noexcept {
        try {
            handler();
        } catch (const std::exception &failure) {
            HandleException(failure);
        } catch (...) {
            HandleException(EHaughError::unknown());
        }
    };
}
