#include "Repeats.h"

#include <iterator>

namespace fuzz {

namespace {

// The entries of a pattern repeated without end. The vector built from it
// is this file's own instance, so it is built without the fuzzer's coverage
// too (a value-initialising constructor would be shared with the files that
// have it).
class Repeating {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = PathSegment;
    using difference_type = std::ptrdiff_t;
    using pointer = const PathSegment*;
    using reference = const PathSegment&;

    Repeating(const std::vector<PathSegment>& pattern, std::size_t at)
        : pattern_(&pattern), at_(at), phase_(at % pattern.size()) {}
    reference operator*() const { return (*pattern_)[phase_]; }
    Repeating& operator++() {
        ++at_;
        if (++phase_ == pattern_->size()) phase_ = 0;
        return *this;
    }
    Repeating operator++(int) {
        Repeating was = *this;
        ++*this;
        return was;
    }
    bool operator==(const Repeating& other) const { return at_ == other.at_; }
    bool operator!=(const Repeating& other) const { return at_ != other.at_; }
    difference_type operator-(const Repeating& other) const {
        return static_cast<difference_type>(at_ - other.at_);
    }

private:
    const std::vector<PathSegment>* pattern_;
    std::size_t at_;
    std::size_t phase_;
};

}  // namespace

std::vector<PathSegment> repeatedSegments(const std::vector<PathSegment>& pattern, std::size_t n) {
    return std::vector<PathSegment>(Repeating(pattern, 0), Repeating(pattern, n));
}

}  // namespace fuzz
