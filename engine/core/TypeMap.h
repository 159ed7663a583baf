#pragma once

#include <memory>
#include <vector>

namespace engine {

// Owns at most one object of each type, found by its type. Objects go in the reverse order they
// were put in, so one may use those put in before it.
class TypeMap {
public:
    TypeMap() = default;
    ~TypeMap();
    TypeMap(const TypeMap&) = delete;
    TypeMap& operator=(const TypeMap&) = delete;

    template <typename T>
    T* Find() const {
        for (const Slot& slot : m_slots) {
            if (slot.key == &KEY<T>) return static_cast<T*>(slot.object);
        }
        return nullptr;
    }
    // Replaces an object of the same type, which goes at once.
    template <typename T>
    T& Put(std::unique_ptr<T> object) {
        T* raw = object.release();
        Put({&KEY<T>, raw, [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

private:
    struct Slot {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    // One address per type; only the address is used.
    template <typename T>
    static constexpr char KEY = 0;

    void Put(Slot slot);

    std::vector<Slot> m_slots;  // in the order put in
};

}  // namespace engine
