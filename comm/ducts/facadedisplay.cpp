// The dump lines both facade pipes print.
#include "comm/ducts/facadedisplay.h"

#include "comm/ducts/zmxpipe.h"

// Writes the mode and protocol as constant names to the caller's stream, then lets the carried
// pipe print itself through its own display, so a facade's dump contains that of the pipe inside
// it.
void ZMXDisplayFacadePipeMode(std::ostream& out, uint32_t pipeMode) {
    switch (pipeMode) {
    case PIPE_BLOCKING_MODE: out << "PIPE_BLOCKING_MODE"; break;
    case PIPE_NON_BLOCKING_MODE: out << "PIPE_NON_BLOCKING_MODE"; break;
    case PIPE_TIMEOUT_MODE: out << "PIPE_TIMEOUT_MODE"; break;
    default: out << "Invalid Mode!"; break;
    }
    out << "\n";
}

void ZMXDisplayFacadeProtocol(std::ostream& out, uint32_t protocol, ZMXAbstractCommPipe* inner) {
    out << "mulCommProtocol                : ";
    switch (protocol) {
    case PIPE_NULL_PROTOCOL: out << "PIPE_NULL_PROTOCOL"; break;
    case PIPE_OS2_NPIPE_PROTOCOL: out << "PIPE_OS2_NPIPE_PROTOCOL"; break;
    case PIPE_OS2_IBM_TCPIP_PROTOCOL: out << "PIPE_OS2_IBM_TCPIP_PROTOCOL"; break;
    case PIPE_WIN31_WINSOCK_PROTOCOL: out << "PIPE_WIN31_WINSOCK_PROTOCOL"; break;
    default: out << "Invalid Pipe Protocol"; break;
    }
    out << "\n";
    out << "mpCommPipe                     : ";
    // No line break is added after display, so the line ends here only if the inner pipe ends it.
    if (inner) inner->display(out);
    else out << "NULL Pipe Pointer\n";
}
