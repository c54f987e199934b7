// A growable byte buffer for large append-only texts: grows with realloc (no copy for large blocks, no zero
// fill), so building hundreds of megabytes of row lines costs little more than writing them.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

//! Append-only byte buffer owned by one object.
class ByteArena {
public:
    ByteArena() = default;
    ~ByteArena() { std::free(m_data); }
    ByteArena(const ByteArena&) = delete;
    ByteArena& operator=(const ByteArena&) = delete;
    ByteArena(ByteArena&& other) noexcept { swap(other); }
    ByteArena& operator=(ByteArena&& other) noexcept {
        ByteArena(std::move(other)).swap(*this);
        return *this;
    }
    void swap(ByteArena& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    //! Start of the bytes (null while empty and never grown).
    [[nodiscard]] const char* data() const { return m_data; }
    //! Bytes written.
    [[nodiscard]] size_t size() const { return m_size; }
    //! Bytes allocated.
    [[nodiscard]] size_t capacity() const { return m_capacity; }
    //! Forgets the bytes and releases the memory.
    void release() { ByteArena().swap(*this); }
    //! Forgets the bytes, keeping the memory.
    void clear() { m_size = 0; }
    //! Makes room for `extra` more bytes and returns where they go; commit() then says how many were written.
    char* reserve(size_t extra) {
        if (m_size + extra > m_capacity) {
            size_t capacity = m_capacity < 4096 ? 4096 : m_capacity * 2;
            while (capacity < m_size + extra)
                capacity *= 2;
            void* grown = std::realloc(m_data, capacity);
            if (!grown)
                throw std::bad_alloc();
            m_data = static_cast<char*>(grown);
            m_capacity = capacity;
        }
        return m_data + m_size;
    }
    //! Counts `n` bytes written after reserve().
    void commit(size_t n) { m_size += n; }
    //! Replaces bytes [pos, pos + len) with n new bytes, moving the rest (for rare in-place edits).
    void replace(size_t pos, size_t len, const char* bytes, size_t n) {
        const size_t tail = m_size - pos - len;
        if (n > len)
            reserve(n - len);
        std::memmove(m_data + pos + n, m_data + pos + len, tail);
        if (n)
            std::memcpy(m_data + pos, bytes, n);
        m_size = m_size - len + n;
    }
    //! Appends bytes.
    void append(const char* bytes, size_t n) {
        char* p = reserve(n);
        if (n)
            std::memcpy(p, bytes, n);
        m_size += n;
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
