// The one mechanism for non-local failure: a failing call throws a NonLocalJump aimed at a catch
// point, and each catch point (an error record that is a catch point, or a kit error frame)
// catches the jumps aimed at itself and lets every other jump pass on outward.
#pragma once

#include <exception>

namespace os {

class NonLocalJump : public std::exception {
public:
    NonLocalJump(const void* catchPoint, int code) noexcept : catchPoint_(catchPoint), code_(code) {}
    // The catch point the jump is aimed at; null means "the outermost catcher".
    const void* CatchPoint() const noexcept { return catchPoint_; }
    int Code() const noexcept { return code_; }
    bool IsFor(const void* catchPoint) const noexcept { return catchPoint_ == catchPoint; }
    const char* what() const noexcept override { return "non-local jump to a catch point"; }

private:
    const void* catchPoint_;
    int code_;
};

}  // namespace os
