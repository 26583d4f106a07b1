// Semaphore operations, none of which exists on this platform.
#include "comm/bedrock/zmxsem.h"

// Answers 2 to every semaphore operation and creates, holds or waits for nothing. Callers must
// check the code, because request and wait return at once without giving any exclusion or signal.
static constexpr uint32_t kNotSupported = 2;

// Goes through the named form, so both forms give the same answer.
uint32_t ZMXMutexSemaphore::create() { return create(nullptr); }
uint32_t ZMXMutexSemaphore::close() { return kNotSupported; }
uint32_t ZMXMutexSemaphore::create(const char*) { return kNotSupported; }
uint32_t ZMXMutexSemaphore::release() { return kNotSupported; }
uint32_t ZMXMutexSemaphore::request(uint32_t) { return kNotSupported; }

uint32_t ZMXEventSemaphore::create() { return kNotSupported; }
uint32_t ZMXEventSemaphore::close() { return kNotSupported; }
uint32_t ZMXEventSemaphore::post() { return kNotSupported; }
uint32_t ZMXEventSemaphore::wait(uint32_t) { return kNotSupported; }
uint32_t ZMXEventSemaphore::reset() { return kNotSupported; }
// The caller's count is left unwritten.
uint32_t ZMXEventSemaphore::getPostCount(uint32_t*) { return kNotSupported; }
