// The dump lines both facade pipes print: their pipe mode and their protocol with the pipe they
// carry. Shared so the two facades' dumps stay alike.
#pragma once

#include <cstdint>
#include <ostream>

class ZMXAbstractCommPipe;

void ZMXDisplayFacadePipeMode(std::ostream& out, uint32_t pipeMode);
void ZMXDisplayFacadeProtocol(std::ostream& out, uint32_t protocol, ZMXAbstractCommPipe* inner);
