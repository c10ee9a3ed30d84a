// Fuzz target: arbitrary values built from the input, arrays and objects
// nested (an array may hold itself), described by FORMAT_VAR both as an
// argument and as an inspected slot. Each byte chooses a kind and the bytes
// after it give the content. A description that is empty, or any outcome
// but a text, is a fault.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "report/format_var.h"

using namespace gesterr;

namespace {

// Reads values off the input; past its end every read gives zeros.
class Builder {
public:
    Builder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Empties the arrays that hold themselves, which would otherwise never
    // be freed.
    ~Builder() {
        for (auto& a : cycles_) a->clear();
    }
    bool done() const { return at_ >= size_; }

    Value value(int depth) {
        ++built_;
        switch (byte() % 11) {
        case 0: return Value();
        case 1: {
            double n = 0;
            std::memcpy(&n, take(sizeof n).data(), sizeof n);
            // The run time makes no infinity nor NaN.
            if (std::isnan(n)) n = 0;
            if (std::isinf(n)) n = n > 0 ? DBL_MAX : -DBL_MAX;
            return Value(n);
        }
        case 2: return Value(text());
        case 3: {
            std::int32_t julian = 0;
            std::memcpy(&julian, take(sizeof julian).data(), sizeof julian);
            return Value(Date{julian});
        }
        case 4: return Value((byte() & 1) != 0);
        case 5: return Value(Memo{text()});
        case 6: return Value::block([](std::span<Value>) { return Value(); }, text());
        case 7: {
            Value a = Value::array(elements(depth));
            // An element chosen by the next byte may become the array itself.
            if (auto n = a.array_ref()->size(); n > 0 && byte() & 1) {
                a.store(1 + byte() % n, a);
                cycles_.push_back(a.array_ref());
            }
            return a;
        }
        case 8: return Value(std::make_shared<DataObject>(text(), elements(depth)));
        case 9: return Value::reference(depth < 8 && built_ < 2000 ? value(depth + 1) : Value());
        default: return Value(static_cast<double>(static_cast<std::int8_t>(byte())));
        }
    }

private:
    unsigned char byte() { return at_ < size_ ? data_[at_++] : 0; }
    // n bytes from the input, zeros past its end.
    std::string take(std::size_t n) {
        std::string out(n, '\0');
        for (std::size_t i = 0; i < n && at_ < size_; ++i) out[i] = static_cast<char>(data_[at_++]);
        return out;
    }
    // A length byte, then that many bytes; a length of 255 takes 4096 bytes
    // of one repeated byte, for the long texts cut to a short line.
    std::string text() {
        std::size_t n = byte();
        if (n == 255) return std::string(4096, static_cast<char>(byte()));
        std::size_t count = std::min(n, size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + std::min(at_, size_)), count);
        at_ += count;
        return out;
    }
    Array elements(int depth) {
        Array out(byte() % 8);
        if (depth < 8 && built_ < 2000)
            for (auto& e : out) e = value(depth + 1);
        return out;
    }

    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
    int built_ = 0;
    std::vector<ArrayRef> cycles_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Builder input(data, size);
    for (int n = 0; n < 64 && !input.done(); ++n) {
        Value v = input.value(0);
        if (FORMAT_VAR(v, false).empty() || FORMAT_VAR(v, true).empty()) __builtin_trap();
    }
    return 0;
}
