// Semaphore classes that have no implementation on this platform: every operation answers 2.
#pragma once

#include <cstdint>

// Gives the mutex and event classes one base, so a holder can create, close and destroy either
// through a ZMXSemaphore pointer.
class ZMXSemaphore {
public:
    virtual ~ZMXSemaphore() = default;
    virtual uint32_t create() = 0;
    virtual uint32_t close() = 0;
};

class ZMXMutexSemaphore : public ZMXSemaphore {
public:
    uint32_t create() override;
    uint32_t close() override;
    // This overload is a new virtual, not an override, so it cannot be called through a
    // ZMXSemaphore pointer.
    virtual uint32_t create(const char* name);
    virtual uint32_t release();
    virtual uint32_t request(uint32_t timeout);
};

class ZMXEventSemaphore : public ZMXSemaphore {
public:
    uint32_t create() override;
    uint32_t close() override;
    virtual uint32_t post();
    virtual uint32_t wait(uint32_t timeout);
    virtual uint32_t reset();
    virtual uint32_t getPostCount(uint32_t* out);
};
