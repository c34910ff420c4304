#pragma once

namespace testsupport {

// Assigns a value to itself through a second name, as code that does so by
// accident would, without the compiler's warning about a plain `x = x`.
template <typename T> void SelfAssign(T& value) {
    T& same = value;
    value = same;
}

} // namespace testsupport
