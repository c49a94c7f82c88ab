#pragma once
// A sequence that only grows at its back and never moves what it holds: entries live in blocks of
// 4, 8, 16, ... entries (each block twice the one before), so a reference to one stays valid until
// clear(), a small sequence takes little memory and one of a million entries needs some twenty
// blocks. For NameTable.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace ovra {
namespace model {

template <class T>
class GrowingBlocks {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator(const GrowingBlocks* blocks, std::size_t index) : blocks_(blocks), index_(index) {}
        reference operator*() const { return (*blocks_)[index_]; }
        pointer operator->() const { return &(*blocks_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        const GrowingBlocks* blocks_;
        std::size_t index_;
    };

    GrowingBlocks() = default;
    GrowingBlocks(const GrowingBlocks& other) {
        for (const T& entry : other) emplace_back(entry);
    }
    GrowingBlocks& operator=(const GrowingBlocks& other) {
        if (this != &other) {
            GrowingBlocks copy(other);
            swap(copy);
        }
        return *this;
    }
    GrowingBlocks(GrowingBlocks&& other) noexcept { swap(other); }
    GrowingBlocks& operator=(GrowingBlocks&& other) noexcept {
        swap(other);
        return *this;
    }
    ~GrowingBlocks() { clear(); }

    void swap(GrowingBlocks& other) noexcept {
        blocks_.swap(other.blocks_);
        std::swap(size_, other.size_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t index) { return *at(index); }
    const T& operator[](std::size_t index) const { return *at(index); }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    // Makes an entry at the back from `args`; the others stay where they are.
    template <class... Args>
    T& emplace_back(Args&&... args) {
        const Place place = placeOf(size_);
        if (place.block == blocks_.size()) {
            blocks_.reserve(blocks_.size() + 1);  // so that the push below cannot throw
            blocks_.push_back(static_cast<T*>(::operator new(sizeof(T) * capacityOf(place.block))));
        }
        T* made = new (blocks_[place.block] + place.offset) T(std::forward<Args>(args)...);
        ++size_;
        return *made;
    }

    // Destroys every entry and gives the blocks back.
    void clear() {
        // Block by block, newest entry first.
        std::size_t left = size_;
        for (std::size_t block = blocks_.size(); block > 0; --block) {
            const std::size_t start = kFirstBlock * ((std::size_t(1) << (block - 1)) - 1);
            for (; left > start; --left) blocks_[block - 1][left - 1 - start].~T();
        }
        for (T* block : blocks_) ::operator delete(block);
        blocks_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t kFirstBlock = 4;

    struct Place {
        std::size_t block;
        std::size_t offset;
    };

    static std::size_t capacityOf(std::size_t block) { return kFirstBlock << block; }

    // Block k starts at entry kFirstBlock * (2^k - 1).
    static Place placeOf(std::size_t index) {
        const unsigned long long scaled = index / kFirstBlock + 1;
        const std::size_t block = static_cast<std::size_t>(63 - __builtin_clzll(scaled));
        return {block, index - kFirstBlock * ((std::size_t(1) << block) - 1)};
    }

    T* at(std::size_t index) const {
        const Place place = placeOf(index);
        return blocks_[place.block] + place.offset;
    }

    std::vector<T*> blocks_;
    std::size_t size_ = 0;
};

}  // namespace model
}  // namespace ovra
