// GrowArray, the engine's one container, and SortedGrowArray, the kept-in-order variant.
//
// Storage comes from MemRealloc and grows by about a quarter at a time: when an append needs room the
// capacity becomes capacity + capacity / 4 + 2 (0, 2, 4, 7, 10, 14, 19, ...). It never shrinks except
// through Clear. Elements are moved with memmove, so they must be trivially copyable (pointers and
// plain records).
//
// Reading is by direct access to data[0..count-1] (or operator[] and range-for).
//
// Ownership is part of the type: the second parameter says what destroying an element means.
//   NotOwning     the array never destroys its elements (records by value, borrowed pointers);
//   OwnsBlocks    elements are plain MemAlloc blocks (strings, buffers): MemFree;
//   OwnsObjects   elements are objects made with `new`: `delete`, which runs the destructor (the
//                 deleting destructor for classes with a virtual one) and gives the memory back.
//                 A record that owns a heap block gets a destructor that frees it.
// Owning arrays destroy elements on RemoveAt and Clear (and when the array itself is destroyed);
// null pointers are skipped.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "velmar/core/mem_alloc.h"

struct NotOwning {
  template <typename T>
  static void Destroy(T&) {}
};

struct OwnsBlocks {
  template <typename T>
  static void Destroy(T* element) {
    MemFree(const_cast<std::remove_cv_t<T>*>(element));
  }
};

struct OwnsObjects {
  template <typename T>
  static void Destroy(T* element) {
    delete element;
  }
};

namespace grow_array_detail {
// The growth rule shared by every array: capacity + capacity / 4 + 2.
inline int32_t NextCapacity(int32_t capacity) { return capacity + capacity / 4 + 2; }
}  // namespace grow_array_detail

template <typename T, typename Ownership = NotOwning>
class GrowArray {
  static_assert(std::is_trivially_copyable_v<T>, "GrowArray moves its elements with memmove");

 public:
  T* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  GrowArray() = default;
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;
  GrowArray(GrowArray&& other) noexcept { Take(other); }
  GrowArray& operator=(GrowArray&& other) noexcept {
    if (this != &other) {
      Clear();
      Take(other);
    }
    return *this;
  }
  ~GrowArray() { Clear(); }

  // Appends; returns the index of the new element.
  int32_t Add(const T& element) {
    T copy = element;  // the element may live in this array's storage, which may move
    Reserve(count + 1);
    data[count] = copy;
    return count++;
  }

  // Destroys the element when owning, closes the gap, returns the new count. 0 <= index < count.
  int32_t RemoveAt(int32_t index) {
    assert(index >= 0 && index < count);
    DestroyElement(data[index]);
    std::memmove(static_cast<void*>(data + index), data + index + 1,
                 sizeof(T) * static_cast<size_t>(count - index - 1));
    return --count;
  }

  // Destroys every element when owning (index 0 upward), frees the storage.
  void Clear() {
    DestroyAll();
    MemFree(data);
    data = nullptr;
    count = 0;
    capacity = 0;
  }

  // Destroys every element when owning but keeps the storage and its capacity.
  void ClearKeepStorage() {
    DestroyAll();
    count = 0;
  }

  // Makes room for `needed` elements by the growth rule (one step at a time, as appends would).
  void Reserve(int32_t needed) {
    if (needed <= capacity) return;
    int32_t next = capacity;
    while (next < needed) next = grow_array_detail::NextCapacity(next);
    uint64_t bytes = static_cast<uint64_t>(next) * sizeof(T);
    assert(bytes <= 0x7FFFFFFFu);
    data = static_cast<T*>(MemRealloc(data, static_cast<uint32_t>(bytes)));
    capacity = next;
  }

  int32_t Count() const { return count; }
  T& operator[](int32_t index) { return data[index]; }
  const T& operator[](int32_t index) const { return data[index]; }
  T* begin() { return data; }
  T* end() { return data + count; }
  const T* begin() const { return data; }
  const T* end() const { return data + count; }

 private:
  void Take(GrowArray& other) {
    data = other.data;
    count = other.count;
    capacity = other.capacity;
    other.data = nullptr;
    other.count = 0;
    other.capacity = 0;
  }
  static void DestroyElement(T& element) {
    if constexpr (std::is_pointer_v<T>) {
      if (element == nullptr) return;
    }
    Ownership::Destroy(element);
  }
  void DestroyAll() {
    if constexpr (!std::is_same_v<Ownership, NotOwning>) {
      for (int32_t i = 0; i < count; ++i) DestroyElement(data[i]);
    }
  }
};

// One entry of a SortedGrowArray: the item and its key.
template <typename T>
struct SortedEntry {
  T item;
  uint32_t key;
};

// The destroy kind of a SortedGrowArray applies to the item of each entry.
template <typename Ownership>
struct EntryItemOwnership {
  template <typename E>
  static void Destroy(E& entry) {
    if (entry.item != nullptr) Ownership::Destroy(entry.item);
  }
};
template <>
struct EntryItemOwnership<NotOwning> : NotOwning {};

// Entries (item, key) kept with non-decreasing keys compared as unsigned 32-bit values; an entry goes
// after every entry of an equal key, so equal keys keep their insertion order. A signed key of -1
// therefore sorts after every non-negative one.
template <typename T, typename Ownership = NotOwning>
class SortedGrowArray : public GrowArray<SortedEntry<T>, EntryItemOwnership<Ownership>> {
  using Base = GrowArray<SortedEntry<T>, EntryItemOwnership<Ownership>>;

 public:
  using Base::capacity;
  using Base::count;
  using Base::data;

  // Entries go in through Insert only, so the order holds.
  int32_t Add(const SortedEntry<T>&) = delete;

  // Inserts after all entries whose key is less than or equal to key; returns the count after the
  // insert minus one.
  int32_t Insert(T item, uint32_t key) {
    Base::Reserve(count + 1);
    int32_t position;
    if (count > 0 && key >= data[count - 1].key) {
      position = count;  // appending in key order costs one comparison
    } else {
      // The first entry whose key is greater than the new key.
      int32_t low = 0, high = count;
      while (low < high) {
        int32_t mid = low + (high - low) / 2;
        if (data[mid].key > key) {
          high = mid;
        } else {
          low = mid + 1;
        }
      }
      position = low;
      std::memmove(static_cast<void*>(data + position + 1), data + position,
                   sizeof(SortedEntry<T>) * static_cast<size_t>(count - position));
    }
    data[position].item = item;
    data[position].key = key;
    ++count;
    return count - 1;
  }

  // Removes the first entry whose item equals item, keeping the order of the rest; never destroys the
  // item. 1 removed, 0 not present.
  int32_t Remove(T item) {
    for (int32_t i = 0; i < count; ++i) {
      if (data[i].item == item) {
        std::memmove(static_cast<void*>(data + i), data + i + 1,
                     sizeof(SortedEntry<T>) * static_cast<size_t>(count - i - 1));
        --count;
        return 1;
      }
    }
    return 0;
  }

  T& ItemAt(int32_t index) { return data[index].item; }
  uint32_t KeyAt(int32_t index) const { return data[index].key; }
};
