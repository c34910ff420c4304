#pragma once
// Puts the process's numeric locale under a decimal comma for the life of
// the object, as a host application may run, so that tests can show that
// number text does not follow the locale. When no such locale can be had,
// Active() is false and the locale stays as it was.
#include <string>

namespace testsupport {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

} // namespace testsupport
