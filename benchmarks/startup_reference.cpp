// The yardstick for the command line's start: a program that links only Qt
// Core, starts a QCoreApplication and prints one number. bench_cli.py runs it
// beside Haugh; whatever Haugh takes beyond it is its own.

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    std::printf("%.2f\n", 86.0);
    return 0;
}
