#include "platform/screen/frontend.h"

namespace gesterr::screen {
namespace {

// Until a real front end is installed: no keys, no sound, nothing shown. A
// wait without limit could never end, so it counts as a used-up script.
class Quiet : public FrontEnd {
public:
    void present() override {}
    std::optional<KeyEvent> wait_key(std::optional<double> seconds) override {
        if (!seconds) throw ScriptExhausted{};
        return std::nullopt;
    }
    void tone(double, double) override {}
};

std::unique_ptr<FrontEnd>& current() {
    static std::unique_ptr<FrontEnd> fe = std::make_unique<Quiet>();
    return fe;
}

}  // namespace

FrontEnd& frontend() { return *current(); }

std::unique_ptr<FrontEnd> install(std::unique_ptr<FrontEnd> fe) {
    auto previous = std::move(current());
    current() = fe ? std::move(fe) : std::make_unique<Quiet>();
    return previous;
}

}  // namespace gesterr::screen
