// Test programs for 32-bit PowerPC run under qemu-ppc. The C library's mathematics saves and sets the rounding
// mode with the newer forms of "move from FPSCR" (mffscrni and its kin), which older processors execute as a
// plain mffs by design; qemu-ppc instead raises an illegal instruction for them. This handler does what those
// processors do, so the tests see the target's real behaviour.
#if defined(__powerpc__) && !defined(__powerpc64__)

#include <signal.h>
#include <string.h>
#include <ucontext.h>

namespace
{

void moveFromStatus(int, siginfo_t*, void* context)
{
    mcontext_t* machine = static_cast<ucontext_t*>(context)->uc_mcontext.uc_regs;
    const unsigned instruction = *reinterpret_cast<const unsigned*>(machine->gregs[PT_NIP]);
    const bool mffsFamily = (instruction >> 26) == 63 && ((instruction >> 1) & 0x3FF) == 583;
    if (!mffsFamily)
    {
        signal(SIGILL, SIG_DFL); // a real illegal instruction: let it end the program
        return;
    }
    machine->fpregs.fpregs[(instruction >> 21) & 31] = machine->fpregs.fpscr;
    machine->gregs[PT_NIP] += 4;
}

const bool installed = []
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = moveFromStatus;
    action.sa_flags = SA_SIGINFO;
    return sigaction(SIGILL, &action, nullptr) == 0;
}();

} // namespace

#endif
