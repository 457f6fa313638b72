// A simulated balance for the end-to-end tests and the screenshots: it
// answers every request with a stable 62.75 g until it is ended with
// SIGTERM, which pulls its cable.
//   simulated_balance LINK PROTOCOL

#include "SimulatedBalance.h"

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    const std::optional<BalanceProtocol> protocol =
        argc == 3 ? BalanceProtocolNamed(QString::fromLocal8Bit(argv[2])) : std::nullopt;
    if (!protocol) {
        std::fprintf(stderr, "Aufruf: simulated_balance LINK mt-sics|sbi|and|ohaus\n");
        return 2;
    }
    // Blocked before the balance's thread starts, so that they reach sigwait.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    SimulatedBalance balance(QString::fromLocal8Bit(argv[1]), *protocol);
    balance.answer({BalanceLinesOf::protocol(*protocol).stable});
    int signal = 0;
    sigwait(&ending, &signal);
    return 0;
}
