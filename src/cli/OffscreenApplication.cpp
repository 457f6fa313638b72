#include "OffscreenApplication.h"

namespace {

// Chosen before the application starts, which reads it.
int &offscreen(int &argc)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

} // namespace

OffscreenApplication::OffscreenApplication(char *program)
    : m_argv{program, nullptr}, m_application(offscreen(m_argc), m_argv)
{
}
